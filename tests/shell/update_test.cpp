// Update packages: version order, manifests, minisign signatures and the
// replacement of the program's file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "shell/update_install.h"
#include "shell/update_manifest.h"
#include "shell/update_signature.h"
#include "shell/update_keys.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

TEST(UpdateVersion, FollowsSemanticVersionPrecedence) {
  // Each row is older than the next.
  const char* ordered[] = {"0.9.9",        "1.0.0-alpha",      "1.0.0-alpha.1", "1.0.0-alpha.beta",
                           "1.0.0-beta",   "1.0.0-beta.2",     "1.0.0-beta.11", "1.0.0-rc.1",
                           "1.0.0",        "1.0.1",            "1.2.0",         "1.10.0",
                           "10.0.0"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_version(ordered[i]), b = parse_version(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compare_versions(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare_versions(*b, *a), 0) << ordered[i + 1] << " > " << ordered[i];
  }
  EXPECT_EQ(compare_versions(*parse_version("v1.2.3+build.7"), *parse_version("1.2.3")), 0);
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.2.3-01"}) {
    EXPECT_FALSE(parse_version(bad)) << bad;
  }
}

TEST(UpdateManifest, OffersOnlyANewerVersionWithAPackageForThisPlatform) {
  const std::string target = update_target();
  auto manifest = [&](const std::string& version) {
    return bm::Json{{"version", version},
                    {"notes", "https://example.invalid/notes"},
                    {"pub_date", "2026-12-01T00:00:00Z"},
                    {"changelog", {{"en", {{"title", "T"}}}}},
                    {"platforms", {{target, {{"url", "http://127.0.0.1/p"}, {"signature", "sig"}}}}}}
        .dump();
  };
  auto newer = read_manifest(manifest("v0.187.0"), "0.186.0");
  ASSERT_TRUE(newer) << newer.message();
  ASSERT_TRUE(newer.value());
  EXPECT_EQ(newer.value()->version, "0.187.0");
  EXPECT_EQ(newer.value()->url, "http://127.0.0.1/p");
  EXPECT_EQ(newer.value()->raw["changelog"]["en"]["title"], "T");
  for (const char* same_or_older : {"0.186.0", "0.185.9", "0.186.0-rc.1"}) {
    auto offer = read_manifest(manifest(same_or_older), "0.186.0");
    ASSERT_TRUE(offer) << same_or_older;
    EXPECT_FALSE(offer.value()) << same_or_older;
  }
  auto flat = read_manifest(R"({"version":"1.0.0","url":"http://h/p","signature":"s"})", "0.186.0");
  ASSERT_TRUE(flat && flat.value());
  auto other = read_manifest(
      R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})", "0.186.0");
  ASSERT_FALSE(other);
  EXPECT_NE(other.message().find(target), std::string::npos) << other.message();
  EXPECT_FALSE(read_manifest("not json", "0.186.0"));
  EXPECT_FALSE(read_manifest(R"({"version":"soon"})", "0.186.0"));
  EXPECT_EQ(endpoint_url("http://h/{{target}}/{{arch}}/{{current_version}}", "1.0.0").rfind("http://h/linux/", 0), 0u);
}

class UpdateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("bm-update-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(UpdateFiles, MinisignSignaturesVerifyOnlyForTheirKeyAndData) {
  test::SigningKey ours(dir_, "ours"), theirs(dir_, "theirs");
  ASSERT_TRUE(ours.ok() && theirs.ok()) << "minisign could not make a key pair";
  const std::string data = "#!/bin/sh\necho new\n";
  auto key = parse_update_key(ours.public_setting());
  ASSERT_TRUE(key) << key.message();
  auto same = parse_update_key(ours.public_file());
  ASSERT_TRUE(same);
  EXPECT_EQ(same.value().key, key.value().key);

  for (bool legacy : {false, true}) {
    std::string sig = ours.sign(data, legacy);
    ASSERT_FALSE(sig.empty());
    EXPECT_TRUE(verify_update_signature(key.value(), sig, data)) << legacy;
    EXPECT_TRUE(verify_update_signature(key.value(), base64_encode(sig), data)) << legacy;
    auto changed = verify_update_signature(key.value(), sig, data + " ");
    ASSERT_FALSE(changed);
    EXPECT_NE(changed.message().find("맞지 않습니다"), std::string::npos) << changed.message();
    EXPECT_FALSE(verify_update_signature(key.value(), sig, data.substr(0, 5)));
  }
  auto foreign = verify_update_signature(key.value(), theirs.sign(data), data);
  ASSERT_FALSE(foreign);
  EXPECT_NE(foreign.message().find("다른 키"), std::string::npos) << foreign.message();

  // A changed trusted comment breaks the global signature.
  std::string sig = ours.sign(data);
  std::string forged = sig;
  forged.replace(forged.find("brindlemoss test package"), 11, "Brindlemoss");
  EXPECT_FALSE(verify_update_signature(key.value(), forged, data));
  for (const char* junk : {"", "untrusted comment: x\n", "bm90IGEgc2ln"}) {
    EXPECT_FALSE(verify_update_signature(key.value(), junk, data)) << junk;
  }
  EXPECT_FALSE(parse_update_key("not a key"));
}

TEST_F(UpdateFiles, ReplacesTheProgramWholeAndKeepsItsMode) {
  fs::path exe = dir_ / "brindlemoss";
  test::write_file(exe, "old program");
  fs::permissions(exe, fs::perms(0750));
  ASSERT_TRUE(replace_executable(exe, "new program, longer than the old"));
  EXPECT_EQ(test::read_file(exe), "new program, longer than the old");
  EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0750));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Runs `work` in a forked child; answers its exit status.
int in_child(const std::function<int()>& work) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 4;
    try {
      code = work();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(UpdateFiles, AFullDiskLeavesTheProgramUntouched) {
  fs::path exe = dir_ / "brindlemoss";
  test::write_file(exe, "old program");
  // The file-size limit stands in for a full disk: writing past it fails.
  int status = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto placed = replace_executable(exe, std::string(1 << 20, 'x'));
    if (placed) return 1;
    return placed.message().find("설치하지 못했습니다") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::read_file(exe), "old program");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "a temporary file was left";
}

TEST_F(UpdateFiles, AFolderTheUserMayNotWriteInAnswersAClearMessage) {
  fs::path exe = dir_ / "sys" / "brindlemoss";
  fs::create_directories(exe.parent_path());
  test::write_file(exe, "system program");
  fs::permissions(exe.parent_path(), fs::perms(0755));
  fs::permissions(dir_, fs::perms(0755));
  // As another user (root) or in a folder without write permission, the way
  // a system package's folder looks to its user.
  const bool root = ::geteuid() == 0;
  if (!root) fs::permissions(exe.parent_path(), fs::perms(0555));
  int status = in_child([&] {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
    auto placed = replace_executable(exe, "new");
    if (placed) return 1;
    return placed.message().find("패키지 관리자") != std::string::npos ? 0 : 2;
  });
  fs::permissions(exe.parent_path(), fs::perms(0755));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::read_file(exe), "system program");
}

}  // namespace
}  // namespace bm
