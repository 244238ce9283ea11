// The updater of the real executable against a manifest server on
// 127.0.0.1: a copy of the program in a folder of its own is offered a newer
// version, downloads, verifies and installs it, and restarts into it; every
// bad offer leaves the copy byte-identical and says why.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/json.h"
#include "shell/update_keys.h"
#include "shell/update_manifest.h"
#include "support/child_process.h"
#include "support/stand_in_server.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

// The new "program": a script that notes its arguments and ends.
const std::string kNewProgram = "#!/bin/sh\necho \"started $*\" > \"$BM_TEST_UPDATE_MARKER\"\n";

class UpdateProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = test::fresh_home(::testing::TempDir());
    exe_ = fs::path(home_) / "install" / "brindlemoss";
    fs::create_directories(exe_.parent_path());
    fs::copy_file(BM_EXECUTABLE, exe_);
    original_ = test::read_file(exe_);
    ours_ = std::make_unique<test::SigningKey>(home_, "ours");
    theirs_ = std::make_unique<test::SigningKey>(home_, "theirs");
    ASSERT_TRUE(ours_->ok() && theirs_->ok()) << "minisign could not make a key pair";
  }
  void TearDown() override {
    if (child_.pid > 0) {
      ::kill(child_.pid, SIGKILL);
      test::wait_exit(child_.pid);
    }
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

  void offer(const std::string& version, const std::string& signature) {
    bm::Json manifest = {{"version", version},
                         {"notes", "https://example.invalid/notes"},
                         {"platforms",
                          {{update_target(), {{"url", server_.base() + "/pkg"}, {"signature", signature}}}}}};
    server_.answer("/latest.json", 200, manifest.dump());
  }

  void start() {
    child_ = test::start_child(exe_.string(), {"--loopback-host"}, home_,
                               {"BM_UPDATE_ENDPOINT=" + server_.base() + "/latest.json",
                                "BM_UPDATE_PUBKEY=" + ours_->public_setting(),
                                "BM_TEST_UPDATE_MARKER=" + marker()});
    at_ = test::read_loopback_address(child_);
    ASSERT_GT(at_.port, 0);
  }

  // The answer of a shell operation: {"ok": value} or {"err": text}.
  bm::Json answer(const std::string& name) {
    httplib::Client client("127.0.0.1", at_.port);
    client.set_read_timeout(std::chrono::seconds(60));
    auto res = client.Post(("/__bm/invoke/plugin:" + name).c_str(), {{"X-BM-Token", at_.token}}, "{}",
                           "application/json");
    return res ? bm::Json::parse(res->body, nullptr, false) : bm::Json("no answer");
  }
  // The value of a successful answer.
  bm::Json op(const std::string& name) {
    bm::Json a = answer(name);
    return a.is_object() && a.contains("ok") ? a["ok"] : a;
  }

  static std::string error_of(const bm::Json& answer) {
    return answer.is_object() && answer.contains("err") ? answer["err"].get<std::string>() : std::string();
  }

  std::string marker() const { return home_ + "/started.txt"; }

  std::string home_;
  fs::path exe_;
  std::string original_;
  std::unique_ptr<test::SigningKey> ours_, theirs_;
  test::StandInServer server_;
  test::Child child_;
  test::LoopbackAddress at_;
};

TEST_F(UpdateProcess, ANewerSignedVersionIsInstalledAndStarted) {
  offer("9.0.0", base64_encode(ours_->sign(kNewProgram)));
  server_.answer("/pkg", 200, kNewProgram, "application/octet-stream");
  start();
  bm::Json update = op("updater%7Ccheck");
  ASSERT_TRUE(update.is_object()) << update;
  EXPECT_EQ(update["version"], "9.0.0");
  EXPECT_EQ(update["currentVersion"], "0.186.0");
  EXPECT_EQ(update["body"], "https://example.invalid/notes");
  EXPECT_EQ(update["rawJson"]["version"], "9.0.0");
  EXPECT_EQ(op("updater%7Cdownload"), bm::Json(nullptr));
  EXPECT_EQ(test::read_file(exe_), original_) << "written before install";
  EXPECT_EQ(op("updater%7Cinstall"), bm::Json(nullptr));
  EXPECT_EQ(test::read_file(exe_), kNewProgram);
  EXPECT_TRUE(fs::status(exe_).permissions() == fs::status(BM_EXECUTABLE).permissions());
  op("process%7Crestart");
  // The same process becomes the new program, which notes its start and ends.
  EXPECT_EQ(test::wait_exit(child_.pid), 0);
  child_.pid = -1;
  EXPECT_EQ(test::read_file(marker()), "started --loopback-host\n");
}

struct BadOffer {
  const char* name;
  std::string version;
  bool foreign_key;
  bool forged;
  bool truncated;
  std::string says;  // found in the error, or empty: no update offered
};

TEST_F(UpdateProcess, EveryBadOfferLeavesTheProgramByteIdenticalAndSaysWhy) {
  const BadOffer cases[] = {
      {"bad signature", "9.0.0", false, true, false, "서명이 패키지와 맞지 않습니다"},
      {"another key", "9.0.0", true, false, false, "다른 키로 서명된"},
      {"truncated", "9.0.0", false, false, true, "업데이트를 내려받지 못했습니다"},
      {"older", "0.185.0", false, false, false, ""},
      {"same", "0.186.0", false, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::SigningKey& signer = c.foreign_key ? *theirs_ : *ours_;
    std::string signature = signer.sign(c.forged ? kNewProgram + "#" : kNewProgram);
    offer(c.version, base64_encode(signature));
    if (c.truncated) {
      // Announces the whole package, sends half and hangs up.
      server_.route("/pkg", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(kNewProgram.size(), "application/octet-stream",
                                      [](size_t offset, size_t, httplib::DataSink& sink) {
                                        if (offset > 0) return false;
                                        sink.write(kNewProgram.data(), kNewProgram.size() / 2);
                                        return true;
                                      });
      });
    } else {
      server_.answer("/pkg", 200, kNewProgram, "application/octet-stream");
    }
    start();
    bm::Json update = op("updater%7Ccheck");
    if (c.says.empty()) {
      EXPECT_EQ(update, bm::Json(nullptr));
      EXPECT_NE(error_of(answer("updater%7Cdownload")).find("내려받을 업데이트가 없습니다"), std::string::npos);
    } else {
      ASSERT_TRUE(update.is_object()) << update;
      std::string error = error_of(answer("updater%7Cdownload"));
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      EXPECT_NE(error_of(answer("updater%7Cinstall")).find("설치할 업데이트가 없습니다"), std::string::npos);
    }
    EXPECT_EQ(test::read_file(exe_), original_);
    EXPECT_EQ(std::distance(fs::directory_iterator(exe_.parent_path()), fs::directory_iterator()), 1);
    ::kill(child_.pid, SIGTERM);
    EXPECT_EQ(test::wait_exit(child_.pid), 0);
    child_.pid = -1;
  }
}

}  // namespace
}  // namespace bm
