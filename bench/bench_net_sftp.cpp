// SFTP transfer speed against OpenSSH's own client (`sftp -b`), both on the
// same loopback sshd started here with a key login: uploads and downloads
// of one 1 GiB file and of 2,000 files of 4 KiB in 10 folders. Each pair
// runs in alternating rounds (ours, then sftp's; BM_BENCH_ROUNDS, default
// 5) and the medians count; every copy is compared with its source. The
// ratio is ours over sftp's (goal <= 1.2). BM_BENCH_SFTP_MB sets the large
// file's size in MiB; BM_BENCH_SFTP_ONLY (a comma list of download-small,
// download-large, upload-small, upload-large) runs only those pairs.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include "base/job_hooks.h"
#include "bench_support.h"
#include "net/net_remote_fs.h"
#include "net/net_ssh.h"
#include "net/net_servers.h"  // tests/net: the loopback sshd
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"

namespace {

using namespace bm::net;
using namespace bm::net::test;

// Times the transfer engine and the sftp program on the same files and prints one line per pair.
// main starts the server, puts the same files under scratch/local and in the key user's home, and
// registers the "bench" config, which transfer_with_net looks up, so all this comes before the
// first pair. Bench hands both contenders and an untimed reset to median_ms_in_turns, then
// compares what the last round left and clears it.
constexpr double kGoal = 1.2;

// The same seed gives the same bytes on each run. The buffer holds 2^20 words of 8 bytes, 8 MiB,
// and the last write is cut to what remains: a size of 4096 fills the buffer once and writes 4096
// bytes of it, 1 GiB takes 128 full writes.
void fill(const std::string& path, uint64_t size, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> buffer(1u << 20);
  std::ofstream out(path, std::ios::binary);
  for (uint64_t written = 0; written < size; written += buffer.size() * 8) {
    for (auto& w : buffer) w = rng();
    out.write(reinterpret_cast<const char*>(buffer.data()),
              static_cast<std::streamsize>(std::min<uint64_t>(buffer.size() * 8, size - written)));
  }
}

// One copy through the transfer engine, as the upload and download jobs run it.
bool transfer_with_net(bool upload, const std::string& source, bool folder, const std::string& dest) {
  // Opening the remote falls inside the timed run, as starting the process and logging in does for
  // sftp.
  auto remote = open_remote(lookup_net_config("bench").value());
  if (!remote) {
    std::fprintf(stderr, "connect: %s\n", remote.message().c_str());
    return false;
  }
  bm::vfs::LocalFileSystem local;
  // The cast gives both arms of the choice the base type, so the result refers to the chosen
  // object itself.
  bm::vfs::FileSystem& from = upload ? static_cast<bm::vfs::FileSystem&>(local) : *remote.value();
  bm::vfs::FileSystem& to = upload ? static_cast<bm::vfs::FileSystem&>(*remote.value()) : local;
  auto report = bm::vfs::transfer_tree(from, {{source, folder ? bm::vfs::EntryKind::Folder : bm::vfs::EntryKind::File}},
                                       to, dest, bm::vfs::TransferOptions{}, bm::no_job_hooks());
  if (!report) std::fprintf(stderr, "%s: %s\n", upload ? "upload" : "download", report.message().c_str());
  return report.ok();
}

// The batch file holds a single command and is rewritten for each run. In batch mode sftp stops at
// a failing command and exits with a non-zero code, so 0 means the copy was made; BatchMode=yes
// makes a failed key login end the run instead of asking for a password.
bool transfer_with_sftp(const SshServer& ssh, const std::string& command, const std::string& batch) {
  write_file(batch, command + "\n");
  return run({"sftp", "-q", "-b", batch, "-i", ssh.key("ed25519"), "-P", std::to_string(ssh.port), "-o",
              "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes",
              std::string(kKeyUser) + "@127.0.0.1"}) == 0;
}

// Whether the pair `name` runs under BM_BENCH_SFTP_ONLY (all when unset).
bool chosen(const std::string& name) {
  const char* only = std::getenv("BM_BENCH_SFTP_ONLY");
  if (only == nullptr || *only == '\0') return true;
  // Commas around both list and name let only whole entries match: "upload-small,upload-large"
  // becomes ",upload-small,upload-large,", which holds ",upload-large," but not ",upload,". A
  // space after a comma keeps the entry behind it from matching.
  std::string list = std::string(",") + only + ",";
  return list.find("," + name + ",") != std::string::npos;
}

// diff exits with 0 only for equal content; a missing path gives another code and so counts as
// different. It takes single files as well as folders.
bool same_tree(const std::string& a, const std::string& b) { return run({"diff", "-r", "-q", "--", a, b}) == 0; }

// Times come in milliseconds. A failed run of ours arrives as -1, which over 400 ms gives a ratio
// of -0.0025, below the goal; the test for ours > 0 keeps that from counting as met.
void report(const char* what, double ours, double theirs, bool same) {
  double ratio = ours / theirs;
  std::printf("%-34s net %8.3f s | sftp -b %8.3f s | ratio %.3f (goal <= %.1f) %s%s\n", what, ours / 1000,
              theirs / 1000, ratio, kGoal, ours > 0 && ratio <= kGoal ? "met" : "NOT MET",
              same ? ", copies equal" : ", COPY DIFFERS");
}

// Keeps a reference to the server, which must outlive it. Uploaded files are checked directly on
// disk through home_, without going over SFTP again.
class Bench {
 public:
  Bench(const SshServer& ssh, std::string scratch, int rounds)
      : ssh_(ssh), scratch_(std::move(scratch)), home_(ssh.home(kKeyUser)), rounds_(rounds) {}

  // `name` is a folder or file in the key user's home, also kept locally
  // under scratch/local.
  void download(const char* what, const std::string& name, bool folder) {
    std::string ours = scratch_ + "/down-ours", theirs = scratch_ + "/down-theirs";
    // Each side has its own folder, emptied before each of its runs, so no run finds files from
    // the round before.
    auto reset = [&](bool our_side) {
      fs::remove_all(our_side ? ours : theirs);
      fs::create_directories(our_side ? ours : theirs);
    };
    // The remote name is relative, so it is looked up from the login's home, the same place home_
    // names on disk.
    auto [net_ms, sftp_ms] = bm::bench::median_ms_in_turns(
        rounds_, [&] { return transfer_with_net(false, name, folder, ours); },
        [&] { return transfer_with_sftp(ssh_, "get -r " + name + " " + theirs + "/", scratch_ + "/batch"); }, reset);
    bool same = same_tree(home_ + "/" + name, ours + "/" + name) && same_tree(home_ + "/" + name, theirs + "/" + name);
    report(what, net_ms, sftp_ms, same);
    reset(true);
    reset(false);
  }

  void upload(const char* what, const std::string& name, bool folder) {
    std::string local = scratch_ + "/local/" + name;
    auto reset = [&](bool our_side) {
      std::string dir = home_ + (our_side ? "/up-ours" : "/up-theirs");
      fs::remove_all(dir);
      fs::create_directories(dir);
      // This process made the folder, but the server writes as the key user, who therefore has to
      // own it.
      chown_tree(dir, kKeyUser);
    };
    auto [net_ms, sftp_ms] = bm::bench::median_ms_in_turns(
        rounds_, [&] { return transfer_with_net(true, local, folder, "up-ours"); },
        [&] { return transfer_with_sftp(ssh_, "put -r " + local + " up-theirs/", scratch_ + "/batch"); }, reset);
    bool same = same_tree(local, home_ + "/up-ours/" + name) && same_tree(local, home_ + "/up-theirs/" + name);
    report(what, net_ms, sftp_ms, same);
    // Frees the space before the next pair; two copies of the large file take 2 GiB by default.
    reset(true);
    reset(false);
  }

 private:
  const SshServer& ssh_;
  std::string scratch_;
  std::string home_;
  int rounds_;
};

void make_files(const std::string& home, const std::string& local, uint64_t big_size) {
  fs::create_directories(local);
  fill(local + "/big.bin", big_size, 7);
  for (int i = 0; i < 2000; ++i) {
    // 200 files a folder: file 199 is the last in d0, file 1999 the last in d9.
    std::string dir = "/small/d" + std::to_string(i / 200);
    fs::create_directories(local + dir);
    fill(local + dir + "/f" + std::to_string(i) + ".bin", 4096, static_cast<uint64_t>(i));
  }
  run({"cp", "-r", "--", local + "/big.bin", local + "/small", home + "/"});
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string pattern = fs::temp_directory_path().string() + "/bm-bench-net-XXXXXX";
  // mkdtemp replaces the X's in place, hence the writable string.
  std::string scratch = ::mkdtemp(pattern.data());
  ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
  ::setenv("HOME", (scratch + "/home").c_str(), 1);
  SshServer ssh;
  ssh.start(scratch);
  uint64_t megabytes = 1024;
  if (const char* mb = std::getenv("BM_BENCH_SFTP_MB")) megabytes = std::strtoull(mb, nullptr, 10);
  std::string home = ssh.home(kKeyUser);
  make_files(home, scratch + "/local", megabytes << 20);
  chown_tree(home, kKeyUser);
  register_net_config({"bench", "sftp", "127.0.0.1", ssh.port, kKeyUser, "key", ssh.key("ed25519"), std::nullopt});
  int rounds = bm::bench::rounds_from_env(5);
  std::printf("bench_net_sftp: loopback sshd, medians of %d alternating rounds, large file %llu MiB\n", rounds,
              static_cast<unsigned long long>(megabytes));
  Bench bench(ssh, scratch, rounds);
  if (chosen("download-small")) bench.download("download 2,000 files of 4 KiB", "small", true);
  if (chosen("download-large")) bench.download("download one large file", "big.bin", false);
  if (chosen("upload-small")) bench.upload("upload 2,000 files of 4 KiB", "small", true);
  if (chosen("upload-large")) bench.upload("upload one large file", "big.bin", false);
  // Done before stop_server, while the session's server still runs.
  drop_cached_session("bench");
  ssh.stop_server();
  fs::remove_all(scratch);
  return 0;
}
