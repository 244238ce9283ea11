// svn working copies over file://: status read from .svn/wc.db without the
// svn program, and the commands that commit, update, show history, restore,
// resolve and discard.
#include <gtest/gtest.h>

#include <map>

#include "vcs/svn_wc.h"
#include "vcs/vcsops_repo.h"
#include "vcs_fixture.h"

namespace bm::vcs {
namespace {

using test::read_file;
using test::svn;
using test::SvnRepos;
using test::VcsCommands;
using test::write_file;
using Json = bm::Json;

class SvnCommands : public ::testing::Test {
 protected:
  Json at(const fs::path& p) { return Json{{"path", p.string()}}; }
  std::map<std::string, std::string> status_of(const fs::path& p) {
    std::map<std::string, std::string> out;
    auto status = svn_wc_status(p.string());
    EXPECT_TRUE(status.has_value());
    if (!status) return out;
    for (auto& e : status->entries) out[e.path] = e.code;
    return out;
  }
  // Files committed straight with svn, then the working copy updated.
  void commit_files(const std::map<std::string, std::string>& files, const std::string& message) {
    const fs::path& w = repos.work();
    std::vector<std::string> add = {"add", "-q", "--force", "--parents"};
    for (auto& [name, content] : files) {
      fs::create_directories((w / name).parent_path());
      write_file(w / name, content);
      add.push_back((w / name).string());
    }
    svn(w, add);
    svn(w, {"commit", "-q", "-m", message, w.string()});
    svn(w, {"update", "-q", w.string()});
  }

  SvnRepos repos;
  VcsCommands commands;
};

TEST_F(SvnCommands, StatusComesFromTheDatabase) {
  const fs::path& w = repos.work();
  commit_files({{"a.txt", "one"}, {"d.txt", "d"}, {"e.txt", "e"}, {"한글.txt", "같음"}, {"sub/k.txt", "k"}}, "files");
  write_file(w / "a.txt", "changed content");
  write_file(w / "한글.txt", "같음");  // touched, same content
  write_file(w / "b.txt", "new");
  write_file(w / "Thumbs.db", "ignored");
  write_file(w / "sub" / "Thumbs.db", "ignored below: not listed");
  write_file(w / "sub" / "new.txt", "u");
  write_file(w / "c.txt", "c");
  svn(w, {"add", "-q", (w / "c.txt").string()});
  svn(w, {"rm", "-q", (w / "d.txt").string()});
  fs::remove(w / "e.txt");
  fs::create_directories(w / "newdir" / "deep");
  write_file(w / "newdir" / "deep" / "x", "x");

  std::map<std::string, std::string> expected = {{"a.txt", "M"}, {"b.txt", "U"},    {"Thumbs.db", "I"},
                                                 {"c.txt", "A"}, {"d.txt", "D"},    {"e.txt", "D"},
                                                 {"newdir", "U"}, {"sub/new.txt", "U"}};
  EXPECT_EQ(status_of(w), expected);

  Json panel = Json::parse(commands.call("git_status", at(w)).json_dump());
  EXPECT_EQ(panel["vcs"], "svn");
  EXPECT_EQ(panel["branch"], "trunk · r2");
  EXPECT_EQ(panel["repoRoot"], w.string());
  EXPECT_EQ(panel["dirty"], true);
  EXPECT_EQ(panel["entries"]["sub"], "U");
  EXPECT_EQ(panel["entries"]["Thumbs.db"], "I");
  Json below = Json::parse(commands.call("git_status", at(w / "sub")).json_dump());
  EXPECT_EQ(below["entries"], (Json{{"new.txt", "U"}, {"Thumbs.db", "I"}}));
}

// A new folder is listed (and chosen) as one unversioned entry.
TEST_F(SvnCommands, CommitChosenFilesWithTheirNewFolders) {
  const fs::path& w = repos.work();
  fs::create_directories(w / "New" / "sub");
  write_file(w / "New" / "sub" / "a.txt", "a");
  write_file(w / "새 파일.txt", "한글");
  write_file(w / "a@2x.txt", "at sign");
  write_file(w / "left-out.txt", "not chosen");
  EXPECT_EQ(commands.text("vcs_commit", Json{{"path", w.string()},
                                             {"files", {"New", "새 파일.txt", "a@2x.txt"}},
                                             {"message", " 첫 올리기 "}}),
            "서버에 올렸어요 (r2, 파일 3개).");
  std::string listed = svn(w, {"list", "-R", repos.url() + "/proj/trunk"});
  EXPECT_NE(listed.find("New/sub/a.txt"), std::string::npos) << listed;
  EXPECT_NE(listed.find("새 파일.txt"), std::string::npos) << listed;
  EXPECT_NE(listed.find("a@2x.txt"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("left-out.txt"), std::string::npos) << listed;
  EXPECT_EQ(status_of(w)["left-out.txt"], "U");
  std::string log = svn(w, {"log", "-r", "2", repos.url()});
  EXPECT_NE(log.find("첫 올리기"), std::string::npos) << log;
}

TEST_F(SvnCommands, UpdateHistoryAndTheServerCheck) {
  commit_files({{"a.txt", "one"}}, "first file");
  fs::path other = repos.checkout("other");
  write_file(other / "a.txt", "two");
  write_file(other / "한글.txt", "새");
  svn(other, {"add", "-q", (other / "한글.txt").string()});
  svn(other, {"commit", "-q", "-m", "from the other side", other.string()});

  const fs::path& w = repos.work();
  Json o = commands.call("vcs_overview", Json{{"path", w.string()}, {"fetch", true}}).value;
  EXPECT_EQ(o["vcs"], "svn");
  EXPECT_EQ(o["branch"], "trunk · r2");
  EXPECT_EQ(o["remoteChecked"], true);
  EXPECT_EQ(o["behind"], 1);
  EXPECT_EQ(o["tool"], true);
  EXPECT_EQ(o["tortoise"], false);

  Json graph = commands.call("git_graph", Json{{"path", w.string()}, {"limit", 10}}).value;
  ASSERT_EQ(graph.size(), 3u) << graph.dump();
  EXPECT_EQ(graph[0]["hash"], "r3");
  EXPECT_EQ(graph[0]["refs"], Json::array({"::incoming"}));
  EXPECT_EQ(graph[1]["refs"], Json::array({"HEAD -> trunk"}));
  EXPECT_EQ(graph[1]["subject"], "first file");
  EXPECT_EQ(graph[0]["parents"], Json::array({"r2"}));

  EXPECT_EQ(commands.text("vcs_pull", at(w)), "최신으로 받았어요 (r3).");
  EXPECT_EQ(read_file(w / "a.txt"), "two");
  EXPECT_EQ(read_file(w / "한글.txt"), "새");
  EXPECT_EQ(commands.text("vcs_push", at(w)), "error: SVN 은 저장하면 바로 서버에 올라가요.");
  EXPECT_EQ(commands.text("vcs_undo_commit", at(w)), "error: SVN 은 저장하면 바로 서버에 올라가서 취소할 수 없어요.");
}

TEST_F(SvnCommands, RestoreBringsBackAnOlderRevisionAsLocalChanges) {
  commit_files({{"a.txt", "one"}}, "one");
  commit_files({{"a.txt", "two"}}, "two");
  const fs::path& w = repos.work();
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "R2"}}),
            "error: 그 리비전을 알아보지 못했어요.");
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "r3"}}),
            "error: 지금이 바로 그 시점이거나 더 뒤의 리비전이에요.");
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "r2"}}),
            "r2 시점으로 되돌린 내용이 '바뀐 파일'에 올라왔어요. 확인하고 '서버에 올리기'를 누르세요.");
  EXPECT_EQ(read_file(w / "a.txt"), "one");
  EXPECT_EQ(status_of(w)["a.txt"], "M");
}

TEST_F(SvnCommands, RestoreRefusesAMixedRevisionWorkingCopy) {
  commit_files({{"a.txt", "one"}}, "one");
  const fs::path& w = repos.work();
  write_file(w / "a.txt", "two");
  svn(w, {"commit", "-q", "-m", "two", w.string()});  // no update: a.txt is newer than the root
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "1"}}),
            "error: 방금 올린 파일과 나머지 파일의 시점이 서로 달라요. 먼저 '최신으로 받기'를 한 다음 다시 해 주세요.");
}

TEST_F(SvnCommands, WorkingCopyFoundFromBelowAndIdentityIsGits) {
  commit_files({{"deep/er/f.txt", "f"}}, "deep folders");
  const fs::path& w = repos.work();
  EXPECT_EQ(find_svn_root(w / "deep" / "er"), std::optional<fs::path>(w));
  // A git working copy inside the checkout is git's.
  fs::path inner = w / "inner";
  fs::create_directories(inner);
  test::git(inner, {"init", "-q", "-b", "main"});
  Json panel = Json::parse(commands.call("git_status", at(inner)).json_dump());
  EXPECT_EQ(panel["vcs"], "git");
  // A .svn whose wc.db is a folder is passed over.
  fs::create_directories(inner / "x" / ".svn" / "wc.db");
  EXPECT_EQ(find_svn_root(inner / "x"), std::optional<fs::path>(w));
  EXPECT_EQ(commands.text("vcs_set_identity", Json{{"path", (w / "deep").string()}, {"name", "n"}, {"email", "e"}}), "");
}

TEST_F(SvnCommands, ConflictAfterUpdateIsResolvedBySide) {
  commit_files({{"a.txt", "base\n"}}, "base");
  fs::path other = repos.checkout("other");
  write_file(other / "a.txt", "theirs\n");
  svn(other, {"commit", "-q", "-m", "theirs", other.string()});
  const fs::path& w = repos.work();
  write_file(w / "a.txt", "mine\n");
  std::string pulled = commands.text("vcs_pull", at(w));
  EXPECT_EQ(pulled, "error: 같은 파일을 다른 사람도 고쳤어요(충돌). 아래에서 파일마다 어느 쪽을 쓸지 골라 주세요.\n\nconflict");
  EXPECT_EQ(status_of(w)["a.txt"], "C");
  EXPECT_EQ(commands.text("vcs_abort", at(w)), "error: SVN 은 파일마다 '내 것 쓰기 / 서버 것 쓰기'를 골라 주세요.");
  EXPECT_EQ(commands.text("vcs_resolve", Json{{"path", w.string()}, {"file", "a.txt"}, {"side", "mine"}}), "골랐어요.");
  EXPECT_EQ(read_file(w / "a.txt"), "mine\n");
  EXPECT_EQ(status_of(w)["a.txt"], "M");
}

TEST_F(SvnCommands, DiscardRevertsAfterTheTrash) {
  commit_files({{"a.txt", "one"}, {"한글.txt", "원래"}}, "files");
  const fs::path& w = repos.work();
  write_file(w / "a.txt", "changed");
  write_file(w / "한글.txt", "바뀜");
  write_file(w / "added.txt", "new");
  svn(w, {"add", "-q", (w / "added.txt").string()});
  auto before = test::trashed_names().size();
  Json files = Json::array({Json{{"path", "a.txt"}, {"code", "M"}}, Json{{"path", "한글.txt"}, {"code", "M"}},
                            Json{{"path", "added.txt"}, {"code", "A"}}});
  EXPECT_EQ(commands.text("vcs_discard", Json{{"path", w.string()}, {"files", files}}),
            "되돌렸어요 (파일 3개). 바뀌었던 파일은 휴지통에 있어요.");
  EXPECT_EQ(read_file(w / "a.txt"), "one");
  EXPECT_EQ(read_file(w / "한글.txt"), "원래");
  EXPECT_FALSE(test::exists(w / "added.txt"));
  EXPECT_EQ(test::trashed_names().size(), before + 3);
  EXPECT_TRUE(status_of(w).empty());
}

}  // namespace
}  // namespace bm::vcs
