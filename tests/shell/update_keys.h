#pragma once
// Key pairs and signatures for update tests, made by the minisign program in
// a folder of the test's own.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/base64.h"
#include "base/run_program.h"

namespace bm::test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class SigningKey {
 public:
  // A new key pair without a password in `folder`/`name`.{pub,key}.
  SigningKey(const std::filesystem::path& folder, const std::string& name)
      : pub_(folder / (name + ".pub")), sec_(folder / (name + ".key")) {
    auto made = run_program("minisign", {"-G", "-f", "-W", "-p", pub_.string(), "-s", sec_.string()}, {});
    ok_ = made && made.value().succeeded();
  }

  bool ok() const { return ok_; }
  // The public key file's text, and in base64 as the updater settings hold it.
  std::string public_file() const { return read_file(pub_); }
  std::string public_setting() const { return base64_encode(public_file()); }

  // The signature file's text for `bytes` (prehashed unless `legacy`).
  std::string sign(const std::string& bytes, bool legacy = false) const {
    auto data = sec_.parent_path() / "to-sign.bin";
    write_file(data, bytes);
    std::vector<std::string> args = {"-S", "-s", sec_.string(), "-m", data.string(), "-x",
                                     data.string() + ".minisig", "-t", "brindlemoss test package"};
    if (legacy) args.push_back("-l");
    auto run = run_program("minisign", args, {});
    if (!run || !run.value().succeeded()) return {};
    return read_file(data.string() + ".minisig");
  }

 private:
  std::filesystem::path pub_, sec_;
  bool ok_ = false;
};

}  // namespace bm::test
