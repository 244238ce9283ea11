// Folder listings over real temporary trees.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/os_error.h"
#include "fsops/fsops_list.h"
#include "fsops_read_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Checks flat listings from list_dir and list_folder and recursive ones from list_dir_recursive
// against trees built on disk. Enumeration order belongs to the file system, so tests look entries
// up by name, sort them, or derive the expected order from a listing made on the spot. A separate
// reader that takes one name at a time serves as the reference for the faster path behind the
// command's answer. Failures are compared as whole messages, with the system's error text at the
// end.
std::map<std::string, FileEntry> by_name(const std::vector<FileEntry>& entries) {
  std::map<std::string, FileEntry> out;
  for (const auto& e : entries) out[e.name] = e;
  return out;
}

TEST(FsopsListDir, EmptyFolderListsNothing) {
  TempTree t;
  auto r = list_dir(t.root());
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(entries_json_text(r.value()), "[]");
}

TEST(FsopsListDir, EachEntryDescribedByItsOwnMetadata) {
  TempTree t;
  t.write("archive.tar.gz", "12345");
  t.write(".bashrc", "x");
  t.write("notes.", "");
  t.write(".config.json", "{}");
  t.write("ro", "", 0444);
  t.write("rw", "", 0644);
  // Mode 0244 lets the owner write but not read. The table expects readonly to be false here and
  // true for 0444, so the write permission decides and the read permission plays no part.
  t.write("owner-cannot-write", "", 0244);
  t.write("old", "");
  t.set_mtime("old", -86400 * 400, 5);
  t.write("recent", "");
  // 123'999'999 nanoseconds are cut to 123 ms, not rounded to 124.
  t.set_mtime("recent", 1700000000, 123'999'999);
  t.mkdir("photos.2024");
  t.link(t.path("photos.2024"), "to-folder.lnk");
  t.link(t.path("missing"), "dangling.txt");
  t.write("bad\xFF.bin", "abc");

  struct Want {
    const char* name;
    bool is_dir;
    const char* ext;
    bool readonly;
  } want[] = {
      {"archive.tar.gz", false, "gz", false},
      {".bashrc", false, "", false},
      {"notes.", false, "", false},
      {".config.json", false, "json", false},
      {"ro", false, "", true},
      {"rw", false, "", false},
      {"owner-cannot-write", false, "", false},
      {"photos.2024", true, "", false},
      {"to-folder.lnk", false, "lnk", false},  // a link is never a folder
      {"dangling.txt", false, "txt", false},
      {"bad\xF4\x8F\xBF\xBF.bin", false, "bin", false},  // byte 0xFF carried reversibly
  };
  auto r = list_dir(t.root());
  ASSERT_TRUE(r.ok()) << r.message();
  auto got = by_name(r.value());
  // The two extra entries are old and recent, which are missing from the table and checked only by
  // their times at the end.
  EXPECT_EQ(got.size(), std::size(want) + 2);
  for (auto& w : want) {
    SCOPED_TRACE(w.name);
    // Has to come before the lookup below, because operator[] on a map would insert a blank entry
    // for a missing name.
    ASSERT_TRUE(got.count(w.name));
    const FileEntry& e = got[w.name];
    EXPECT_EQ(e.path, t.root() + "/" + w.name);
    EXPECT_EQ(e.is_dir, w.is_dir);
    EXPECT_EQ(e.ext, w.ext);
    EXPECT_EQ(e.readonly, w.readonly);
    EXPECT_EQ(e.hidden, w.name[0] == '.');  // this platform's hidden marker
    EXPECT_EQ(e.cloud, nullptr);
    EXPECT_EQ(e.link, nullptr);
  }
  EXPECT_EQ(got["archive.tar.gz"].size, 5u);
  // Folders report size 0 instead of the size the file system gives the directory itself.
  EXPECT_EQ(got["photos.2024"].size, 0u);
  EXPECT_EQ(got["to-folder.lnk"].size, t.path("photos.2024").size());  // the link's own size
  EXPECT_EQ(got["old"].modified, 0);
  EXPECT_EQ(got["recent"].modified, 1700000000123);
}

TEST(FsopsListDir, TrailingSlashIsNotDoubled) {
  TempTree t;
  t.write("a", "");
  auto r = list_dir(t.root() + "/");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.value().size(), 1u);
  EXPECT_EQ(r.value()[0].path, t.root() + "/a");
}

TEST(FsopsListDir, FoldersThatCannotBeOpenedFailWithTheSystemText) {
  TempTree t;
  t.write("plain", "");
  // Opening a pipe for reading can block until a writer appears, so listing one must fail as not a
  // folder without waiting.
  ASSERT_EQ(::mkfifo(t.path("pipe").c_str(), 0644), 0);
  struct Case {
    std::string path;
    int err;
  } cases[] = {
      {t.path("missing"), ENOENT},
      {"", ENOENT},
      {t.path("plain"), ENOTDIR},
      {t.path("pipe"), ENOTDIR},  // answered at once, never waiting for a writer
      {t.root() + std::string("\0x", 2), EINVAL},  // refused before any system call
  };
  for (auto& c : cases) {
    auto r = list_dir(c.path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message(), "폴더를 열 수 없습니다: " + os_error_text(c.err)) << c.path;
  }
}

TEST(FsopsListDir, UnreadableFolderFailsForAnOrdinaryUser) {
  TempTree t;
  // Mode 0700 closes the folder to everyone but its owner. Root would still get in, so the listing
  // runs as nobody.
  folder_with_mode(t, "closed", 0700);
  EXPECT_TRUE(bm::test::run_as_nobody(
      [&] { return list_dir(t.path("closed")).message() == "폴더를 열 수 없습니다: " + os_error_text(EACCES); }));
}

// The records of a folder read the plain way: one name at a time from the
// system's own enumeration, one metadata read each.
std::vector<FileEntry> read_one_by_one(const std::string& folder) {
  std::vector<FileEntry> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (dirent* d = ::readdir(dir)) {
    // A view into the buffer readdir returned, good only until the next call on this stream, so
    // the entry is built within the same pass.
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    struct statx st;
    // AT_SYMLINK_NOFOLLOW describes a link itself, not its target. An entry whose metadata cannot
    // be read is left out rather than ending the listing.
    if (::statx(::dirfd(dir), d->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) != 0) continue;
    out.push_back(entry_from_stat(name, join_path(folder, name), name, st));
  }
  ::closedir(dir);
  return out;
}

// The command's answer is written from names and numbers without records;
// both its texts must be those of the records read the plain way.
TEST(FsopsListDir, CommandTextsAreThoseOfTheRecordsReadOneByOne) {
  TempTree t;
  const std::string awkward = "awk\xFEward \"dir\"";  // the folder's own name needs escapes too
  t.mkdir(awkward);
  // Fills a folder with names that strain the writers: characters that need JSON escapes, bytes
  // that are not valid UTF-8, names starting or ending in a dot, links, and folders next to files
  // of the same stem. It runs for a small and a large folder, so both sizes meet the same cases.
  auto fill = [&](const std::string& rel) {
    t.write(rel + "/plain.txt", "12345");
    t.write(rel + "/.hidden", "");
    t.write(rel + "/.config.json", "{}");
    t.write(rel + "/trail.", "");
    t.write(rel + "/quote\"back\\slash", "");
    t.write(rel + "/ctrl\x01\n\ttab", "");
    t.write(rel + "/한글 이름.문서", "가");
    t.write(rel + "/bad\xFF.bin", "abc");
    t.write(rel + "/lone\xC3", "");
    t.write(rel + "/ext.bad\xE0", "");
    t.write(rel + "/escape\xF4\x8F\xBE\x80.txt", "");  // reads back as an escape: carried byte by byte
    t.write(rel + "/emoji \xF0\x9F\x98\x80.png", "");
    t.write(rel + "/readonly.txt", "r", 0444);
    t.mkdir(rel + "/folder.d");
    // Folders among files with extensions: a folder's record never takes one from the record before.
    for (const char* name : {"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}) {
      t.mkdir(rel + name);
      t.write(rel + name + ".txt", "");
    }
    t.link(t.path(rel + "/folder.d"), rel + "/to-folder.lnk");
    t.link(t.path(rel + "/missing"), rel + "/dangling");
    t.set_mtime(rel + "/plain.txt", 1700000000, 123'999'999);
    t.set_mtime(rel + "/trail.", -86400, 0);
  };
  t.mkdir("empty");
  fill(awkward);
  t.mkdir("large");
  fill("large");
  empty_files(t, "large", 9000);  // several batches, read and written on several threads

  // The awkward folder is listed with and without a trailing slash, since joined paths must not
  // double it.
  for (const std::string& folder : {t.path("empty"), t.path(awkward), t.path(awkward) + "/", t.path("large")}) {
    SCOPED_TRACE(folder);
    // The reference keeps the order readdir gives, and the texts are compared unsorted.
    // list_folder must therefore return the same order even when batches are handled on several
    // threads, and the folder must not change between the two reads.
    std::vector<FileEntry> want = read_one_by_one(folder);
    auto listing = list_folder(folder);
    ASSERT_TRUE(listing.ok()) << listing.message();
    // The listing is moved into the reply, so list_dir below reads the folder again.
    Reply reply = listing_reply(std::move(listing).value());
    ASSERT_TRUE(reply.records);
    EXPECT_EQ(reply.records->json_text(), entries_json_text(want));
    EXPECT_EQ(reply.records->packed_text(), entries_packed_text(want));
    auto entries = list_dir(folder);
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries_json_text(entries.value()), entries_json_text(want));
  }
}

TEST(FsopsListDir, CommandFailsAsTheListingDoes) {
  TempTree t;
  auto listing = list_folder(t.path("missing"));
  ASSERT_FALSE(listing.ok());
  EXPECT_EQ(listing.message(), list_dir(t.path("missing")).message());
}

std::vector<std::string> names_of(const std::vector<FileEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

TEST(FsopsListDirRecursive, FilesOfTheTopFirstThenSubfoldersLastFoundFirst) {
  TempTree t;
  t.write("a.txt", "");
  t.mkdir("x");
  t.write("x/1.txt", "");
  t.mkdir("y");
  t.write("y/2.txt", "");
  t.mkdir("y/deeper");
  t.write("y/deeper/3.txt", "");
  // The expected order follows however this file system enumerates.
  auto top = list_dir(t.root());
  ASSERT_TRUE(top.ok());
  std::vector<std::string> want = {"a.txt"};
  // Subfolders are expected in reverse of the order they were found. If the system gives x before
  // y, the result is a.txt, y/2.txt, y/deeper/3.txt, x/1.txt: everything below y comes before x is
  // entered.
  for (auto it = top.value().rbegin(); it != top.value().rend(); ++it) {
    if (it->name == "x") want.push_back("x/1.txt");
    if (it->name == "y") {
      want.push_back("y/2.txt");
      want.push_back("y/deeper/3.txt");
    }
  }
  for (const std::string& start : {t.root(), t.root() + "/"}) {
    auto r = list_dir_recursive(start);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(names_of(r.value()), want) << start;
    for (const auto& e : r.value()) {
      EXPECT_FALSE(e.is_dir);
      // In a recursive listing the name is the path relative to the start, so joining it to the
      // root gives the full path, with no doubled slash when the start already ended in one.
      EXPECT_EQ(e.path, t.root() + "/" + e.name);
    }
  }
  auto r = list_dir_recursive(t.root());
  EXPECT_EQ(r.value()[0].ext, "txt");
}

// A file is hidden if any part of its relative name starts with a dot: .git/config is hidden
// because of its folder, src/.keep because of itself.
TEST(FsopsListDirRecursive, FilesBelowADotFolderAreHiddenToo) {
  TempTree t;
  t.write("shown.txt", "");
  t.write(".dot.txt", "");
  t.mkdir(".git");
  t.write(".git/config", "");
  t.mkdir("src");
  t.write("src/.keep", "");
  t.write("src/main.c", "");
  auto r = list_dir_recursive(t.root());
  ASSERT_TRUE(r.ok()) << r.message();
  std::map<std::string, bool> hidden;
  for (const auto& e : r.value()) hidden[e.name] = e.hidden;
  // Comparing whole maps also catches entries that are missing or unexpected.
  EXPECT_EQ(hidden, (std::map<std::string, bool>{{"shown.txt", false}, {".dot.txt", true}, {".git/config", true},
                                                  {"src/.keep", true}, {"src/main.c", false}}));
}

TEST(FsopsListDirRecursive, AnyLimitAnswersThePrefixOfTheWholeListing) {
  TempTree t;
  for (int d = 0; d < 6; ++d) {
    std::string dir = "d" + std::to_string(d);
    t.mkdir(dir);
    t.write("top" + std::to_string(d), "");
    t.mkdir(dir + "/inner");
    for (int f = 0; f < 3; ++f) {
      t.write(dir + "/f" + std::to_string(f), "");
      t.write(dir + "/inner/g" + std::to_string(f), "");
    }
  }
  auto whole = list_dir_recursive(t.root());
  ASSERT_TRUE(whole.ok());
  std::vector<std::string> all = names_of(whole.value());
  // 6 files at the top plus 3 + 3 in each of the 6 folders and their inner folders make 42. The
  // folders themselves are not listed.
  ASSERT_EQ(all.size(), 42u);
  // Runs from 0, which must give an empty list, to one past the total, where the limit no longer
  // cuts anything.
  for (size_t limit = 0; limit <= all.size() + 1; ++limit) {
    auto cut = list_dir_recursive(t.root(), limit);
    // The min keeps the end iterator within the list when the limit exceeds its size.
    std::vector<std::string> want(all.begin(), all.begin() + std::min(limit, all.size()));
    EXPECT_EQ(names_of(cut.value()), want) << "limit " << limit;
  }
}

TEST(FsopsListDirRecursive, LinksAreListedNeverDescended) {
  TempTree t;
  t.mkdir("real");
  t.write("real/f.txt", "abc");
  t.link(t.root(), "real/loop");  // a cycle if it were followed
  t.link(t.path("real"), "start-link");
  auto r = list_dir_recursive(t.root());
  ASSERT_TRUE(r.ok());
  std::vector<std::string> got = names_of(r.value());
  // Enumeration order is not fixed, so the names are sorted before comparing.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"real/f.txt", "real/loop", "start-link"}));
  // A starting path that is a link to a folder is walked through the link.
  auto through = list_dir_recursive(t.path("start-link"));
  ASSERT_TRUE(through.ok());
  // Names are relative to the starting link, so real/ does not appear in them.
  got = names_of(through.value());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"f.txt", "loop"}));
}

TEST(FsopsListDirRecursive, OnlyEmptySubfoldersGiveAnEmptyList) {
  TempTree t;
  t.mkdir("a");
  t.mkdir("a/b");
  t.mkdir("c");
  auto r = list_dir_recursive(t.root());
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.value().empty());
  // A start that cannot be opened is an error, unlike a tree that holds no files, which succeeds
  // with an empty list.
  EXPECT_EQ(list_dir_recursive(t.path("nope")).message(),
            "폴더를 열 수 없습니다: " + os_error_text(ENOENT));
}

TEST(FsopsListDirRecursive, UnreadableSubfolderIsSkippedForAnOrdinaryUser) {
  TempTree t;
  t.mkdir("open");
  t.write("open/seen.txt", "");
  // Unlike a closed starting folder, which fails the call, a closed subfolder only drops out and
  // the rest is still listed.
  folder_with_mode(t, "closed", 0700);
  t.write("closed/hidden.txt", "");
  EXPECT_TRUE(bm::test::run_as_nobody([&] {
    auto r = list_dir_recursive(t.root());
    return r.ok() && r.value().size() == 1 && r.value()[0].name == "open/seen.txt";
  }));
}

TEST(FsopsListDirRecursive, StopsQuietlyAtTheEntryLimit) {
  TempTree t;
  t.mkdir("many");
  // One file more than the limit, so the cut falls inside a single folder and leaves out exactly
  // one file.
  empty_files(t, "many", recursive_listing_limit + 1);
  auto r = list_dir_recursive(t.root());
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.value().size(), recursive_listing_limit);
  std::set<std::string> distinct;
  for (const auto& e : r.value()) distinct.insert(e.name);
  // The size check alone would miss a file listed twice in place of another. The set of names
  // rules that out.
  EXPECT_EQ(distinct.size(), recursive_listing_limit);
  // The same large folder listed flat: every entry, once (read on several threads).
  auto flat = list_dir(t.path("many"));
  ASSERT_TRUE(flat.ok());
  // The limit applies to recursive listings only, so the flat one returns the extra file too.
  EXPECT_EQ(flat.value().size(), recursive_listing_limit + 1);
  distinct.clear();
  for (const auto& e : flat.value()) distinct.insert(e.name);
  EXPECT_EQ(distinct.size(), recursive_listing_limit + 1);
}

}  // namespace
}  // namespace bm::fsops
