#pragma once
// Real git and svn repositories made in temporary folders: a git clone with
// a bare remote, and an svn repository reached over file://.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/dispatch_support.h"
#include "app/dispatcher.h"
#include "app/temp_env.h"
#include "vcs/vcs.h"
#include "vcs/vcsops_runner.h"

namespace bm::test {

namespace fs = std::filesystem;

// Runs a tool for the fixture and fails the test when it does not succeed.
inline std::string tool(const std::string& program, const fs::path& folder, const std::vector<std::string>& args) {
  auto run = vcs::run_tool(program, args, folder, 120);
  EXPECT_TRUE(run.ok()) << program << " " << (run.ok() ? "" : run.message());
  if (!run.ok()) return {};
  EXPECT_TRUE(run.value().success) << program << " " << args.front() << ": " << run.value().err;
  return run.value().out;
}
inline std::string git(const fs::path& folder, const std::vector<std::string>& args) { return tool("git", folder, args); }
inline std::string svn(const fs::path& folder, const std::vector<std::string>& args) { return tool("svn", folder, args); }

inline bool exists(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The files the freedesktop Trash holds under the test's data folder.
inline std::vector<std::string> trashed_names() {
  std::vector<std::string> names;
  const char* data = std::getenv("XDG_DATA_HOME");
  fs::path files = fs::path(data ? data : "") / "Trash" / "files";
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(files, ec)) names.push_back(entry.path().filename().string());
  return names;
}

// Commands called through the real dispatcher.
class VcsCommands {
 public:
  VcsCommands() { register_vcs(dispatcher_); }
  Reply call(const std::string& name, bm::Json args) { return test::call(dispatcher_, app_, name, std::move(args)); }
  // The success text, or "error: <message>".
  std::string text(const std::string& name, bm::Json args) {
    Reply r = call(name, std::move(args));
    if (r.is_error()) return "error: " + r.error;
    return r.value.is_string() ? r.value.get<std::string>() : r.json_dump();
  }

 private:
  FakeApp app_;
  Dispatcher dispatcher_;
};

inline void identify(const fs::path& repo) {
  git(repo, {"config", "user.name", "Tester"});
  git(repo, {"config", "user.email", "tester@example.com"});
}

// A bare remote, one clone with a first commit pushed to it, and a helper to
// make a second clone (another person working on the same server).
class GitRepos {
 public:
  GitRepos() {
    remote_ = temp_.path() / "remote.git";
    work_ = temp_.path() / "work";
    git(temp_.path(), {"init", "-q", "--bare", "-b", "main", remote_.string()});
    git(temp_.path(), {"clone", "-q", remote_.string(), work_.string()});
    git(work_, {"symbolic-ref", "HEAD", "refs/heads/main"});
    identify(work_);
    write_file(work_ / "readme.txt", "first\n");
    commit_all(work_, "first");
    git(work_, {"push", "-q", "-u", "origin", "main"});
  }
  const fs::path& work() const { return work_; }
  const fs::path& remote() const { return remote_; }
  const fs::path& temp() const { return temp_.path(); }

  fs::path clone(const std::string& name) {
    fs::path other = temp_.path() / name;
    git(temp_.path(), {"clone", "-q", remote_.string(), other.string()});
    identify(other);
    return other;
  }
  static void commit_all(const fs::path& repo, const std::string& message) {
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", message});
  }

 private:
  TempDir temp_;
  fs::path remote_;
  fs::path work_;
};

// An svn repository (svnadmin create) and a checkout over file://.
class SvnRepos {
 public:
  SvnRepos() {
    repo_ = temp_.path() / "repo";
    work_ = temp_.path() / "wc";
    tool("svnadmin", temp_.path(), {"create", repo_.string()});
    url_ = "file://" + repo_.string();
    svn(temp_.path(), {"mkdir", "-q", "-m", "layout", url_ + "/proj", url_ + "/proj/trunk"});
    svn(temp_.path(), {"checkout", "-q", url_ + "/proj/trunk", work_.string()});
  }
  const fs::path& work() const { return work_; }
  const fs::path& temp() const { return temp_.path(); }
  const std::string& url() const { return url_; }

  fs::path checkout(const std::string& name) {
    fs::path other = temp_.path() / name;
    svn(temp_.path(), {"checkout", "-q", url_ + "/proj/trunk", other.string()});
    return other;
  }

 private:
  TempDir temp_;
  fs::path repo_;
  fs::path work_;
  std::string url_;
};

}  // namespace bm::test
