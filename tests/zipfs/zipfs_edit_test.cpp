// Edits of existing archives: the rewrite and its states on disk, adding,
// new entries, deleting and renaming, and encrypted entries that survive a
// rewrite readable by unzip and 7z.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "zipfs/zipfs.h"
#include "zipfs/zipfs_edit.h"
#include "zipfs_fixture.h"

namespace bm::zipfs {
namespace {

using test::paths_of;
using test::read_file;
using test::write_file;

// One string for each kind of result: a count, the files of a report, or ok, and the message on
// failure. Tests can then compare success and refusal in the same way.
std::string outcome(const Result<uint64_t>& r) { return r ? std::to_string(r.value()) : r.message(); }
std::string outcome(const Result<ZipReport>& r) { return r ? std::to_string(r.value().files) : r.message(); }
std::string outcome(const Status& s) { return s ? "ok" : s.message(); }

// Runs a program with its arguments, output discarded; its exit status.
int run_quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class ZipEdit : public test::ZipTest {
 protected:
  // Collects each path under the scratch folder with .vq in it, which covers both the .vqtmp and
  // the .vqold file of a rewrite. Tests expect it to be empty after refused edits as well as
  // successful ones.
  std::set<std::string> leftovers() {
    std::set<std::string> out;
    for (const auto& name : test::tree_of(scratch_.path())) {
      if (name.find(".vq") != std::string::npos) out.insert(name);
    }
    return out;
  }
};

TEST_F(ZipEdit, DeleteTakesFoldersWithTheirContents) {
  std::string zip = copy_of("tree.zip");
  // The folder flag takes docs/ and the three entries below it. docs2/c.txt stays: a shared
  // beginning is not enough, the match has to end at a slash.
  EXPECT_EQ(outcome(remove(zip, {{"docs", true}})), "4");
  EXPECT_EQ(paths_of(zip), (std::vector<std::string>{"docs2/c.txt"}));
  zip = copy_of("tree.zip");
  // Without the flag only the folder's own entry goes, and its contents stay in the archive.
  EXPECT_EQ(outcome(remove(zip, {{"docs", false}})), "1");
  EXPECT_EQ(paths_of(zip), (std::vector<std::string>{"docs/a.txt", "docs/sub/", "docs/sub/b.txt", "docs2/c.txt"}));
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(ZipEdit, DeleteComparesNormalisedNamesExactly) {
  std::string zip = copy_of("names_for_edits.zip");
  // None of these match: two differ in case, and the third has a slash after a file name. Matching
  // nothing answers 0 and is no error.
  EXPECT_EQ(outcome(remove(zip, {{"docs/readme.TXT", false}, {"Docs/Readme.TXT", false}, {"lead/x.txt/", false}})), "0");
  EXPECT_EQ(outcome(remove(zip, {{"docs/Readme.TXT", false}, {"lead/x.txt", false}})), "2");
  EXPECT_EQ(paths_of(zip), (std::vector<std::string>{"Docs/readme2.txt", "a.txt", "B.TXT"}));
}

TEST_F(ZipEdit, RenameCarriesFoldersAndKeepsPositions) {
  std::string zip = copy_of("tree.zip");
  // Slashes around either name are dropped. The new names stand where the old ones stood, and
  // docs2 is left alone.
  EXPECT_EQ(outcome(rename(zip, {{"/docs/", "/papers/", true}})), "4");
  EXPECT_EQ(paths_of(zip), (std::vector<std::string>{"papers/", "papers/a.txt", "papers/sub/", "papers/sub/b.txt",
                                                     "docs2/c.txt"}));
  zip = copy_of("tree.zip");
  // Without the flag only the entry docs/ is renamed. It keeps its closing slash, so it is still a
  // folder, and docs/a.txt keeps its old parent.
  EXPECT_EQ(outcome(rename(zip, {{"docs", "papers", false}})), "1");
  EXPECT_EQ(paths_of(zip)[0], "papers/");
  EXPECT_EQ(paths_of(zip)[1], "docs/a.txt");
}

TEST_F(ZipEdit, RenameRefusesOnlyTheSameName) {
  std::string zip = copy_of("names_for_edits.zip");
  // The cases run in order on one archive, each starting from what the last one left. After the
  // third, b.txt is in fourth place and B.TXT in fifth. The fourth swaps them in one call, which
  // works only if collisions are judged on the names after all renames. Equal names, and names
  // that are empty once their slashes are gone, drop out and count 0.
  struct Case {
    std::vector<Rename> renames;
    std::string answer;
  } cases[] = {
      // Names differing in case are two names, as on the disk.
      {{{"a.txt", "A.TXT", false}}, "1"},
      {{{"A.TXT", "B.TXT", false}}, "같은 이름이 이미 아카이브에 있습니다: B.TXT"},
      {{{"A.TXT", "b.txt", false}}, "1"},
      {{{"b.txt", "B.TXT", false}, {"B.TXT", "b.txt", false}}, "2"},
      {{{"x", "x", false}, {"/", "y", false}}, "0"},
      {{{"missing", "other", false}}, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(rename(zip, c.renames)), c.answer);
  EXPECT_EQ(paths_of(zip), (std::vector<std::string>{"docs/Readme.TXT", "Docs/readme2.txt", "lead/x.txt", "B.TXT",
                                                     "b.txt"}));
  std::string twins = copy_of("case.zip");
  EXPECT_EQ(outcome(rename(twins, {{"other.txt", "READ.ME", false}})), "같은 이름이 이미 아카이브에 있습니다: READ.ME");
  EXPECT_EQ(outcome(rename(twins, {{"other.txt", "third.txt", false}})), "1");
  EXPECT_TRUE(leftovers().empty());
  // Renames that drop out do not even open the archive.
  EXPECT_EQ(outcome(rename(scratch_ / "missing.zip", {{"a", "a", false}})), "0");
}

TEST_F(ZipEdit, EncryptedEntriesSurviveARewrite) {
  for (const char* name : {"trad.zip", "aes128.zip", "aes256.zip"}) {
    SCOPED_TRACE(name);
    std::string zip = copy_of(name);
    // Neither this call nor new_entry is given the password, so the encrypted data has to be
    // carried over without being decrypted.
    ASSERT_EQ(outcome(rename(zip, {{"secret.txt", "\ud55c\uae00/hidden.txt", false}})), "1");
    ASSERT_EQ(outcome(new_entry(zip, "added/", true)), "ok");
    // Info-ZIP's unzip reads no AES entries.
    if (std::string(name) == "trad.zip") {
      EXPECT_EQ(run_quietly("unzip -t -P right '" + zip + "'"), 0);
    }
    EXPECT_EQ(run_quietly("7z t -pright '" + zip + "'"), 0);
    std::string out = scratch_ / "out";
    // Selects by folder, although the rename only gave a file a path below it.
    auto extracted = extract({zip, {{"\ud55c\uae00", true}}, "", out, "right"}, no_job_hooks());
    EXPECT_EQ(outcome(extracted), "1");
    // Fifty lines of 11 bytes: 50 * 11 = 550.
    EXPECT_EQ(read_file(out + "/\ud55c\uae00/hidden.txt").size(), 550u);
    // The next archive extracts to the same place, so it has to start empty.
    std::filesystem::remove_all(out);
  }
}

TEST_F(ZipEdit, AddPlacesSourcesUnderInner) {
  std::string zip = copy_of("names_for_edits.zip");
  write_file(scratch_ / "src/pics/a.jpg", "jpeg");
  write_file(scratch_ / "src/x.txt", "x");
  // The closing slash on src/pics/ does not matter: the entry is named after the last component.
  // The answer counts the two files and not the folder entry docs/pics/.
  EXPECT_EQ(outcome(add(zip, {scratch_ / "src/pics/", scratch_ / "src/x.txt"}, "docs", false)), "2");
  auto paths = paths_of(zip);
  // New entries go to the end, so the last three paths are the ones just added.
  std::vector<std::string> tail(paths.end() - 3, paths.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"docs/pics/", "docs/pics/a.jpg", "docs/x.txt"}));
  EXPECT_EQ(run_quietly("unzip -t '" + zip + "'"), 0);
}

TEST_F(ZipEdit, AddRefusesOrReplacesOnlyTheSameName) {
  std::string zip = copy_of("names_for_edits.zip");
  write_file(scratch_ / "src/B.TXT", "new b");
  write_file(scratch_ / "src/a.TXT", "another a");
  auto before = read_file(zip);
  // Without the replace flag a name already present refuses the whole call, and the archive keeps
  // its bytes.
  EXPECT_EQ(outcome(add(zip, {scratch_ / "src/B.TXT"}, "", false)), "같은 이름이 이미 아카이브에 있습니다: B.TXT");
  EXPECT_EQ(read_file(zip), before);
  // A name that differs in case is another file: it is added beside.
  EXPECT_EQ(outcome(add(zip, {scratch_ / "src/a.TXT"}, "", false)), "1");
  EXPECT_EQ(paths_of(zip), (std::vector<std::string>{"docs/Readme.TXT", "Docs/readme2.txt", "lead/x.txt", "a.txt",
                                                     "B.TXT", "a.TXT"}));
  // With the flag set, B.TXT is replaced where it stands, in fifth place, ahead of the a.TXT added
  // after it.
  EXPECT_EQ(outcome(add(zip, {scratch_ / "src/B.TXT"}, "", true)), "1");
  EXPECT_EQ(paths_of(zip), (std::vector<std::string>{"docs/Readme.TXT", "Docs/readme2.txt", "lead/x.txt", "a.txt",
                                                     "B.TXT", "a.TXT"}));
  EXPECT_EQ(run_quietly("unzip -t '" + zip + "'"), 0);
  EXPECT_TRUE(leftovers().empty());
}

// A replaced entry keeps its place and its permissions, the archive its
// comment, and every other entry its bytes.
TEST_F(ZipEdit, ReplacingKeepsOrderModeAndComment) {
  std::string zip = scratch_ / "tool.zip";
  // Python's zipfile sets modes and a comment independently of the code under test. The Unix mode
  // goes in the upper 16 bits of external_attr, and create_system 3 marks the entry as made on
  // Unix. Each entry holds its own name three times, which shows later that c.txt was not touched.
  std::string made = "import zipfile\n"
                     "z = zipfile.ZipFile('" + zip + "', 'w')\n"
                     "z.comment = b'kept comment'\n"
                     "for name, mode in (('run.sh', 0o100755), ('b.txt', 0o100600), ('c.txt', 0o100644)):\n"
                     "    i = zipfile.ZipInfo(name, (2024, 3, 15, 12, 34, 56))\n"
                     "    i.create_system = 3\n"
                     "    i.external_attr = mode << 16\n"
                     "    z.writestr(i, name.encode() * 3)\n"
                     "z.close()\n";
  write_file(scratch_ / "make.py", made);
  ASSERT_EQ(run_quietly("python3 '" + std::string(scratch_ / "make.py") + "'"), 0);
  write_file(scratch_ / "src/run.sh", "#!/bin/sh\necho new\n");
  EXPECT_EQ(outcome(add(zip, {scratch_ / "src/run.sh"}, "", true)), "1");
  write_file(scratch_ / "src/b.txt", "new b");
  // Replaces one entry by its name in the archive, the second way to overwrite besides add with
  // the replace flag.
  EXPECT_TRUE(put_file(zip, scratch_ / "src/b.txt", "b.txt"));
  std::string check = "import zipfile\n"
                      "z = zipfile.ZipFile('" + zip + "')\n"
                      "print(z.comment.decode())\n"
                      "for i in z.infolist(): print(i.filename, oct(i.external_attr >> 16), z.read(i).decode())\n";
  write_file(scratch_ / "check.py", check);
  std::string listing = scratch_ / "listing.txt";
  // Calls system directly because run_quietly would discard the output that is compared here.
  ASSERT_EQ(std::system(("python3 '" + std::string(scratch_ / "check.py") + "' > '" + listing + "'").c_str()), 0);
  // print ends each entry with a newline of its own, so run.sh, whose text already ends in one, is
  // followed by an empty line.
  EXPECT_EQ(read_file(listing),
            "kept comment\n"
            "run.sh 0o100755 #!/bin/sh\necho new\n\n"
            "b.txt 0o100600 new b\n"
            "c.txt 0o100644 c.txtc.txtc.txt\n");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(ZipEdit, AddFailuresNameTheEntry) {
  std::string zip = copy_of("tree.zip");
  auto before = read_file(zip);
  // Both the archive and the source are bad, and the answer is about the source: source names are
  // checked before the archive is opened.
  EXPECT_EQ(outcome(add(scratch_ / "absent.zip", {"/tmp/.."}, "", false)), "잘못된 경로");
  EXPECT_EQ(outcome(add(zip, {scratch_ / "nothing.txt"}, "", false)),
            "'nothing.txt' 열기 실패: No such file or directory (os error 2)");
  write_file(scratch_ / "one/same.txt", "1");
  write_file(scratch_ / "two/same.txt", "2");
  // Two sources with one name collide with each other, not with an entry of the archive, so the
  // message differs from the one for a name already present.
  EXPECT_EQ(outcome(add(zip, {scratch_ / "one/same.txt", scratch_ / "two/same.txt"}, "", false)),
            "'same.txt' 추가 실패: invalid Zip archive: Duplicate filename");
  EXPECT_EQ(read_file(zip), before);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(ZipEdit, AFolderThatLinksBackDoesNotLoop) {
  std::string zip = copy_of("tree.zip");
  write_file(scratch_ / "loop/file.txt", "f");
  std::filesystem::create_directory_symlink(scratch_ / "loop", scratch_ / "loop/again");
  // The link again points to the folder that holds it. Following it would pack file.txt over and
  // over; the count of 1 shows that it was packed once.
  EXPECT_EQ(outcome(add(zip, {scratch_ / "loop"}, "", false)), "1");
}

TEST_F(ZipEdit, NewEntryNamesAndCollisions) {
  std::string zip = copy_of("names_for_edits.zip");
  // Backslashes become slashes and the outer ones are dropped, so the entry is stored as
  // docs/new.txt.
  EXPECT_EQ(outcome(new_entry(zip, "\\docs\\new.txt\\", false)), "ok");
  EXPECT_EQ(outcome(new_entry(zip, "/", false)), "이름이 비어 있습니다");
  // The archive has no entry for the folder Docs itself. Docs/readme2.txt is enough to make the
  // name taken, while DOCS is free because case counts.
  EXPECT_EQ(outcome(new_entry(zip, "Docs", true)), "같은 이름이 이미 아카이브에 있습니다: Docs");
  EXPECT_EQ(outcome(new_entry(zip, "DOCS", true)), "ok");
  EXPECT_EQ(outcome(new_entry(zip, "a.txt/inner.txt", false)), "ok");
  EXPECT_EQ(outcome(new_entry(zip, "fresh", true)), "ok");
  auto listing = list_archive(zip).value();
  // Five entries to begin with and four accepted ones, so the new ones start at index 5.
  ASSERT_EQ(listing.size(), 9u);
  EXPECT_EQ(listing[5].path, "docs/new.txt");
  // A new file gets the current time, here anything after November 2023. A new folder gets
  // 1980-01-01, as the last check shows.
  EXPECT_GT(listing[5].modified, 1700000000000);
  EXPECT_EQ(listing[6].path, "DOCS");
  EXPECT_EQ(listing[8].path, "fresh");
  EXPECT_TRUE(listing[8].is_dir);
  EXPECT_EQ(listing[8].modified, 315532800000);
}

TEST_F(ZipEdit, RewriteStatesOnDisk) {
  std::string zip = copy_of("tree.zip");
  // Plain files left under either name do not block an edit, and both are gone once it succeeds.
  write_file(zip + ".vqtmp", "left over from an interrupted edit");
  write_file(zip + ".vqold", "an old backup");
  EXPECT_EQ(outcome(new_entry(zip, "n.txt", false)), "ok");
  EXPECT_TRUE(leftovers().empty());

  // A folder with something in it cannot be replaced by a file, so the swap fails. The archive
  // must then keep its bytes and the temporary file must go. leftovers() is no use here, as it
  // would report this folder.
  std::filesystem::create_directories(zip + ".vqold/inside");
  auto before = read_file(zip);
  EXPECT_EQ(outcome(new_entry(zip, "m.txt", false)), "원본 교체 실패: Is a directory (os error 21)");
  EXPECT_EQ(read_file(zip), before);
  EXPECT_FALSE(std::filesystem::exists(zip + ".vqtmp"));
}

TEST_F(ZipEdit, RewriteKeepsModeAndWritesThroughALink) {
  std::string zip = copy_of("tree.zip");
  ::chmod(zip.c_str(), 0640);
  std::string link = scratch_ / "link.zip";
  std::filesystem::create_symlink(zip, link);
  // The edit goes through the link: the link must stay a link, and the file it points to must lose
  // the entry and keep its mode 0640.
  EXPECT_EQ(outcome(remove(link, {{"docs2", true}})), "1");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  struct stat st {};
  ASSERT_EQ(::stat(zip.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(paths_of(zip).size(), 4u);
}

TEST_F(ZipEdit, DamagedArchivesAreLeftAlone) {
  std::string damaged = copy_of("damaged_local.zip");
  auto before = read_file(damaged);
  // Removing one.txt means carrying the other entries over, and two.txt has a local header that
  // cannot be read. The edit fails and leaves the file as it was.
  EXPECT_EQ(outcome(remove(damaged, {{"one.txt", false}})), "invalid Zip archive: Invalid local file header");
  EXPECT_EQ(read_file(damaged), before);
  // An empty list still opens the archive and reports what is wrong with it, unlike a rename with
  // nothing left to do.
  EXPECT_EQ(outcome(remove(copy_of("notzip.zip"), {})),
            "ZIP이 아니거나 손상되었습니다: invalid Zip archive: Could not find central directory end");
  EXPECT_EQ(outcome(remove(scratch_ / "none.zip", {})), "아카이브 열기 실패: No such file or directory (os error 2)");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(ZipEdit, NewFileOptions) {
  // 4294967295 is the largest 32-bit value, which ZIP reserves to mean that the size is in the
  // zip64 field. One byte less still fits the classic field.
  EXPECT_TRUE(file_options("/nonexistent", 4294967295u).large_file);
  EXPECT_FALSE(file_options("/nonexistent", 4294967294u).large_file);
  // A path that cannot be read gives no time, so the date falls back to 1980-01-01: year 0, month
  // 1 shifted left by 5, plus day 1, is 0x0021.
  EXPECT_EQ(file_options("/nonexistent", 0).time.date, 0x0021);
  // A closing slash or dot is passed over. A path that is only the root or ends in two dots has no
  // name to store, which is what the bad-path answers above rest on.
  EXPECT_EQ(final_component("a/b/."), "b");
  EXPECT_EQ(final_component("/tmp/pics/"), "pics");
  EXPECT_EQ(final_component("/"), std::nullopt);
  EXPECT_EQ(final_component("x/.."), std::nullopt);
}

}  // namespace
}  // namespace bm::zipfs
