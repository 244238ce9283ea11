// Comments and tags in the item's extended attribute.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/xattr.h>

#include "fsops/fsops_meta.h"
#include "fsops_write_fixture.h"
#include "base/os_error.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Checks the record of comment and tags at two levels: as plain JSON text that is cleaned, parsed
// and dumped without a disk, and then through the extended attribute of real files and folders.
// stored() fetches the raw attribute, so a test can compare the bytes on disk with what
// read_file_meta makes of them. The round trip first probes the file system, because without user
// attributes its writes would fail whatever the code does.
std::string stored(const std::string& path) {
  char buffer[4096];
  ssize_t n = ::getxattr(path.c_str(), kMetaAttribute, buffer, sizeof buffer);
  return n < 0 ? "<none>" : std::string(buffer, static_cast<size_t>(n));
}

bool supports_user_attributes(const std::string& path) {
  if (::setxattr(path.c_str(), "user.bm-probe", "1", 1, 0) != 0) return false;
  ::removexattr(path.c_str(), "user.bm-probe");
  return true;
}

TEST(FileMetaRecord, WritingTrimsAndDropsRepeats) {
  struct Case {
    const char* what;
    std::string comment;
    std::vector<std::string> tags;
    std::string json;
  } cases[] = {
      {"trim and de-duplicate", "  note  ", {" a", "a", "", "b ", "A"},
       R"({"comment":"note","tags":["a","b","A"]})"},
      {"only a tag", "", {"x"}, R"({"comment":"","tags":["x"]})"},
      {"unicode blanks", "\xE3\x80\x80z\xC2\xA0", {"\t"}, R"({"comment":"z","tags":[]})"},
  };
  for (const auto& c : cases) {
    // In the first row the blank tag and the second "a" go after trimming, while "A" stays because
    // case counts; the order of first appearance is kept. U+3000 and U+00A0 are trimmed like ASCII
    // blanks.
    EXPECT_EQ(file_meta_json(clean_file_meta(c.comment, c.tags)).dump(), c.json) << c.what;
  }
}

TEST(FileMetaRecord, ReadingTakesOnlyTheExactRecord) {
  struct Case {
    const char* stored;
    std::string json;
  } cases[] = {
      {R"({"tags":["x"],"other":{"a":1,"a":2}})", R"({"comment":"","tags":["x"]})"},
      {R"({"comment":"a","comment":"b"})", R"({"comment":"","tags":[]})"},
      {"plain text", R"({"comment":"","tags":[]})"},
      {R"({"comment":"a"} x)", R"({"comment":"","tags":[]})"},
      {R"({"comment":1})", R"({"comment":"","tags":[]})"},
      {R"({"tags":["a",2]})", R"({"comment":"","tags":[]})"},
      {R"( {"comment":" kept ","tags":[" t "]} )", R"({"comment":" kept ","tags":[" t "]})"},
  };
  // Reading is all or nothing: the number in ["a",2] costs the valid "a" as well. A repeated key
  // spoils the record at the top level but not inside an unrelated value, and blanks are kept,
  // since trimming belongs to writing.
  for (const auto& c : cases) EXPECT_EQ(file_meta_json(parse_file_meta(c.stored)).dump(), c.json) << c.stored;
}

TEST(FileMetaStore, LivesInTheAttributeAndGoesWhenEmpty) {
  TempTree tree;
  std::string file = tree.write("a.txt", "content");
  if (!supports_user_attributes(file)) GTEST_SKIP() << "no user attributes on this file system";
  ASSERT_TRUE(write_file_meta(file, "  note  ", {" a", "a", "", "b ", "A"}));
  EXPECT_EQ(stored(file), R"({"comment":"note","tags":["a","b","A"]})");
  EXPECT_EQ(file_meta_json(read_file_meta(file).value()).dump(),
            R"({"comment":"note","tags":["a","b","A"]})");
  EXPECT_EQ(tree.read("a.txt"), "content");

  // It moves with the file.
  ASSERT_EQ(::rename(file.c_str(), tree.path("b.txt").c_str()), 0);
  EXPECT_EQ(read_file_meta(tree.path("b.txt")).value().comment, "note");

  // Three blanks trim to nothing and there are no tags, so the attribute is removed instead of
  // holding an empty record.
  ASSERT_TRUE(write_file_meta(tree.path("b.txt"), "   ", {}));
  EXPECT_EQ(stored(tree.path("b.txt")), "<none>");
  EXPECT_TRUE(write_file_meta(tree.path("b.txt"), "", {}));  // nothing to remove: fine
  EXPECT_EQ(file_meta_json(read_file_meta(tree.path("b.txt")).value()).dump(),
            R"({"comment":"","tags":[]})");

  // Folders carry them too.
  ASSERT_TRUE(write_file_meta(tree.mkdir("dir"), "", {"x"}));
  EXPECT_EQ(read_file_meta(tree.path("dir")).value().tags, std::vector<std::string>{"x"});
}

TEST(FileMetaStore, MissingItemsAndRefusedWrites) {
  TempTree tree;
  // A missing item reads as success, but storing a comment on it fails with ENOENT.
  EXPECT_TRUE(read_file_meta(tree.path("missing")).ok());
  EXPECT_EQ(write_file_meta(tree.path("missing"), "c", {}).message(),
            "메타를 저장할 수 없습니다: " + os_error_text(ENOENT));
  EXPECT_TRUE(write_file_meta(tree.path("missing"), "", {}));
  // A file system without user attributes answers with the system's text.
  std::string proc_file = "/proc/self/status";
  auto refused = write_file_meta(proc_file, "c", {});
  ASSERT_FALSE(refused);
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // system's own text open.
  EXPECT_EQ(refused.message().rfind("메타를 저장할 수 없습니다: ", 0), 0u) << refused.message();
}

}  // namespace
}  // namespace bm::fsops
