// SFTP download speed against OpenSSH's own client (`sftp -b`), both on the
// same loopback sshd started here with a key login: one 1 GiB file and
// 2,000 small files in 10 folders. Each side runs a few times and the best
// time counts; the ratio is ours over sftp's (goal <= 1.5).
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include "base/job_hooks.h"
#include "net/net_remote_fs.h"
#include "net/net_ssh.h"
#include "net/net_servers.h"  // tests/net: the loopback sshd
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"

namespace {

using namespace bm::net;
using namespace bm::net::test;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;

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

double best_seconds(const std::function<bool()>& run, const std::function<void()>& reset) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    reset();
    auto start = Clock::now();
    if (!run()) return -1;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

bool download_with_net(const std::string& conn_id, const std::string& remote, bool folder, const std::string& dest) {
  auto config = lookup_net_config(conn_id);
  auto fs = open_remote(config.value());
  if (!fs) {
    std::fprintf(stderr, "connect: %s\n", fs.message().c_str());
    return false;
  }
  bm::vfs::LocalFileSystem local;
  auto report = bm::vfs::transfer_tree(*fs.value(),
                                       {{remote, folder ? bm::vfs::EntryKind::Folder : bm::vfs::EntryKind::File}},
                                       local, dest, bm::vfs::TransferOptions{}, bm::no_job_hooks());
  if (!report) std::fprintf(stderr, "download: %s\n", report.message().c_str());
  return report.ok();
}

bool download_with_sftp(const SshServer& ssh, const std::string& remote, const std::string& dest) {
  std::string batch = dest + "/../batch";
  write_file(batch, "get -r " + remote + " " + dest + "/\n");
  return run({"sftp", "-q", "-b", batch, "-i", ssh.key("ed25519"), "-P", std::to_string(ssh.port), "-o",
              "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes",
              std::string(kKeyUser) + "@127.0.0.1"}) == 0;
}

void compare(const char* what, const SshServer& ssh, const std::string& remote, bool folder,
             const std::string& work) {
  std::string ours = work + "/ours", theirs = work + "/theirs";
  auto reset = [&] {
    fs::remove_all(ours);
    fs::remove_all(theirs);
    fs::create_directories(ours);
    fs::create_directories(theirs);
  };
  double sftp_time = best_seconds([&] { return download_with_sftp(ssh, remote, theirs); }, reset);
  double our_time = best_seconds([&] { return download_with_net("bench", remote, folder, ours); }, reset);
  bool same = run({"diff", "-r", "-q", "--", ssh.home(kKeyUser) + "/" + remote, ours + "/" + remote}) == 0;
  double ratio = our_time / sftp_time;
  std::printf("%-32s net %.3f s, sftp -b %.3f s, ratio %.3f (goal <= 1.50) %s%s\n", what, our_time, sftp_time, ratio,
              ratio <= 1.5 ? "met" : "NOT MET", same ? "" : ", COPY DIFFERS");
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string pattern = fs::temp_directory_path().string() + "/bm-bench-net-XXXXXX";
  std::string scratch = ::mkdtemp(pattern.data());
  ::setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
  ::setenv("HOME", (scratch + "/home").c_str(), 1);
  SshServer ssh;
  ssh.start(scratch);
  std::string home = ssh.home(kKeyUser);
  fill(home + "/big.bin", 1ull << 30, 7);
  for (int i = 0; i < 2000; ++i) {
    std::string dir = home + "/small/d" + std::to_string(i / 200);
    fs::create_directories(dir);
    fill(dir + "/f" + std::to_string(i) + ".bin", 4096, static_cast<uint64_t>(i));
  }
  chown_tree(home, kKeyUser);
  register_net_config({"bench", "sftp", "127.0.0.1", ssh.port, kKeyUser, "key", ssh.key("ed25519"), std::nullopt});
  std::printf("bench_net_sftp: loopback sshd, best of %d runs\n", kRuns);
  compare("2,000 files of 4 KiB", ssh, "small", true, scratch + "/small-work");
  compare("one 1 GiB file", ssh, "big.bin", false, scratch + "/big-work");
  drop_cached_session("bench");
  ssh.stop_server();
  fs::remove_all(scratch);
  return 0;
}
