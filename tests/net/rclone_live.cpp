// The rclone commands against Debian's rclone with a configuration of our
// own holding one local remote ("loc", a folder below the test's scratch
// folder). One daemon serves the whole suite, so this runs as one process.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/jobs.h"
#include "net/rclone.h"
#include "support/child_process.h"
#include "support/fake_app.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

// Calls the registered rclone command bodies directly and compares their replies with the files
// behind the remote. The suite setup writes the configuration and exports its path before the
// first command can run. Each test then gets its own App and Bodies, while the daemon and the
// scratch folder are shared, so tests keep to separate subfolders of root(). Progress events pass
// through App, which can cancel a job from inside the event. The last test starts the
// application's executable instead and follows its daemon through /proc.
std::string g_scratch;  // the suite's folder
// Reaches the commands through RCLONE_CONFIG, and the started application through an environment
// entry of its own.
std::string g_config;   // rclone.conf inside it

// A function rather than a constant, because g_scratch is empty until SetUpTestSuite has filled
// it.
std::string root() { return g_scratch + "/root"; }

// Makes the parent folders and replaces an older file. The temporary stream closes at the end of
// the statement, so the text is on disk before the next command looks for it.
void write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// A file that can't be opened reads as an empty string. Comparing with a non-empty text therefore
// also proves that the file exists, and the /proc scan can pass entries that have no stat file.
std::string read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cancels its job at the first progress event when asked to.
class App : public test::FakeApp {
 public:
  // The registry has to be managed before any command runs, since emit and the tests fetch it from
  // states().
  App() { states().manage(std::make_shared<JobRegistry>()); }
  // Records the event first, so a cancelled job still leaves it in the list. The cancel happens
  // inside the call, before the code that emitted the event goes on.
  void emit(const std::string& event, const Json& payload) override {
    test::FakeApp::emit(event, payload);
    if (cancel_on_progress && event == "fileop-progress") states().get<JobRegistry>()->cancel(payload["jobId"]);
  }
  bool cancel_on_progress = false;
};

// Collects the command bodies by name so that a test can call them without a window or the
// loopback host.
class Bodies : public ModuleSetup {
 public:
  // Registration calls back into add. That works from the constructor body because bodies_ is
  // already constructed and the object's type is already Bodies.
  Bodies() { register_rclone(*this); }
  void add(std::string_view name, CommandBody body) override { bodies_[std::string(name)] = std::move(body); }
  // A misspelt command name throws from at(), which fails the test instead of giving an error
  // reply that a refusal check might accept.
  Reply call(AppHandle& app, const std::string& name, Json args = Json::object()) {
    CommandContext ctx{app, "main"};
    return bodies_.at(name)(ctx, Args(std::move(args)));
  }

 private:
  std::map<std::string, CommandBody> bodies_;
};

class RcloneLive : public ::testing::Test {
 protected:
  // The order matters: the folder's name goes into the configuration, and the variable must be set
  // before the first command starts rclone, which inherits the environment.
  static void SetUpTestSuite() {
    std::string tmpl = ::testing::TempDir() + "/rclone-live-XXXXXX";
    // mkdtemp writes the final name over the X's in tmpl itself, which is why it gets the mutable
    // data().
    g_scratch = ::mkdtemp(tmpl.data());
    fs::create_directories(root());
    g_config = g_scratch + "/rclone.conf";
    // The alias maps loc: onto root(), so loc:list/a.txt is the file root()/list/a.txt and each
    // result can be checked on disk.
    std::ofstream(g_config) << "[loc]\ntype = alias\nremote = " << root() << "\n";
    ::setenv("RCLONE_CONFIG", g_config.c_str(), 1);
  }
  // The daemon stops first, because its configuration and the folder it serves are about to be
  // removed. The error code keeps a failed removal from throwing.
  static void TearDownTestSuite() {
    stop_rclone_daemon();
    std::error_code ec;
    fs::remove_all(g_scratch, ec);
  }

  Reply call(const std::string& name, Json args = Json::object()) { return bodies_.call(app_, name, std::move(args)); }

  // New for each test, so recorded events start empty and cancelling starts switched off.
  App app_;
  Bodies bodies_;
};

TEST_F(RcloneLive, RemotesVersionAndAFolderListing) {
  Reply remotes = call("rclone_remotes");
  ASSERT_FALSE(remotes.is_error()) << remotes.error;
  // The name comes without the colon that ends it in rclone's own listing.
  EXPECT_EQ(remotes.value, Json({"loc"}));
  Reply version = call("rclone_available");
  ASSERT_FALSE(version.is_error()) << version.error;
  // rfind from position 0 can match only at the start, so this is a prefix check that leaves the
  // version number open.
  EXPECT_EQ(version.value.get<std::string>().rfind("rclone v", 0), 0u) << version.value;

  write(root() + "/list/a.txt", "alpha");
  fs::create_directories(root() + "/list/sub");
  Reply listed = call("rclone_list", {{"remote", "loc"}, {"path", "\\list"}});
  ASSERT_FALSE(listed.is_error()) << listed.error;
  std::map<std::string, Json> by_name;
  // Keyed by name because the order of the listing is not part of the check. The size test after
  // it catches a missing or an extra entry.
  for (const Json& e : listed.value) by_name[e["name"]] = e;
  ASSERT_EQ(by_name.size(), 2u) << listed.value;
  EXPECT_EQ(by_name["a.txt"]["size"], 5);
  EXPECT_EQ(by_name["a.txt"]["isDir"], false);
  // The bound is in milliseconds and lies in September 2020. A time given in seconds, about 1.7
  // billion, would fail it.
  EXPECT_GT(by_name["a.txt"]["modified"].get<int64_t>(), 1600000000000);
  EXPECT_EQ(by_name["sub"]["isDir"], true);
  EXPECT_EQ(by_name["sub"]["size"], 0) << "a folder's size -1 reads as 0";
  EXPECT_EQ(by_name["sub"]["hidden"], false);
  EXPECT_EQ(by_name["sub"]["readonly"], false);

  // The empty path lists the remote's root. Other tests leave entries there too, so only the
  // presence of "list" is checked, with its quotes so that a longer name doesn't match.
  Reply top = call("rclone_list", {{"remote", "loc"}, {"path", ""}});
  ASSERT_FALSE(top.is_error()) << top.error;
  EXPECT_NE(top.value.dump().find("\"list\""), std::string::npos);
  Reply missing = call("rclone_list", {{"remote", "nosuchremote"}, {"path", ""}});
  EXPECT_TRUE(missing.is_error());
  EXPECT_EQ(call("rclone_disconnect", {{"remote", "loc"}}).value, true);
  EXPECT_TRUE(rclone_daemon_view()) << "disconnecting keeps the daemon";
}

TEST_F(RcloneLive, TheDaemonRefusesARequestWithoutTheCredentials) {
  // An ordinary listing first, so that a daemon is running and has a port to connect to.
  ASSERT_FALSE(call("rclone_list", {{"remote", "loc"}, {"path", ""}}).is_error());
  auto daemon = rclone_daemon_view();
  ASSERT_TRUE(daemon);
  httplib::Client client("127.0.0.1", daemon->port);
  auto bare = client.Post("/rc/noop", "{}", "application/json");
  // True for any HTTP answer, a refusal included. It must hold before the status can be read.
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->status == 401 || bare->status == 403) << bare->status;
  // A well-formed header with made-up credentials has to be refused just like a missing one.
  auto guessed = client.Post("/operations/list", {{"Authorization", "Basic dXNlcjpwYXNz"}},
                             R"({"fs":"loc:","remote":""})", "application/json");
  ASSERT_TRUE(guessed);
  EXPECT_TRUE(guessed->status == 401 || guessed->status == 403) << guessed->status;
}

// The steps build on one another: the renamed file, the folder "made" and the subfolder moved into
// it are used again by the later steps.
TEST_F(RcloneLive, FetchMkdirRenameMoveAndDelete) {
  write(root() + "/edit/a.txt", "alpha");
  write(root() + "/edit/sub/b.txt", "beta");
  // Neither level exists yet, so the fetch has to make both.
  std::string local = g_scratch + "/fetched/deeper";
  Reply fetched = call("rclone_fetch", {{"remote", "loc"}, {"remotePath", "\\edit\\a.txt"}, {"destDir", local}});
  ASSERT_FALSE(fetched.is_error()) << fetched.error;
  EXPECT_EQ(fetched.value, local + "/a.txt");
  EXPECT_EQ(read(local + "/a.txt"), "alpha");
  EXPECT_EQ(fs::directory_iterator(local) == fs::directory_iterator(), false);
  size_t entries = 0;
  // The wanted file counts 1 and anything else 100, so a sum of 1 means a.txt alone. One leftover
  // file would give 101.
  for (auto& e : fs::directory_iterator(local)) entries += e.path().filename() == "a.txt" ? 1 : 100;
  EXPECT_EQ(entries, 1u) << "no temporary file left";
  Reply no_file = call("rclone_fetch", {{"remote", "loc"}, {"remotePath", "\\edit\\none.txt"}, {"destDir", local}});
  ASSERT_TRUE(no_file.is_error());
  EXPECT_EQ(no_file.error.rfind("가져오기 실패: ", 0), 0u) << no_file.error;

  ASSERT_FALSE(call("rclone_mkdir", {{"remote", "loc"}, {"path", "\\edit\\made"}}).is_error());
  EXPECT_TRUE(fs::is_directory(root() + "/edit/made"));

  // mov is false, yet the old name must be gone afterwards: the call renames and doesn't leave a
  // copy.
  Json renmov = {{"remote", "loc"}, {"oldPath", "\\edit\\a.txt"}, {"newPath", "\\edit\\renamed.txt"},
                 {"mov", false}, {"overwrite", false}};
  ASSERT_FALSE(call("rclone_renmov", renmov).is_error());
  EXPECT_EQ(read(root() + "/edit/renamed.txt"), "alpha");
  EXPECT_FALSE(fs::exists(root() + "/edit/a.txt"));

  renmov["oldPath"] = "\\edit\\sub";
  renmov["newPath"] = "\\edit\\made\\sub";
  renmov["mov"] = true;
  Reply folder = call("rclone_renmov", renmov);
  ASSERT_FALSE(folder.is_error()) << folder.error;
  EXPECT_EQ(read(root() + "/edit/made/sub/b.txt"), "beta");
  EXPECT_FALSE(fs::exists(root() + "/edit/sub"));

  // The source doesn't exist and the target is a folder that already holds sub/b.txt, so a
  // fallback from file to folder handling could disturb that folder.
  renmov["oldPath"] = "\\edit\\none.txt";
  renmov["newPath"] = "\\edit\\made";
  Reply failed = call("rclone_renmov", renmov);
  EXPECT_TRUE(failed.is_error());
  EXPECT_TRUE(fs::is_directory(root() + "/edit/made/sub")) << "a failed file move moves no folder";

  Reply deleted = call("rclone_delete", {{"remote", "loc"},
                                         {"items", {{{"path", "\\edit\\renamed.txt"}, {"isDir", false}},
                                                    {{"path", "\\edit\\made"}, {"isDir", true}}}}});
  ASSERT_FALSE(deleted.is_error()) << deleted.error;
  // Counts the items given, not the files inside them: "made" still holds sub/b.txt but adds only
  // 1.
  EXPECT_EQ(deleted.value, 2);
  EXPECT_FALSE(fs::exists(root() + "/edit/renamed.txt"));
  EXPECT_FALSE(fs::exists(root() + "/edit/made"));
  Reply gone = call("rclone_delete", {{"remote", "loc"}, {"items", {{{"path", "\\edit\\x.txt"}, {"isDir", false}}}}});
  ASSERT_TRUE(gone.is_error());
  // The message shows the path as sent to the remote: "\edit\x.txt" has become "edit/x.txt".
  EXPECT_EQ(gone.error.rfind("'edit/x.txt' 삭제 실패: ", 0), 0u) << gone.error;
}

TEST_F(RcloneLive, TheRemotesRootIsNeverDeletedOrMoved) {
  write(root() + "/keep.txt", "keep");
  // Three spellings of the root. Stripping leading backslashes turns the first two into an empty
  // path, while "/" stays as it is, so both forms must be recognized.
  for (const char* path : {"", "\\", "/"}) {
    Reply purge = call("rclone_delete", {{"remote", "loc"}, {"items", {{{"path", path}, {"isDir", true}}}}});
    EXPECT_TRUE(purge.is_error()) << path;
    Reply move = call("rclone_renmov", {{"remote", "loc"}, {"oldPath", path}, {"newPath", "\\elsewhere"},
                                        {"mov", true}, {"overwrite", false}});
    EXPECT_TRUE(move.is_error()) << path;
  }
  EXPECT_EQ(read(root() + "/keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(root() + "/elsewhere"));
}

TEST_F(RcloneLive, UploadAndDownloadNestedFoldersWithProgress) {
  std::string src = g_scratch + "/up";
  write(src + "/pics/2024/x.jpg", "x");
  write(src + "/pics/y.jpg", "yy");
  write(src + "/single.txt", "s");
  // An empty folder holds no file to copy, so it survives only if folders are carried over
  // themselves. It adds nothing to the file counts.
  fs::create_directories(src + "/pics/old");
  fs::create_directories(root() + "/inbox");
  Reply up = call("rclone_upload", {{"jobId", "up-1"}, {"remote", "loc"},
                                    {"sources", {src + "/pics", src + "/single.txt"}},
                                    {"destDir", "\\inbox"}, {"mov", false}});
  ASSERT_FALSE(up.is_error()) << up.error;
  // The files x.jpg, y.jpg and single.txt.
  EXPECT_EQ(up.value, 3);
  EXPECT_EQ(read(root() + "/inbox/pics/2024/x.jpg"), "x");
  EXPECT_EQ(read(root() + "/inbox/pics/y.jpg"), "yy");
  EXPECT_EQ(read(root() + "/inbox/single.txt"), "s");
  auto events = app_.events_named("fileop-progress");
  ASSERT_FALSE(events.empty());
  // The value of "current" is taken from the event itself and so always matches. The check is on
  // the job, the operation and the final 3 of 3.
  EXPECT_EQ(events.back(), Json({{"jobId", "up-1"}, {"op", "copy"}, {"current", events.back()["current"]},
                                 {"done", 3}, {"total", 3}}));
  // The job must leave the registry when its command ends.
  EXPECT_FALSE(app_.states().get<JobRegistry>()->contains("up-1"));

  std::string dest = g_scratch + "/down/here";
  Reply down = call("rclone_download", {{"jobId", "down-1"}, {"remote", "loc"},
                                        {"items", {{{"path", "\\inbox\\pics"}, {"isDir", true}},
                                                   {{"path", "\\inbox\\single.txt"}, {"isDir", false}}}},
                                        {"destDir", dest}, {"mov", false}});
  ASSERT_FALSE(down.is_error()) << down.error;
  EXPECT_EQ(down.value, 3);
  EXPECT_EQ(read(dest + "/pics/2024/x.jpg"), "x");
  EXPECT_EQ(read(dest + "/pics/y.jpg"), "yy");
  EXPECT_EQ(read(dest + "/single.txt"), "s");
  // Only the upload could have put pics/old on the remote, so this covers both directions.
  EXPECT_TRUE(fs::is_directory(dest + "/pics/old")) << "empty folders come along";

  Reply moved = call("rclone_upload", {{"jobId", "up-2"}, {"remote", "loc"}, {"sources", {src + "/pics"}},
                                       {"destDir", "\\inbox\\again"}, {"mov", true}});
  ASSERT_FALSE(moved.is_error()) << moved.error;
  EXPECT_EQ(moved.value, 2);
  EXPECT_FALSE(fs::exists(src + "/pics")) << "moved sources are removed";
  EXPECT_EQ(read(root() + "/inbox/again/pics/2024/x.jpg"), "x") << "a missing receiving folder is made";

  Reply nothing = call("rclone_download", {{"jobId", "down-0"}, {"remote", "loc"}, {"items", Json::array()},
                                           {"destDir", dest}, {"mov", false}});
  EXPECT_EQ(nothing.value, 0);
}

TEST_F(RcloneLive, CancellingADownloadStopsBeforeTheNextFile) {
  for (int i = 0; i < 5; ++i) write(root() + "/many/f" + std::to_string(i) + ".txt", "data");
  // Together with mov set to true below, this would cost the remote its files if the cancel were
  // ignored.
  app_.cancel_on_progress = true;
  std::string dest = g_scratch + "/cancelled";
  Reply down = call("rclone_download", {{"jobId", "down-c"}, {"remote", "loc"},
                                        {"items", {{{"path", "\\many"}, {"isDir", true}}}},
                                        {"destDir", dest}, {"mov", true}});
  ASSERT_TRUE(down.is_error());
  EXPECT_EQ(down.error, "취소되었습니다");
  size_t copied = 0;
  // The iterator throws if dest is missing, so the command must have made that folder before it
  // noticed the cancel.
  for (auto& e : fs::recursive_directory_iterator(dest)) copied += e.is_regular_file() ? 1 : 0;
  // An upper bound, because the first event may come before or after the first file is complete.
  EXPECT_LE(copied, 1u);
  for (int i = 0; i < 5; ++i) {
    std::string f = root() + "/many/f" + std::to_string(i) + ".txt";
    EXPECT_TRUE(fs::exists(f)) << "a cancelled move deletes nothing remote: " << f;
  }

  // The same folder is moved again into the same dest, where the cancelled run may have left a
  // file. The five files and deeper/g.txt make 6.
  app_.cancel_on_progress = false;
  write(root() + "/many/deeper/g.txt", "g");
  Reply moved = call("rclone_download", {{"jobId", "down-m"}, {"remote", "loc"},
                                         {"items", {{{"path", "\\many"}, {"isDir", true}}}},
                                         {"destDir", dest}, {"mov", true}});
  ASSERT_FALSE(moved.is_error()) << moved.error;
  EXPECT_EQ(moved.value, 6);
  EXPECT_EQ(read(dest + "/many/deeper/g.txt"), "g");
  EXPECT_FALSE(fs::exists(root() + "/many")) << "moved sources and their emptied folders are gone";
}

// The application started for real: its first rclone listing starts a
// daemon, and after the application has exited no rclone process is left.
TEST_F(RcloneLive, NoDaemonOutlivesTheApplication) {
  std::string home = test::fresh_home(g_scratch);
  test::Child app = test::start_child(BM_EXECUTABLE, {"--loopback-host"}, home,
                                      {"RCLONE_CONFIG=" + g_config});
  auto at = test::read_loopback_address(app);
  ASSERT_GT(at.port, 0);
  httplib::Client client("127.0.0.1", at.port);
  // The first listing also has to start the daemon, so its answer may take a while.
  client.set_read_timeout(60);
  auto listed = client.Post("/__bm/invoke/rclone_list", {{"X-BM-Token", at.token}},
                            R"({"remote":"loc","path":""})", "application/json");
  ASSERT_TRUE(listed);
  ASSERT_NE(listed->body.find("\"ok\""), std::string::npos) << listed->body;

  std::vector<pid_t> daemons;
  for (auto& entry : fs::directory_iterator("/proc")) {
    std::string stat = read(entry.path().string() + "/stat");
    // A stat line reads like "412 (rclone) S 398 ...". The name may itself contain brackets, so
    // the last ")" ends it. Here that is position 11, and the text from 13 on gives the state S
    // and the parent 398.
    auto close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(rclone)") == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    // The suite's own daemon may be running too. The parent's id tells the application's daemon
    // from it.
    if (parent == app.pid) daemons.push_back(std::stoi(entry.path().filename().string()));
  }
  ASSERT_EQ(daemons.size(), 1u) << "one daemon, the application's child";

  ::kill(app.pid, SIGTERM);
  EXPECT_EQ(test::wait_exit(app.pid), 0);
  // Signal 0 is not delivered and only asks whether the process exists. An ended process that
  // nobody has waited for still counts as existing.
  bool alive = ::kill(daemons[0], 0) == 0;
  EXPECT_FALSE(alive) << "the daemon outlived the application";
  // Keeps a failed run from leaving the daemon behind.
  if (alive) ::kill(daemons[0], SIGKILL);
  std::error_code ec;
  fs::remove_all(home, ec);
}

}  // namespace
}  // namespace bm
