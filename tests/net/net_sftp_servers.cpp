// The remote commands against a real OpenSSH sshd on 127.0.0.1.
#include <sys/stat.h>

#include <regex>

#include "base/job_hooks.h"
#include "net/net_sftp.h"
#include "net/net_ssh.h"
#include "vfs/vfs_local.h"
#include "vfs/vfs_transfer.h"
#include "net_harness.h"
#include "net_server_env.h"
#include "net_transfer_cases.h"

namespace bm::net::test {
namespace {

// Drives the net_* commands and the SFTP session functions against one live sshd, then checks
// their answers against the server's disk and log. The environment object holds that server for
// the whole program, and main publishes it through a global pointer before the tests run. Each
// test starts with an emptied server home, a new local folder and a random connection id, so no
// session of an earlier test answers for it. The sshd, its log and the known-hosts file are
// shared, so log counts are compared as differences. Protocol-neutral transfer cases come from
// shared scene functions; tests that cancel or disturb a transfer open the session themselves.
class SshEnvironment final : public ServerEnvironment {
 public:
  void start_servers() override { ssh.start(scratch); }
  void stop_servers() override { ssh.stop_server(); }
  SshServer ssh;
};

// Null until main sets it, so it may be used inside tests and fixtures but not while static
// objects are being built.
SshEnvironment* env = nullptr;

// Counts successful logins by the "Accepted " line OpenSSH logs for each one. The log grows over
// the whole run, so a caller takes the count before its commands and compares the difference,
// never the bare number.
int accepted_logins() {
  std::string log = read_file(env->ssh.dir + "/sshd.log");
  int n = 0;
  for (size_t at = log.find("Accepted "); at != std::string::npos; at = log.find("Accepted ", at + 1)) ++n;
  return n;
}

class Sftp : public ::testing::Test {
 protected:
  void SetUp() override {
    home = env->ssh.home(kPasswordUser);
    // Removes the entries but not the home folder itself, which keeps its owner and mode for the
    // server's user.
    for (const auto& entry : fs::directory_iterator(home)) fs::remove_all(entry.path());
    local = env->scratch + "/local-" + random_text(8);
    fs::create_directories(local);
    id = "sftp-" + random_text(8);
    commands.register_connection(id, "sftp", env->ssh.port, kPasswordUser);
    commands.ok("net_save_password", {{"connId", id}, {"password", env->ssh.password}});
  }
  void TearDown() override {
    // Disconnecting an id that has no session answers false instead of failing, so this also suits
    // tests that have already disconnected or never got a login.
    commands.call("net_disconnect", {{"connId", id}});
    fs::remove_all(local);
  }
  // A file in the password user's folder on the server, owned by that user.
  void remote_file(const std::string& rel, const std::string& bytes) {
    write_file(home + "/" + rel, bytes);
    // The test writes straight to disk under its own user. Without the change of owner, the
    // server's user could be refused when a command renames or deletes the file or a folder made
    // for it.
    chown_tree(home, kPasswordUser);
  }

  Commands& commands = shared_commands();
  std::string home, local, id;
};

TEST_F(Sftp, ListsTestsAndFetchesOverOneCachedSession) {
  remote_file("docs/a.txt", "alpha");
  remote_file("top.bin", std::string(3, '\0'));
  int logins = accepted_logins();

  EXPECT_TRUE(commands.ok("net_test", {{"connId", id}}).is_null());
  auto listing = commands.ok("net_list", {{"connId", id}, {"path", "\\"}});
  EXPECT_EQ(names_of(listing), (std::vector<std::string>{"docs", "top.bin"}));
  for (const auto& e : listing) {
    EXPECT_EQ(e.at("isDir").get<bool>(), e.at("name") == "docs");
    // The bound only fits milliseconds: a present-day Unix time in seconds is near 1.7 billion, a
    // thousand times too small to pass.
    EXPECT_GT(e.at("modified").get<int64_t>(), 1'600'000'000'000);
    EXPECT_FALSE(e.at("hidden").get<bool>());
  }
  // The folder "new" does not exist yet, so the fetch has to create its destination. It answers
  // with the full local path of the file.
  auto fetched = commands.ok("net_fetch", {{"connId", id}, {"remote", "\\docs\\a.txt"}, {"destDir", local + "/new"}});
  EXPECT_EQ(fetched.get<std::string>(), local + "/new/a.txt");
  EXPECT_EQ(read_file(local + "/new/a.txt"), "alpha");
  EXPECT_EQ(accepted_logins(), logins + 1);  // one login for the three commands

  // The first disconnect finds the cached session and answers true; the second finds none left and
  // answers false, still as a success.
  EXPECT_TRUE(commands.ok("net_disconnect", {{"connId", id}}).get<bool>());
  EXPECT_FALSE(commands.ok("net_disconnect", {{"connId", id}}).get<bool>());
}

TEST_F(Sftp, FailuresOfFetchesAndDownloadsAnswerTheDownloadsOwnTexts) {
  const std::string fetch_error =
      commands.error("net_fetch", {{"connId", id}, {"remote", "\\nope.txt"}, {"destDir", local + "/f"}});
  // Calling rfind with position 0 is a starts-with test: it can match only at the beginning. The
  // reason after the prefix stays out of the comparison and is printed on failure.
  EXPECT_EQ(fetch_error.rfind("원격 파일 열기 실패: ", 0), 0u) << fetch_error;
  const std::string download_error = commands.error("net_download", {{"jobId", "nope"},
                                                                     {"connId", id},
                                                                     {"items", {{{"path", "\\nope.txt"}, {"isDir", false}}}},
                                                                     {"destDir", local + "/d"},
                                                                     {"mov", false}});
  EXPECT_EQ(download_error.rfind("원격 파일 열기 실패: ", 0), 0u) << download_error;
}

TEST_F(Sftp, RootFolderOfTheConnectionAppliesToEveryPath) {
  remote_file("base/inner/x.txt", "x");
  // Registers the same id again with a root folder. The protocol name in capitals and the doubled
  // slash at the end must both be accepted: "\inner" then means base/inner in the home, and an
  // empty path means base itself.
  commands.register_connection(id, "SFTP", env->ssh.port, kPasswordUser, "password", nullptr, home + "/base//");
  EXPECT_EQ(names_of(commands.ok("net_list", {{"connId", id}, {"path", "\\inner"}})),
            std::vector<std::string>{"x.txt"});
  EXPECT_EQ(names_of(commands.ok("net_list", {{"connId", id}, {"path", ""}})), std::vector<std::string>{"inner"});
}

TEST_F(Sftp, MakesRenamesAndDeletesWithTheCountsOfTheSelection) {
  remote_file("a.txt", "a");
  remote_file("d/x", "x");
  remote_file("d/s/y", "y");
  commands.ok("net_mkdir", {{"connId", id}, {"path", "\\made"}});
  EXPECT_TRUE(fs::is_directory(home + "/made"));
  // Only one level is made at a time: the parent "\no\such" is missing, so the command fails
  // instead of creating the chain.
  EXPECT_NE(commands.error("net_mkdir", {{"connId", id}, {"path", "\\no\\such\\parent"}})
                .find("폴더를 만들 수 없습니다: "),
            std::string::npos);

  // One call changes both the folder and the name, from a.txt in the root to b.txt in made.
  commands.ok("net_renmov", {{"connId", id},
                             {"oldPath", "\\a.txt"},
                             {"newPath", "\\made\\b.txt"},
                             {"mov", true},
                             {"overwrite", false}});
  EXPECT_EQ(read_file(home + "/made/b.txt"), "a");
  EXPECT_EQ(commands.error("net_renmov", {{"connId", id},
                                          {"oldPath", "\\gone"},
                                          {"newPath", "\\x"},
                                          {"mov", false},
                                          {"overwrite", false}})
                .rfind("이름 변경/이동 실패: ", 0),
            0u);

  auto count = commands.ok("net_delete", {{"connId", id},
                                          {"items", {{{"path", "\\made\\b.txt"}, {"isDir", false}},
                                                     {{"path", "\\d"}, {"isDir", true}}}}});
  EXPECT_EQ(count, 4);  // b.txt, d/x, d/s/y and d; d/s is removed but not counted
  // The missing d also proves that d/s went, which the count does not show.
  EXPECT_FALSE(fs::exists(home + "/d"));
  EXPECT_TRUE(fs::is_directory(home + "/made"));
  // An empty selection is a success that deletes nothing, not an error.
  EXPECT_EQ(commands.ok("net_delete", {{"connId", id}, {"items", bm::Json::array()}}), 0);
  // The message names the entry by its last path part, without the leading backslash.
  EXPECT_EQ(commands.error("net_delete", {{"connId", id}, {"items", {{{"path", "\\nothing"}, {"isDir", false}}}}})
                .rfind("'nothing' 삭제 실패: ", 0),
            0u);
}

TEST_F(Sftp, RefusedLoginsAndUnknownConnections) {
  // Replaces the password saved in SetUp. No command of this test has connected yet, so net_test
  // has to log in and meets the server's refusal.
  commands.ok("net_save_password", {{"connId", id}, {"password", "wrong"}});
  EXPECT_EQ(commands.error("net_test", {{"connId", id}}), "인증이 거부되었습니다 (사용자 이름/비밀번호/키를 확인하세요)");
  EXPECT_EQ(commands.error("net_list", {{"connId", "never-registered"}, {"path", "\\"}}),
            "등록되지 않은 접속입니다 (설정을 다시 저장해 주세요)");

  // Moves the id to a port where nothing listens, so the failure comes from connecting and not
  // from the login. Only the text up to the address is compared, since the port and the system's
  // reason follow it.
  commands.register_connection(id, "sftp", free_port(), kPasswordUser);
  EXPECT_EQ(commands.error("net_test", {{"connId", id}}).rfind("접속할 수 없습니다 (127.0.0.1:", 0), 0u);
}

TEST_F(Sftp, KeyLoginWithEveryKeyForm) {
  for (const char* key : {"ed25519", "rsa_pem", "ecdsa_pkcs8", "ecdsa384_openssh", "ed25519.v2.ppk", "ed25519.v3.ppk",
                          "rsa_pem.v2.ppk", "rsa_pem.v3.ppk", "ecdsa384_openssh.v2.ppk", "ecdsa384_openssh.v3.ppk"}) {
    SCOPED_TRACE(key);
    // Each round registers the same id with another key. The new registration must not be answered
    // from the session of the previous round, or a key that cannot be read would pass unnoticed.
    commands.register_connection(id, "sftp", env->ssh.port, kKeyUser, "key", env->ssh.key(key));
    EXPECT_TRUE(commands.ok("net_test", {{"connId", id}}).is_null());
  }
  struct Case {
    // A Json value and not a string, because the path can be null as well as text.
    bm::Json key_path;
    std::string message_start;
  };
  // Null and empty paths share one message. Keys protected by a passphrase are refused with a text
  // of their own, and a PuTTY file with a wrong check value is told apart from one that cannot be
  // opened. For the public key file only the common prefix is fixed.
  const Case cases[] = {
      {nullptr, "개인키 경로가 비어 있습니다"},
      {"", "개인키 경로가 비어 있습니다"},
      {env->ssh.key("encrypted"), "개인키를 읽을 수 없습니다: 암호로 보호된 키입니다"},
      {env->ssh.key("encrypted.ppk"), "개인키를 읽을 수 없습니다: 암호로 보호된 키입니다"},
      {env->ssh.key("tampered.ppk"), "개인키를 읽을 수 없습니다: PuTTY 키 파일의 검증 값이 맞지 않습니다"},
      {env->ssh.key("missing"), "개인키를 읽을 수 없습니다: No such file or directory (os error 2)"},
      {env->ssh.key("ed25519.pub"), "개인키를 읽을 수 없습니다: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key_path.dump());
    commands.register_connection(id, "sftp", env->ssh.port, kKeyUser, "key", c.key_path);
    EXPECT_EQ(commands.error("net_test", {{"connId", id}}).rfind(c.message_start, 0), 0u);
  }
  // "Key" is not "key": the password path runs, and the key user has none.
  commands.register_connection(id, "sftp", env->ssh.port, kKeyUser, "Key", env->ssh.key("ed25519"));
  EXPECT_EQ(commands.error("net_test", {{"connId", id}}), "인증이 거부되었습니다 (사용자 이름/비밀번호/키를 확인하세요)");
}

TEST_F(Sftp, HostKeyIsRecordedOnFirstUseAndAChangedKeyIsRefused) {
  EXPECT_TRUE(commands.ok("net_test", {{"connId", id}}).is_null());
  std::string known = known_hosts_path();
  struct stat st {};
  ASSERT_EQ(::stat(known.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: reading and writing for the
  // owner, nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Known-hosts files write a host on a non-standard port as [host]:port. The space ends the
  // field, so an entry for port 22001 is not taken for one for port 2200.
  std::string entry_start = "[127.0.0.1]:" + std::to_string(env->ssh.port) + " ";
  std::string original = read_file(known);
  ASSERT_NE(original.find(entry_start), std::string::npos);

  // Another key under the same host and port: what a swapped server shows.
  std::string other = env->scratch + "/other_host_key";
  run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", other});
  std::string other_pub = read_file(other + ".pub");
  // A .pub line reads "type key comment". Cutting at the last space drops the comment and the
  // newline, and the host field goes in front. The file then holds this one entry, so the server's
  // real key has nothing to match.
  write_file(known, entry_start + other_pub.substr(0, other_pub.rfind(' ')) + "\n");
  // Registering again makes the next net_test connect anew; the session opened at the top of this
  // test would never look at the changed file.
  commands.register_connection(id, "sftp", env->ssh.port, kPasswordUser);
  int logins = accepted_logins();
  std::string message = commands.error("net_test", {{"connId", id}});
  EXPECT_EQ(message.rfind("접속할 수 없습니다 (127.0.0.1:" + std::to_string(env->ssh.port) + "): 서버의 호스트 키가", 0),
            0u)
      << message;
  EXPECT_EQ(accepted_logins(), logins);  // refused before any login
  // Later tests connect to the same host and port and need the real key on record. An ASSERT
  // between the overwrite and this line would return early and leave the wrong key in place.
  write_file(known, original);
}

TEST_F(Sftp, PasswordNeverInAnArgumentVectorOrOnOutput) {
  std::string output = captured_output(env->scratch + "/out-sftp", [&] {
    EXPECT_TRUE(commands.ok("net_test", {{"connId", id}}).is_null());
    commands.call("net_disconnect", {{"connId", id}});
    // The wrong password is the right one with "x" added, so a search for the right one finds a
    // leak of either. The block thus covers an accepted login and a refused one.
    commands.ok("net_save_password", {{"connId", id}, {"password", env->ssh.password + "x"}});
    commands.error("net_test", {{"connId", id}});
    EXPECT_FALSE(in_any_argv(env->ssh.password));
  });
  EXPECT_EQ(output.find(env->ssh.password), std::string::npos);
  // The server's log is searched as well, since a password sent in the wrong field, such as the
  // user name, could turn up there.
  EXPECT_EQ(read_file(env->ssh.dir + "/sshd.log").find(env->ssh.password), std::string::npos);
}

TEST_F(Sftp, UploadsAndDownloadsNestedFoldersWithProgressAndMoves) {
  // The scene works on the server's folder directly as well as through commands. The hook hands
  // the home back to the server's user, so the session may change what the test process created
  // there.
  TransferScene scene{commands, id, home, local, [&] { chown_tree(home, kPasswordUser); }};
  upload_then_download_nested_folders(scene);
}

TEST_F(Sftp, UploadMoveKeepsWhatLinksLeadTo) {
  TransferScene scene{commands, id, home, local, [&] { chown_tree(home, kPasswordUser); }};
  upload_move_keeps_what_links_lead_to(scene);
}

// Cancels once the server has taken more than `bytes` of a file.
class CancelAfterBytes final : public JobHooks {
 public:
  explicit CancelAfterBytes(uint64_t bytes) : bytes_(bytes) {}
  // Strictly more than the limit: with 1,048,576, a report of exactly that many bytes lets the
  // transfer go on, and the next larger one stops it.
  bool cancelled() const override { return taken_ > bytes_; }
  // Keeps the latest figure and adds nothing up, so the limit applies to one file. A new file that
  // reports from zero brings the hook back below the limit.
  void progress(std::string_view, uint64_t done, uint64_t) const override { taken_ = done; }

 private:
  uint64_t bytes_;
  // Mutable because the overridden progress is const yet has to remember the figure for cancelled.
  mutable uint64_t taken_ = 0;
};

// Uploads keep many writes in flight: files of every size arrive whole, and
// one cancelled half-way leaves the session in step for what comes next.
TEST_F(Sftp, PipelinedUploadsArriveWholeAndACancelledOneKeepsTheSessionInStep) {
  // The sizes cover an empty file, a single byte, exactly 64 KiB, one byte more, and a long file:
  // 5,000,123 is 76 blocks of 65,536 and a rest of 19,387.
  const std::vector<size_t> sizes = {0, 1, 65'536, 65'537, 5'000'123};
  for (size_t size : sizes) write_file(local + "/f" + std::to_string(size), bytes_of(size, 'u'));
  auto sftp = open_sftp(id);
  ASSERT_TRUE(sftp) << sftp.message();
  // 1 << 20 is 1,048,576 bytes, about a fifth of the long file, so the cancel falls well inside
  // it.
  CancelAfterBytes hooks(1 << 20);
  // The cancelled upload comes first on purpose. The uploads below use the same session, so a
  // server answer left unread here would be taken for one of theirs.
  Status cancelled = sftp.value()->write_from(local + "/f5000123", "half.bin", hooks);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().code, kCancelledCode);
  for (size_t size : sizes) {
    std::string name = "f" + std::to_string(size);
    ASSERT_TRUE(sftp.value()->write_from(local + "/" + name, name, no_job_hooks())) << name;
    EXPECT_EQ(read_file(home + "/" + name), bytes_of(size, 'u')) << name;
  }
  auto listing = sftp.value()->list_entries(".");
  ASSERT_TRUE(listing) << listing.message();
  // The five files and half.bin make six: at this level a cancelled upload leaves its partial file
  // on the server. The count also shows that "." and ".." are not listed.
  EXPECT_EQ(listing.value().size(), sizes.size() + 1);
  Status refused = sftp.value()->write_from(local + "/f1", "no-such-folder/f1", no_job_hooks());
  EXPECT_FALSE(refused);
}

// Downloads keep many reads in flight: files of every size (one past the
// whole window, none a multiple of the chunk but the one) arrive exact, and
// one cancelled half-way leaves the session in step for what comes next.
TEST_F(Sftp, PipelinedDownloadsArriveWholeAndACancelledOneKeepsTheSessionInStep) {
  const std::vector<size_t> sizes = {0, 1, 4'096, 65'536, 65'537, 5'000'123};
  for (size_t size : sizes) {
    std::string bytes = bytes_of(size, 'd');
    // The fill repeats every 251 bytes, so a block landing at the wrong offset could go unnoticed.
    // The stamps at 0, 997, 1994 and so on repeat every 256 * 997 = 255,232 bytes, and both
    // together only after 64,063,232, far beyond the longest file.
    for (size_t i = 0; i < bytes.size(); i += 997) bytes[i] = static_cast<char>(i / 997);  // no chunk alike
    write_file(home + "/f" + std::to_string(size), bytes);
  }
  chown_tree(home, kPasswordUser);
  auto sftp = open_sftp(id);
  ASSERT_TRUE(sftp) << sftp.message();
  CancelAfterBytes hooks(1 << 20);
  Status cancelled = sftp.value()->read_to("f5000123", local + "/half.bin", hooks);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().code, kCancelledCode);
  for (size_t size : sizes) {
    std::string name = "f" + std::to_string(size);
    ASSERT_TRUE(sftp.value()->read_to(name, local + "/" + name, no_job_hooks())) << name;
    EXPECT_EQ(read_file(local + "/" + name), read_file(home + "/" + name)) << name;
    // Comparing two read results would also pass if both came back empty; the size rules that out.
    EXPECT_EQ(read_file(local + "/" + name).size(), size) << name;
  }
  auto listing = sftp.value()->list_entries(".");
  ASSERT_TRUE(listing) << listing.message();
  // No extra entry here, unlike the upload test: the cancelled download wrote its half.bin to the
  // local folder, and the server's home holds just the six sources.
  EXPECT_EQ(listing.value().size(), sizes.size());
  Status missing = sftp.value()->read_to("no-such-file", local + "/none", no_job_hooks());
  EXPECT_FALSE(missing);
}

// Sessions ask for AES-GCM first where the processor has AES instructions,
// and still connect to a server that allows only another cipher of the
// usual set (a second sshd on the same configuration, ChaCha20 only).
TEST_F(Sftp, SessionsPreferAesGcmOnProcessorsWithAesAndTakeWhatTheServerAllows) {
  // AES-GCM needs both features to be fast: the AES rounds for the cipher and the carry-less
  // multiplication for its authentication tag. With either one missing, ChaCha20 is the expected
  // first choice.
  bool aes = __builtin_cpu_supports("aes") && __builtin_cpu_supports("pclmul");
  uint16_t port = free_port();
  // -D keeps sshd in the foreground, so the returned pid is the server itself and stop can end it.
  // -e sends its log to the error output. Options on the command line win over the configuration
  // file, and a separate PidFile keeps the first server's from being overwritten.
  pid_t chacha_only = spawn({"/usr/sbin/sshd", "-D", "-e", "-f", env->ssh.dir + "/sshd_config", "-p",
                             std::to_string(port), "-o", "PidFile=" + env->ssh.dir + "/sshd-chacha.pid", "-o",
                             "Ciphers=chacha20-poly1305@openssh.com"},
                            {}, env->ssh.dir + "/sshd-chacha.log");
  ASSERT_TRUE(wait_for_port(port)) << read_file(env->ssh.dir + "/sshd-chacha.log");
  std::string other = id + "-chacha";
  commands.register_connection(other, "sftp", port, kPasswordUser);
  commands.ok("net_save_password", {{"connId", other}, {"password", env->ssh.password}});
  struct Case {
    std::string conn;
    const char* cipher;
  };
  for (const Case& c : {Case{id, aes ? "aes128-gcm@openssh.com" : "chacha20-poly1305@openssh.com"},
                        Case{other, "chacha20-poly1305@openssh.com"}}) {
    SCOPED_TRACE(c.conn);
    auto shared = get_or_connect_session(c.conn);
    ASSERT_TRUE(shared) << shared.message();
    // SSH negotiates the cipher for each direction separately, so both are checked.
    EXPECT_STREQ(ssh_get_cipher_in(shared.value()->session->ssh()), c.cipher);
    EXPECT_STREQ(ssh_get_cipher_out(shared.value()->session->ssh()), c.cipher);
    EXPECT_TRUE(commands.ok("net_test", {{"connId", c.conn}}).is_null());
  }
  // TearDown disconnects only the fixture's own id, so this session is closed here, while its
  // server is still running.
  commands.call("net_disconnect", {{"connId", other}});
  stop(chacha_only);
}

// Runs `act` once, when the job has been asked `calls` times whether it is
// cancelled (the download asks after each answer it takes).
class ActAfterChecks final : public JobHooks {
 public:
  ActAfterChecks(int calls, std::function<void()> act) : calls_(calls), act_(std::move(act)) {}
  bool cancelled() const override {
    // Equality and not "at least" makes the action run once: with 30 it fires on the thirtieth
    // question and never again. The answer stays false, so whatever ends the job comes from the
    // action and not from a cancel.
    if (++seen_ == calls_) act_();
    return false;
  }
  void progress(std::string_view, uint64_t, uint64_t) const override {}

 private:
  int calls_;
  std::function<void()> act_;
  mutable int seen_ = 0;
};

// Every process below `parent`, deepest last.
std::vector<pid_t> descendants(pid_t parent) {
  // The vector is both result and work queue: the loop also visits the entries it appends, so
  // children come after their parent. It goes by index because push_back may move the elements.
  std::vector<pid_t> found{parent};
  for (size_t at = 0; at < found.size(); ++at) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::string stat = read_file(entry.path().string() + "/stat");
      // The stat line reads "pid (name) state ppid ...", and the name may itself hold spaces and
      // brackets. Reading starts after the last ")": "812 (a) b) S 640" leaves "S 640", which
      // gives state S and parent 640.
      auto close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(stat.substr(close + 2));
      char state = 0;
      pid_t ppid = 0;
      fields >> state >> ppid;
      if (ppid == found[at]) found.push_back(std::stoi(name));
    }
  }
  // The parent was only the seed. Returning it would make the caller kill the listening sshd that
  // later tests need.
  found.erase(found.begin());
  return found;
}

// A large file downloaded through the transfer engine: one that keeps its
// size arrives exact; one that shrinks or grows while it is read, or whose
// connection drops half-way, fails and leaves nothing in the target folder.
TEST_F(Sftp, ALargeDownloadArrivesExactOrFailsWithNothingLeftBehind) {
  const size_t size = 40'000'003;
  std::string bytes = bytes_of(size, 'L');
  // Stamps as in the download test above, here every 4093 bytes; stamps and fill together repeat
  // only after 262,999,808 bytes, so no two places in the file can be swapped unnoticed.
  for (size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>(i / 4093);
  struct Case {
    const char* name;
    std::function<void(const std::string& remote)> change;
    const char* failure;  // part of the message, or "" when the copy must arrive
  };
  const std::vector<Case> cases = {
      {"kept", [](const std::string&) {}, ""},
      {"shrunk", [](const std::string& remote) { fs::resize_file(remote, 20'000'000); }, "읽는 동안 파일 크기가 바뀌었습니다"},
      {"grown", [](const std::string& remote) { std::ofstream(remote, std::ios::app) << std::string(100'000, 'g'); },
       "읽는 동안 파일 크기가 바뀌었습니다"},
      {"dropped",
       [](const std::string&) {
         // The listening sshd serves each connection from child processes. Killing those cuts the
         // connection without a goodbye, while the listener stays up for the next case.
         for (pid_t pid : descendants(env->ssh.pid)) ::kill(pid, SIGKILL);
       },
       "읽기 오류: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written afresh for each case, because the shrunk and grown cases leave a changed source
    // behind.
    remote_file("big.bin", bytes);
    std::string out = local + "/" + c.name;
    fs::create_directories(out);
    {
      auto sftp = open_sftp(id);
      ASSERT_TRUE(sftp) << sftp.message();
      vfs::LocalFileSystem disk;
      // The change comes at the thirtieth check, when reading is already under way, and is made
      // directly on the server's disk, behind the session's back.
      ActAfterChecks hooks(30, [&] { c.change(home + "/big.bin"); });
      auto report = vfs::transfer_tree(*sftp.value(), {{"big.bin", vfs::EntryKind::File}}, disk, out,
                                       vfs::TransferOptions{}, hooks);
      if (*c.failure == '\0') {
        ASSERT_TRUE(report) << report.message();
        EXPECT_EQ(read_file(out + "/big.bin"), bytes);
        continue;
      }
      ASSERT_FALSE(report);
      EXPECT_NE(report.message().find(c.failure), std::string::npos) << report.message();
      // An empty folder rules out a temporary file as well as a partial big.bin.
      EXPECT_TRUE(fs::is_empty(out));
    }
    // Reached by the failing cases alone, as the copy that arrives continues above. They give up
    // the session, which the dropped case has broken, after the block has released its own handle.
    commands.call("net_disconnect", {{"connId", id}});
  }
}

TEST_F(Sftp, UploadIntoAMissingServerFolderNamesTheFile) {
  TransferScene scene{commands, id, home, local, [&] { chown_tree(home, kPasswordUser); }};
  upload_into_missing_folder_names_the_file(scene);
}

TEST_F(Sftp, CancelledDownloadLeavesNothingPartial) {
  // This scene writes its three files straight into the server's folder. The hook makes them the
  // server user's own, so their survival is due to the cancel and not to a missing right to delete
  // them.
  TransferScene scene{commands, id, home, local, [&] { chown_tree(home, kPasswordUser); }};
  cancelled_download_leaves_nothing_partial(scene);
}

}  // namespace
}  // namespace bm::net::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Allocated with new because GoogleTest takes over an environment handed to
  // AddGlobalTestEnvironment and deletes it. The pointer must be set before RUN_ALL_TESTS, as the
  // fixture reads it without a check.
  bm::net::test::env = new bm::net::test::SshEnvironment();
  ::testing::AddGlobalTestEnvironment(bm::net::test::env);
  return RUN_ALL_TESTS();
}
