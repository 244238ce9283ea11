// The readers of tool output and of the svn database's small formats.
#include <gtest/gtest.h>

#include "app/temp_env.h"
#include "vcs/git_graph.h"
#include "vcs/git_status.h"
#include "vcs/svn_wc.h"
#include "vcs/vcsops_overview.h"

namespace bm::vcs {
namespace {

TEST(ChangeCode, StatusLettersToCodes) {
  struct Case { const char* xy; const char* code; };
  for (const Case& c : {Case{"UU", "C"}, Case{"AA", "C"}, Case{"DD", "C"}, Case{"DU", "C"}, Case{"UD", "C"},
                        Case{"AU", "C"}, Case{"UA", "C"}, Case{"AM", "A"}, Case{" D", "D"}, Case{"RM", "M"},
                        Case{" M", "M"}, Case{"MD", "M"}, Case{"??", "U"}, Case{"!!", "I"}, Case{".M", "M"},
                        Case{"A.", "A"}, Case{"D.", "D"}, Case{".U", "C"}}) {
    EXPECT_EQ(change_code(c.xy[0], c.xy[1]), c.code) << c.xy;
  }
}

TEST(FolderUnderRoot, CaseAndSlashStyleDoNotMatter) {
  EXPECT_EQ(folder_under_root("/w/Repo", "/w/repo/"), "");
  EXPECT_EQ(folder_under_root("/w/Repo", "\\w\\Repo\\src\\"), "src");
  EXPECT_EQ(folder_under_root("/w/Repo", "/w/REPO/src"), "src");
  EXPECT_EQ(folder_under_root("/w/Repo", "/elsewhere"), "");
}

TEST(StatusV2, BranchCountsRenamesConflictsAndSpaces) {
  std::string out;
  for (const char* piece : {"# branch.oid abc", "# branch.head main", "# branch.upstream origin/main",
                            "# branch.ab +2 -3", "1 .M N... 100644 100644 100644 h1 h2 with space.txt",
                            "2 R. N... 100644 100644 100644 h1 h2 R100 new.txt", "old.txt",
                            "u UU N... 100644 100644 100644 100644 h1 h2 h3 both.txt", "? 새 파일.txt"}) {
    out += piece;
    out += '\0';
  }
  auto r = parse_status_v2(out);
  EXPECT_EQ(r.branch, "main");
  EXPECT_TRUE(r.has_upstream);
  EXPECT_EQ(r.ahead, 2);
  EXPECT_EQ(r.behind, 3);
  ASSERT_EQ(r.changes.size(), 4u);
  EXPECT_EQ(r.changes[0].path, "with space.txt");
  EXPECT_EQ(r.changes[0].code, "M");
  EXPECT_EQ(r.changes[1].code, "R");
  EXPECT_EQ(r.changes[1].path, "new.txt");
  EXPECT_EQ(r.changes[1].orig, std::optional<std::string>("old.txt"));
  EXPECT_EQ(r.changes[2].code, "C");
  EXPECT_EQ(r.changes[3].path, "새 파일.txt");
  EXPECT_EQ(r.changes[3].code, "U");
}

TEST(CleanTree, UntrackedNeverBlocks) {
  EXPECT_EQ(check_clean_tree({}), std::nullopt);
  EXPECT_EQ(check_clean_tree({{"a", "U", {}}}), std::nullopt);
  EXPECT_EQ(check_clean_tree({{"a", "M", {}}, {"b", "C", {}}}), std::optional<std::string>("충돌난 파일을 먼저 골라 주세요."));
  EXPECT_NE(check_clean_tree({{"a", "M", {}}}), std::nullopt);
}

TEST(SvnBranchName, FirstMatchingPartWins) {
  struct Case { const char* path; const char* name; };
  for (const Case& c : {Case{"proj/trunk/src", "trunk"}, Case{"proj/branches/feature-x", "feature-x"},
                        Case{"proj/tags/1.0", "tag: 1.0"}, Case{"proj/branches", "branches"}, Case{"a/b", "b"},
                        Case{"", "/"}, Case{"proj/trunk/branches/x", "trunk"}}) {
    EXPECT_EQ(svn_branch_name(c.path), c.name) << c.path;
  }
}

TEST(SvnLogEntries, CountsRevisionHeaders) {
  EXPECT_EQ(count_svn_log_entries("----\nr12 | a | date\n----\nr13 | b\nrx\nr\n"), 2);
}

TEST(IgnorePatterns, DefaultListAndClasses) {
  const char* defaults[] = {"*.o", "*.so.[0-9]*", "#*#", ".DS_Store", "[Tt]humbs.db"};
  auto ignored = [&](const char* name) {
    for (auto p : defaults) {
      if (match_ignore_pattern(p, name)) return true;
    }
    return false;
  };
  for (const char* name : {"Thumbs.db", "thumbs.db", "x.so.1", "#notes#", ".DS_Store", "a.O"}) {
    EXPECT_TRUE(ignored(name)) << name;
  }
  EXPECT_FALSE(ignored("a.so.x"));
  EXPECT_TRUE(match_ignore_pattern("a?c", "abc"));
  EXPECT_FALSE(match_ignore_pattern("a[", "a["));
  EXPECT_FALSE(match_ignore_pattern("a[]", "a]"));
  EXPECT_TRUE(match_ignore_pattern("**", ""));
  EXPECT_FALSE(match_ignore_pattern("a", ""));
}

TEST(SvnProps, FlattenedSkel) {
  auto props = parse_svn_props("((10 svn:ignore 5 *.tmp 13 svn:eol-style 6 native odd))");
  EXPECT_EQ(props.size(), 2u);
  EXPECT_EQ(props["svn:ignore"], "*.tmp");
  EXPECT_EQ(props["svn:eol-style"], "native");
}

TEST(SvnConflictLines, CAtTheStartOfALine) {
  EXPECT_TRUE(svn_output_has_conflict("U    a\nC    b.txt\n"));
  EXPECT_TRUE(svn_output_has_conflict(" C   dir\n"));
  EXPECT_FALSE(svn_output_has_conflict("Conflict\nC"));
}

TEST(Sha1, LineEndsNormalisedOnRequest) {
  test::TempDir dir;
  test::write_file(dir.path() / "lf", "a\nb\n");
  test::write_file(dir.path() / "crlf", "a\r\nb\r");
  auto lf = sha1_file_hex(dir.path() / "lf", false);
  ASSERT_TRUE(lf);
  EXPECT_EQ(*lf, "05dec960e24d918b8a73a1c53bcbbaac2ee5c2e0");
  EXPECT_EQ(sha1_file_hex(dir.path() / "crlf", true), lf);
  EXPECT_NE(sha1_file_hex(dir.path() / "crlf", false), lf);
  EXPECT_EQ(sha1_file_hex(dir.path() / "none", false), std::nullopt);
}

TEST(GitLog, RecordsFieldsAndLabels) {
  std::string out = "h1\x1fp1 p2\x1fHEAD -> main, origin/main, tag: release\x1fmerge, of things\x1f"
                    "A B\x1f" "2 days ago\x1e\nh2\x1f\x1f\x1froot\x1f" "C\x1f" "3 days ago\x1e\nbroken\x1fx\x1e";
  auto commits = parse_git_log(out);
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_EQ(commits[0].parents, (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(commits[0].refs, (std::vector<std::string>{"HEAD -> main", "origin/main", "tag: release"}));
  EXPECT_EQ(commits[0].subject, "merge, of things");
  EXPECT_EQ(commits[0].author, "A B");
  EXPECT_TRUE(commits[1].parents.empty());
  EXPECT_TRUE(commits[1].refs.empty());
}

TEST(SvnLog, IncomingHeadAndParents) {
  std::string xml = "<log>";
  for (int rev = 10; rev >= 6; --rev) {
    xml += "<logentry\n   revision=\"" + std::to_string(rev) + "\"><author>kim</author><date>1970-01-01T00:00:00.0Z</date>";
    if (rev == 9) xml += "<msg>\n  &lt;b&gt; &amp;lt; x\nsecond</msg>";
    xml += "</logentry>";
  }
  auto commits = parse_svn_log(xml + "</log>", 7, "trunk", 100);
  ASSERT_EQ(commits.size(), 5u);
  EXPECT_EQ(commits[0].hash, "r10");
  EXPECT_EQ(commits[0].refs, (std::vector<std::string>{"::incoming"}));
  EXPECT_EQ(commits[3].refs, (std::vector<std::string>{"HEAD -> trunk"}));
  EXPECT_TRUE(commits[4].refs.empty());
  EXPECT_EQ(commits[0].parents, (std::vector<std::string>{"r9"}));
  EXPECT_TRUE(commits[4].parents.empty());
  EXPECT_EQ(commits[1].subject, "  <b> &lt; x");
  EXPECT_EQ(commits[0].subject, "");
  EXPECT_EQ(commits[0].author, "kim");
  EXPECT_EQ(commits[0].date, "2 minutes ago");
}

TEST(SvnRelativeDate, RoundsToTheNearestUnit) {
  const std::string epoch = "1970-01-01T00:00:00.000000Z";
  struct Case { int64_t age; const char* text; };
  for (const Case& c : {Case{0, "0 seconds ago"}, Case{1, "1 second ago"}, Case{30, "30 seconds ago"},
                        Case{89, "89 seconds ago"}, Case{100, "2 minutes ago"}, Case{7200, "2 hours ago"},
                        Case{400 * 86400, "1 year ago"}, Case{600 * 86400, "2 years ago"}}) {
    EXPECT_EQ(svn_relative_date(epoch, c.age), c.text) << c.age;
  }
  EXPECT_EQ(svn_relative_date("yesterday", 5), "yesterday");
}

}  // namespace
}  // namespace bm::vcs
