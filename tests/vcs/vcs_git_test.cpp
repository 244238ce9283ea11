// The version-control commands against real git repositories with a bare
// remote, called through the dispatcher as the page calls them.
#include <gtest/gtest.h>

#include "base/path_codec.h"
#include "vcs_fixture.h"

namespace bm::vcs {
namespace {

using test::git;
using test::GitRepos;
using test::read_file;
using test::VcsCommands;
using test::write_file;
using Json = bm::Json;

// Gives each test its own remote and clone, where readme.txt with "first\n" is already committed
// and pushed, and a command set on a real dispatcher. The tests prepare and inspect a repository
// with plain git and use the commands only for the step under test, so a fault in a command cannot
// hide itself.
class GitCommands : public ::testing::Test {
 protected:
  Json at(const fs::path& p) { return Json{{"path", p.string()}}; }
  // With fetch false the answer rests on what the clone already knows of its remote; a test that
  // needs news from the server calls vcs_overview itself with fetch true.
  Json overview(const fs::path& p) {
    Reply r = commands.call("vcs_overview", Json{{"path", p.string()}, {"fetch", false}});
    EXPECT_FALSE(r.is_error()) << r.error;
    return r.value;
  }
  // The format prints the subject line alone, and trimming removes the newline git adds.
  std::string head_subject(const fs::path& repo) { return trimmed(git(repo, {"log", "-1", "--format=%s"})); }

  GitRepos repos;
  VcsCommands commands;
};

TEST_F(GitCommands, PanelStatusMarksEachChildByItsStrongestChange) {
  const fs::path& w = repos.work();
  fs::create_directories(w / "sub" / "x");
  // This file is later modified and its neighbour g deleted, so the folder sub holds two different
  // changes for the panel to weigh.
  write_file(w / "sub" / "x" / "f", "1");
  write_file(w / "sub" / "g", "1");
  write_file(w / ".gitignore", "*.log\n");
  GitRepos::commit_all(w, "tree");
  write_file(w / "readme.txt", "changed\n");
  write_file(w / "sub" / "x" / "f", "2");
  fs::remove(w / "sub" / "g");
  write_file(w / "staged.txt", "new");
  // Staged but never committed, which makes it "A"; the files written after it are not staged and
  // come out as "U", or "I" where .gitignore matches.
  git(w, {"add", "staged.txt"});
  fs::create_directories(w / "fresh");
  write_file(w / "fresh" / "inner.txt", "u");
  write_file(w / "한글 파일.txt", "u");
  write_file(w / "debug.log", "i");

  Reply r = commands.call("git_status", at(w));
  ASSERT_FALSE(r.is_error()) << r.error;
  Json status = Json::parse(r.json_dump());
  EXPECT_EQ(status["vcs"], "git");
  EXPECT_EQ(status["branch"], "main");
  EXPECT_EQ(status["repoRoot"], w.string());
  EXPECT_EQ(status["dirty"], true);
  // A folder shows the strongest change below it: sub contains an "M" and a "D" and is marked "D".
  // The folder fresh has only an untracked file inside and is marked "U".
  Json expected = {{"readme.txt", "M"}, {"sub", "D"}, {"staged.txt", "A"},
                   {"fresh", "U"}, {"한글 파일.txt", "U"}, {"debug.log", "I"}};
  // The loop below looks up only the expected names, so the size check is what catches an extra
  // entry.
  EXPECT_EQ(status["entries"].size(), expected.size()) << status.dump();
  for (auto& [name, code] : expected.items()) EXPECT_EQ(status["entries"][name], code) << name;
  // The keys come in the fixed order.
  EXPECT_EQ(r.json_dump().rfind("{\"vcs\":\"git\",\"branch\":", 0), 0u);

  // Asked about a subfolder, the command names entries relative to that folder, and x takes the
  // "M" of the file inside it.
  Json below = Json::parse(commands.call("git_status", at(w / "sub")).json_dump());
  EXPECT_EQ(below["entries"], (Json{{"x", "M"}, {"g", "D"}}));

  test::TempDir plain;
  // Outside a repository the two commands differ: git_status answers null without an error, while
  // vcs_overview fails with a message.
  EXPECT_EQ(commands.call("git_status", at(plain.path())).json_dump(), "null");
  EXPECT_EQ(commands.text("vcs_overview", Json{{"path", plain.path().string()}, {"fetch", false}}),
            "error: 이 폴더는 git 이나 SVN 으로 관리되고 있지 않아요.");
}

TEST_F(GitCommands, GraphShowsMergesWithBothParents) {
  const fs::path& w = repos.work();
  // Both branches get a commit of their own, so the merge has two real parents.
  git(w, {"checkout", "-q", "-b", "feature"});
  write_file(w / "f.txt", "f");
  GitRepos::commit_all(w, "feature work, with a comma");
  git(w, {"checkout", "-q", "main"});
  write_file(w / "m.txt", "m");
  GitRepos::commit_all(w, "main work");
  git(w, {"merge", "-q", "--no-ff", "--no-edit", "feature"});

  Reply r = commands.call("git_graph", Json{{"path", w.string()}, {"limit", 10}});
  ASSERT_FALSE(r.is_error()) << r.error;
  Json graph = r.value;
  // The four are "first", the two branch commits and the merge. The newest comes first, so index 0
  // is the merge and the last one is the root.
  ASSERT_EQ(graph.size(), 4u) << graph.dump();
  EXPECT_EQ(graph[0]["parents"].size(), 2u);
  EXPECT_EQ(graph[0]["refs"][0], "HEAD -> main");
  EXPECT_EQ(graph[0]["author"], "Tester");
  EXPECT_EQ(graph.back()["parents"].size(), 0u);  // the root commit
  bool found_subject = false;
  // Searches the whole list because the two branch commits can share the same second, which leaves
  // their order open. The comma in the subject checks that the text is not split at commas.
  for (auto& c : graph) found_subject = found_subject || c["subject"] == "feature work, with a comma";
  EXPECT_TRUE(found_subject);
  // A limit of 0 is raised to 1 rather than meaning none or all.
  EXPECT_EQ(commands.call("git_graph", Json{{"path", w.string()}, {"limit", 0}}).value.size(), 1u);
}

TEST_F(GitCommands, CommitTakesOnlyTheChosenFiles) {
  const fs::path& w = repos.work();
  write_file(w / "a.txt", "a");
  write_file(w / "한글 파일.txt", "b");
  // Left out of the chosen files, so it must not appear in the commit; its leading dash makes it
  // look like an option.
  write_file(w / "-n.txt", "dash");
  // The 3 in the answer counts the names sent, with a.txt given twice, while the commit below
  // holds two files. The message is stored without its outer spaces and newline.
  EXPECT_EQ(commands.text("vcs_commit", Json{{"path", w.string()}, {"files", {"a.txt", "한글 파일.txt", "a.txt"}},
                                              {"message", "  two files \n"}}),
            "저장 지점을 만들었어요 (파일 3개).");
  EXPECT_EQ(head_subject(w), "two files");
  // With -z git ends each name with a zero byte and prints it raw; otherwise it would by default
  // quote the Korean name as octal escapes.
  std::string names = git(w, {"show", "--name-only", "--format=", "-z", "HEAD"});
  EXPECT_EQ(names, std::string("a.txt") + '\0' + "한글 파일.txt" + '\0');
  EXPECT_EQ(commands.text("vcs_commit", Json{{"path", w.string()}, {"files", Json::array()}, {"message", "x"}}),
            "error: 저장할 파일을 하나 이상 골라 주세요.");
  // A message of blanks and newlines counts as empty after trimming.
  EXPECT_EQ(commands.text("vcs_commit", Json{{"path", w.string()}, {"files", {"a.txt"}}, {"message", " \n "}}),
            "error: 무엇을 바꿨는지 한 줄 적어 주세요.");
}

TEST_F(GitCommands, PushThenPullInAnotherClone) {
  const fs::path& w = repos.work();
  // Cloned before the new commit exists, so this copy falls one behind once the push is done.
  fs::path other = repos.clone("other");
  write_file(w / "new.txt", "pushed");
  GitRepos::commit_all(w, "to push");
  Json before = overview(w);
  EXPECT_EQ(before["ahead"], 1);
  EXPECT_EQ(before["unpushed"].size(), 1u);
  EXPECT_EQ(before["hasUpstream"], true);
  EXPECT_EQ(commands.text("vcs_push", at(w)), "서버에 올렸어요.");
  // No fetch is needed here, because a successful push also moves the clone's own record of the
  // remote branch.
  EXPECT_EQ(overview(w)["ahead"], 0);

  // The other clone learns of the pushed commit only by asking the server, hence fetch true;
  // without it, behind would still be 0.
  Json fetched = commands.call("vcs_overview", Json{{"path", other.string()}, {"fetch", true}}).value;
  EXPECT_EQ(fetched["remoteChecked"], true);
  EXPECT_EQ(fetched["behind"], 1);
  EXPECT_EQ(commands.text("vcs_pull", at(other)), "최신으로 받았어요.");
  EXPECT_EQ(read_file(other / "new.txt"), "pushed");
  EXPECT_EQ(commands.text("vcs_pull", at(other)), "이미 최신이에요.");

  // A branch the server does not have yet: pull refuses, the first push creates it.
  git(w, {"checkout", "-q", "-b", "topic"});
  // The text after the blank line is a technical detail appended to the message for the user.
  EXPECT_EQ(commands.text("vcs_pull", at(w)),
            "error: 서버 쪽에 이 브랜치가 아직 없어요. 먼저 '서버에 올리기'를 해 주세요.\n\nno upstream");
  EXPECT_EQ(commands.text("vcs_push", at(w)), "서버에 올렸어요.");
  // @{u} names the upstream of the current branch, so this shows that the first push both created
  // the branch on the server and linked the local one to it.
  EXPECT_EQ(trimmed(git(w, {"rev-parse", "--abbrev-ref", "@{u}"})), "origin/topic");
}

TEST_F(GitCommands, RejectedPushAsksForAPullFirst) {
  // Both clones start from the same commit. The other one pushes first, so the push from the work
  // folder is not a fast-forward and the server turns it down.
  fs::path other = repos.clone("other");
  write_file(other / "o.txt", "o");
  GitRepos::commit_all(other, "other");
  git(other, {"push", "-q"});
  write_file(repos.work() / "w.txt", "w");
  GitRepos::commit_all(repos.work(), "mine");
  std::string answer = commands.text("vcs_push", at(repos.work()));
  // Only the beginning is compared, so the message may go on after this sentence.
  EXPECT_EQ(answer.rfind("error: 서버에 다른 사람이 올린 새 저장 지점이 있어요.", 0), 0u) << answer;
}

TEST_F(GitCommands, DiscardSendsContentToTheTrashAndTakesNamesLiterally) {
  const fs::path& w = repos.work();
  // To git "a[1].txt" is also a pattern that matches a1.txt. If names were passed as patterns,
  // discarding the first file would revert the second as well.
  write_file(w / "a[1].txt", "bracket");
  write_file(w / "a1.txt", "plain");
  write_file(w / "한글.txt", "original");
  GitRepos::commit_all(w, "names");
  write_file(w / "a[1].txt", "bracket changed");
  write_file(w / "a1.txt", "plain changed");
  write_file(w / "한글.txt", "변경");
  write_file(w / "loose[2].txt", "untracked");
  write_file(w / "loose2.txt", "untracked too");
  // The entry's orig may be null or absent; both forms occur here and are accepted.
  Json files = Json::array({Json{{"path", "a[1].txt"}, {"code", "M"}, {"orig", nullptr}},
                            Json{{"path", "한글.txt"}, {"code", "M"}},
                            Json{{"path", "loose[2].txt"}, {"code", "U"}}});
  EXPECT_EQ(commands.text("vcs_discard", Json{{"path", w.string()}, {"files", files}}),
            "되돌렸어요 (파일 3개). 바뀌었던 파일은 휴지통에 있어요.");
  EXPECT_EQ(read_file(w / "a[1].txt"), "bracket");
  // The neighbour matched by the pattern keeps its change, and further down it is shown not to be
  // in the trash.
  EXPECT_EQ(read_file(w / "a1.txt"), "plain changed");
  EXPECT_EQ(read_file(w / "한글.txt"), "original");
  EXPECT_FALSE(test::exists(w / "loose[2].txt"));
  EXPECT_EQ(read_file(w / "loose2.txt"), "untracked too");
  for (const char* name : {"a[1].txt", "한글.txt", "loose[2].txt"}) EXPECT_TRUE(test::in_trash(w / name)) << name;
  EXPECT_FALSE(test::in_trash(w / "a1.txt"));

  // A conflicted entry stops the list where it stands; a name leaving the
  // working copy is refused before anything moves.
  write_file(w / "a1.txt", "again");
  // The order matters: the valid entry stands before the conflicted one, so the test can see how
  // far the command got.
  Json stop = Json::array({Json{{"path", "a1.txt"}, {"code", "M"}}, Json{{"path", "x"}, {"code", "C"}}});
  EXPECT_EQ(commands.text("vcs_discard", Json{{"path", w.string()}, {"files", stop}}),
            "error: 충돌난 파일은 '내 것 쓰기 / 서버 것 쓰기'로 골라 주세요.");
  // Back to the committed text although the call returned an error. Discarding is not all or
  // nothing: entries before the one that stops it stay discarded.
  EXPECT_EQ(read_file(w / "a1.txt"), "plain");
  write_file(repos.temp() / "outside.txt", "keep");
  // The file really exists beside the working copy, so a refusal that came too late would show as
  // its loss.
  Json outside = Json::array({Json{{"path", "../outside.txt"}, {"code", "U"}}});
  EXPECT_EQ(commands.text("vcs_discard", Json{{"path", w.string()}, {"files", outside}}).rfind("error: ", 0), 0u);
  EXPECT_TRUE(test::exists(repos.temp() / "outside.txt"));
}

TEST_F(GitCommands, CommitTakesStagedRenamesAndDeletionsAsTheOverviewListsThem) {
  const fs::path& w = repos.work();
  write_file(w / "c.txt", "c");
  write_file(w / "d.txt", "d");
  write_file(w / "e.txt", "e");
  git(w, {"add", "."});
  git(w, {"commit", "-q", "-m", "three"});
  git(w, {"mv", "readme.txt", "moved.txt"});  // only in HEAD now: a staged rename
  git(w, {"rm", "-q", "c.txt"});              // a staged deletion
  fs::remove(w / "d.txt");                    // a deletion not staged
  // As the page sends them: each path, and the old name of a rename.
  Json files = Json::array();
  // Kept in a variable on purpose: a range-for directly over overview(w)["changes"] would refer
  // into a temporary that, before C++23, is destroyed before the loop body runs.
  const Json changes = overview(w)["changes"];
  for (auto& c : changes) {
    files.push_back(c["path"]);
    // A rename has two sides. If the old name were left out, the commit would add moved.txt but
    // not record that readme.txt is gone.
    if (c["orig"].is_string()) files.push_back(c["orig"]);
  }
  // Three changes give four names: c.txt, d.txt, and moved.txt together with its old name
  // readme.txt.
  ASSERT_EQ(files.size(), 4u) << changes.dump();
  EXPECT_EQ(commands.text("vcs_commit", Json{{"path", w.string()}, {"files", files}, {"message", "tidy"}}),
            "저장 지점을 만들었어요 (파일 " + std::to_string(files.size()) + "개).");
  EXPECT_EQ(overview(w)["changes"].size(), 0u);
  // Lists the committed tree itself, so both deletions and the rename have to be in the commit and
  // not just missing from the folder.
  EXPECT_EQ(git(w, {"ls-tree", "--name-only", "-z", "HEAD"}), std::string("e.txt") + '\0' + "moved.txt" + '\0');
  EXPECT_EQ(read_file(w / "moved.txt"), "first\n");
}

TEST_F(GitCommands, DiscardOfAStagedNewFileAndARename) {
  const fs::path& w = repos.work();
  write_file(w / "added.txt", "new");
  git(w, {"add", "added.txt"});
  git(w, {"mv", "readme.txt", "moved.txt"});
  Json changes = overview(w)["changes"];
  Json files = Json::array();
  // Each change goes back whole, with path, code and orig, since the discard needs the code to
  // choose its action and orig to find a rename's old name.
  for (auto& c : changes) files.push_back(c);
  // The count is 2 because the rename is a single entry, even though it touches two names.
  EXPECT_EQ(commands.text("vcs_discard", Json{{"path", w.string()}, {"files", files}}),
            "되돌렸어요 (파일 2개). 바뀌었던 파일은 휴지통에 있어요.");
  EXPECT_EQ(overview(w)["changes"].size(), 0u);
  EXPECT_FALSE(test::exists(w / "added.txt"));
  EXPECT_FALSE(test::exists(w / "moved.txt"));
  EXPECT_EQ(read_file(w / "readme.txt"), "first\n");
}

TEST_F(GitCommands, NamesThatAreNotUtf8TravelReversibly) {
  const fs::path& w = repos.work();
  // The byte 0xff never occurs in valid UTF-8, so the name cannot stand in a JSON string as it is
  // and has to travel in encoded form.
  const std::string raw = "bad\xff.txt";
  write_file(w / raw, "x");
  Json changes = overview(w)["changes"];
  ASSERT_EQ(changes.size(), 1u);
  // The page receives the encoded name and returns it unchanged; the discard below works only if
  // the command turns it back into the raw bytes.
  EXPECT_EQ(changes[0]["path"], encode_path(raw));
  Json panel = Json::parse(commands.call("git_status", at(w)).json_dump());
  EXPECT_EQ(panel["entries"][encode_path(raw)], "U");
  EXPECT_EQ(commands.text("vcs_discard", Json{{"path", w.string()}, {"files", changes}}),
            "되돌렸어요 (파일 1개). 바뀌었던 파일은 휴지통에 있어요.");
  EXPECT_FALSE(test::exists(w / raw));
}

// Starts each test in the middle of a conflicted merge: both clones changed readme.txt from the
// same first version, theirs was pushed, and pulling it into the work folder stopped.
class GitConflict : public GitCommands {
 protected:
  void SetUp() override {
    // The clone has to be made before either change, or the two edits would follow one another and
    // merge without a conflict.
    other = repos.clone("other");
    write_file(other / "readme.txt", "theirs\n");
    GitRepos::commit_all(other, "their change");
    git(other, {"push", "-q"});
    write_file(repos.work() / "readme.txt", "mine\n");
    GitRepos::commit_all(repos.work(), "my change");
    std::string pulled = commands.text("vcs_pull", at(repos.work()));
    // A fatal failure in SetUp makes googletest skip the test body, so the tests below can rely on
    // the merge being open.
    ASSERT_EQ(pulled.rfind("error: 같은 파일을 다른 사람도 고쳤어요(충돌).", 0), 0u) << pulled;
  }
  fs::path other;
};

TEST_F(GitConflict, ResolveByMySideThenCommitTheMerge) {
  const fs::path& w = repos.work();
  Json o = overview(w);
  EXPECT_EQ(o["operation"], "merge");
  // The whole array is compared, so the conflicted file must appear exactly once and with code
  // "C".
  EXPECT_EQ(o["changes"], Json::array({Json{{"path", "readme.txt"}, {"code", "C"}, {"orig", nullptr}}}));
  // Restoring is refused while a merge is open, even for a valid revision.
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "HEAD~1"}}),
            "error: 합치기가 진행 중이에요. 먼저 마무리하거나 그만둬 주세요.");
  EXPECT_EQ(commands.text("vcs_resolve", Json{{"path", w.string()}, {"file", "readme.txt"}, {"side", "mine"}}),
            "골랐어요.");
  EXPECT_EQ(read_file(w / "readme.txt"), "mine\n");
  // Git refuses a commit limited to named paths during a merge, yet the command, which is given a
  // list of files, has to complete it.
  EXPECT_EQ(commands.text("vcs_commit", Json{{"path", w.string()}, {"files", {"readme.txt"}}, {"message", "merged"}}),
            "저장 지점을 만들었어요 (파일 1개).");
  // Counts the commits with more than one parent; a result of 0 would mean that the pulled history
  // was lost and only the text kept.
  EXPECT_EQ(trimmed(git(w, {"rev-list", "--count", "--merges", "HEAD"})), "1");
}

TEST_F(GitConflict, ResolveByTheirSideOrAbort) {
  const fs::path& w = repos.work();
  EXPECT_EQ(commands.text("vcs_resolve", Json{{"path", w.string()}, {"file", "readme.txt"}, {"side", "theirs"}}),
            "골랐어요.");
  EXPECT_EQ(read_file(w / "readme.txt"), "theirs\n");
  // The abort works even after a side was chosen: the file returns to the committed "mine\n", not
  // to the "theirs\n" just picked.
  EXPECT_EQ(commands.text("vcs_abort", at(w)), "받기 전 상태로 돌아갔어요.");
  EXPECT_EQ(read_file(w / "readme.txt"), "mine\n");
  // The first abort ended the merge, so a second one has nothing to undo and says so.
  EXPECT_EQ(commands.text("vcs_abort", at(w)), "error: 진행 중인 합치기가 없어요.");
}

TEST_F(GitCommands, RestoreAddsACommitWithTheOlderFiles) {
  const fs::path& w = repos.work();
  write_file(w / "readme.txt", "second\n");
  GitRepos::commit_all(w, "second");
  // Both hashes are read now because the restore adds a commit, after which HEAD and HEAD~1 name
  // other commits.
  std::string second = trimmed(git(w, {"rev-parse", "HEAD"}));
  std::string first_short = trimmed(git(w, {"rev-parse", "--short", "HEAD~1"}));

  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "HEAD"}}),
            "error: 지금이 바로 그 시점이에요.");
  // A revision that looks like an option must be treated as an unknown commit and not reach git as
  // a switch.
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "--all"}}),
            "error: 그 저장 지점을 찾지 못했어요.");
  // An untracked file does not count as a change that blocks the restore, and it must survive it.
  write_file(w / "untracked.txt", "stays");
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "HEAD~1"}}),
            "\"first\" 시점으로 되돌린 저장 지점을 새로 만들었어요. 그 뒤의 기록도 그대로 남아 있어요.");
  EXPECT_EQ(read_file(w / "readme.txt"), "first\n");
  EXPECT_EQ(read_file(w / "untracked.txt"), "stays");
  // The former tip is now the parent of the new commit, so history was extended and not rewritten.
  EXPECT_EQ(trimmed(git(w, {"rev-parse", "HEAD~1"})), second);
  EXPECT_EQ(head_subject(w), "되돌림: \"first\" 시점으로 (" + first_short + ")");
  // After the restore HEAD~1 is "second" and HEAD~2 is "first", whose files equal those of HEAD.
  // It is a different commit from HEAD, hence another message than above.
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "HEAD~2"}}),
            "error: 파일이 이미 그 시점과 똑같아요.");
  write_file(w / "readme.txt", "dirty\n");
  // A changed tracked file does block the restore, unlike the untracked one earlier, since its
  // content would be overwritten.
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "HEAD~1"}}),
            "error: 바뀐 파일이 있어요. 먼저 저장하거나 되돌린 다음 다시 해 주세요 — 안 그러면 그 변경이 덮어써져요.");
}

TEST_F(GitCommands, RestoreStopsWhereAnUntrackedFileWouldBeOverwritten) {
  const fs::path& w = repos.work();
  write_file(w / "later.txt", "committed");
  GitRepos::commit_all(w, "later");
  // Leaves later.txt in HEAD~1 but not in HEAD, so the file written next is untracked. Restoring
  // HEAD~1 would put the committed text in its place.
  git(w, {"rm", "-q", "later.txt"});
  git(w, {"commit", "-q", "-m", "gone"});
  write_file(w / "later.txt", "my own, not committed");
  EXPECT_EQ(commands.text("vcs_restore_to", Json{{"path", w.string()}, {"rev", "HEAD~1"}}),
            "error: 'later.txt' 자리에 저장 안 한 파일이 있어서 덮어쓰게 돼요. 그 파일을 옮기거나 지운 뒤 다시 해 주세요.");
  EXPECT_EQ(read_file(w / "later.txt"), "my own, not committed");
  // The tip is unchanged as well: the refusal comes before a commit is made.
  EXPECT_EQ(head_subject(w), "gone");
}

TEST_F(GitCommands, BranchAtACommitAndSwitchToIt) {
  const fs::path& w = repos.work();
  write_file(w / "readme.txt", "second\n");
  GitRepos::commit_all(w, "second");
  // The spaces around the name are trimmed before the branch is made, while a space inside a name
  // is refused below.
  EXPECT_EQ(commands.text("vcs_branch_at", Json{{"path", w.string()}, {"rev", "HEAD~1"}, {"name", " restore-1 "}}),
            "'restore-1' 갈래를 만들어 옮겼어요. 원래 갈래는 그대로 있어요.");
  EXPECT_EQ(trimmed(git(w, {"branch", "--show-current"})), "restore-1");
  EXPECT_EQ(read_file(w / "readme.txt"), "first\n");
  // The old branch still ends at "second", so the new branch was made beside it and main was not
  // moved back.
  EXPECT_EQ(trimmed(git(w, {"log", "-1", "--format=%s", "main"})), "second");
  const std::string invalid = "error: 갈래 이름으로 쓸 수 없어요. 띄어쓰기·특수문자 없이 적어 주세요 (예: restore-1).";
  // One name with a space inside, one that is empty once trimmed, and one that git would read as
  // an option.
  for (const char* name : {"a b", "   ", "-x"}) {
    EXPECT_EQ(commands.text("vcs_branch_at", Json{{"path", w.string()}, {"rev", "HEAD"}, {"name", name}}), invalid);
  }
  EXPECT_EQ(commands.text("vcs_branch_at", Json{{"path", w.string()}, {"rev", "HEAD"}, {"name", "main"}}),
            "error: 'main' 갈래가 이미 있어요. 다른 이름을 적어 주세요.");
  // This revision is a real git switch that would start a branch without history; the command has
  // to fail and leave the current branch as it was.
  std::string dashed = commands.text("vcs_branch_at", Json{{"path", w.string()}, {"rev", "--orphan"}, {"name", "b2"}});
  EXPECT_EQ(dashed.rfind("error: ", 0), 0u);
  EXPECT_EQ(trimmed(git(w, {"branch", "--show-current"})), "restore-1");
}

TEST_F(GitCommands, UndoTheLastCommitKeepsItsChanges) {
  const fs::path& w = repos.work();
  // The fixture has already pushed the only commit, so the first call meets the rule on pushed
  // commits.
  EXPECT_EQ(commands.text("vcs_undo_commit", at(w)), "error: 이미 서버에 올린 저장 지점이라 취소할 수 없어요.");
  write_file(w / "readme.txt", "local\n");
  GitRepos::commit_all(w, "local only");
  EXPECT_EQ(commands.text("vcs_undo_commit", at(w)), "방금 만든 저장 지점을 취소했어요. 바뀐 내용은 그대로 남아 있어요.");
  EXPECT_EQ(head_subject(w), "first");
  // The commit is gone from the history, but its text stays in the working file.
  EXPECT_EQ(read_file(w / "readme.txt"), "local\n");

  // A repository without a remote: nothing in it was pushed, so the refusal below can only come
  // from the commit having no parent to go back to.
  test::TempDir fresh;
  git(fresh.path(), {"init", "-q", "-b", "main"});
  test::identify(fresh.path());
  write_file(fresh.path() / "a", "a");
  GitRepos::commit_all(fresh.path(), "only");
  EXPECT_EQ(commands.text("vcs_undo_commit", at(fresh.path())), "error: 첫 저장 지점은 취소할 수 없어요.");
}

TEST_F(GitCommands, MissingIdentityAsksForItAndTheFormStoresIt) {
  test::TempDir fresh;
  const fs::path& r = fresh.path();
  git(r, {"init", "-q", "-b", "main"});
  // Stops git from making up a name and address from the system account, so a commit without a
  // configured identity fails on every machine.
  git(r, {"config", "user.useConfigOnly", "true"});
  write_file(r / "a.txt", "a");
  std::string refused = commands.text("vcs_commit", Json{{"path", r.string()}, {"files", {"a.txt"}}, {"message", "m"}});
  // Looks only for the words naming the missing name and mail, the part that tells the user what
  // to enter.
  EXPECT_NE(refused.find("이름·메일"), std::string::npos) << refused;
  EXPECT_EQ(commands.text("vcs_set_identity",
                          Json{{"path", r.string()}, {"name", "  홍길동 "}, {"email", "hong@example.com"}}),
            "이름과 메일을 넣었어요.");
  EXPECT_EQ(trimmed(git(r, {"config", "user.name"})), "홍길동");
  // The same call as the refused one now succeeds, so the failed attempt left nothing behind that
  // gets in its way.
  EXPECT_EQ(commands.text("vcs_commit", Json{{"path", r.string()}, {"files", {"a.txt"}}, {"message", "m"}}),
            "저장 지점을 만들었어요 (파일 1개).");
}

TEST_F(GitCommands, TortoiseIsNotOnThisPlatform) {
  // The two answers show the order of the checks: "Commit" with a capital is an unknown command
  // and is refused first, while "log" is known and fails only because the tool is not there.
  EXPECT_EQ(commands.text("vcs_tortoise", Json{{"path", repos.work().string()}, {"command", "Commit"}}),
            "error: 알 수 없는 명령");
  EXPECT_EQ(commands.text("vcs_tortoise", Json{{"path", repos.work().string()}, {"command", "log"}}),
            "error: TortoiseSVN 이 없어요.");
}

}  // namespace
}  // namespace bm::vcs
