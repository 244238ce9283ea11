// Files whose names are not valid UTF-8, through the dispatcher as the page
// calls it: the listing carries each name as reversible text, and that text
// names the very file again for information, hash, contents, copy, rename
// and delete.
#include <gtest/gtest.h>

#include <set>

#include "app/dispatch_support.h"
#include "app/dispatcher.h"
#include "app/setup.h"
#include "base/path_codec.h"
#include "fsops/fsops.h"
#include "fsops/fsops_write_fixture.h"

namespace bm {
namespace {

using test::TempTree;

// "café.txt" written in Latin-1, and the shown text of its byte 0xE9.
const std::string kLatin1 = "caf\xE9.txt";
const std::string kLatin1Text = "caf\xF4\x8F\xBF\xA9.txt";
// A well-formed UTF-8 name whose one character is the escape of 0xE9 itself.
const std::string kLookalike = "\xF4\x8F\xBF\xA9.txt";

class ReversibleNames : public ::testing::Test {
 protected:
  ReversibleNames() {
    setup_app(app_);
    register_fsops(dispatcher_);
  }

  Reply call(const std::string& name, bm::Json args) { return test::call(dispatcher_, app_, name, std::move(args)); }

  bm::Json listing(const std::string& dir) {
    Reply r = call("list_dir", {{"path", dir}});
    EXPECT_FALSE(r.is_error()) << r.error;
    return bm::Json::parse(r.json_dump());
  }

  // The wire path of the entry named `shown` in a listing of `dir`.
  std::string listed_path(const std::string& dir, const std::string& shown) {
    for (const auto& e : listing(dir)) {
      if (e["name"] == shown) return e["path"].get<std::string>();
    }
    ADD_FAILURE() << "not listed: " << shown;
    return {};
  }

  TempTree tree_;
  test::FakeApp app_;
  Dispatcher dispatcher_;
};

TEST_F(ReversibleNames, ListingGivesEachNameItsOwnText) {
  tree_.write("d/" + kLatin1, "abc");
  tree_.write("d/" + kLookalike, "xyz");
  bm::Json list = listing(tree_.path("d"));
  ASSERT_EQ(list.size(), 2u);
  std::set<std::string> names;
  for (const auto& e : list) names.insert(e["name"].get<std::string>());
  // The lookalike is carried byte by byte, so the two never meet.
  EXPECT_EQ(names, (std::set<std::string>{kLatin1Text, encode_path(kLookalike)}));
  EXPECT_EQ(listed_path(tree_.path("d"), kLatin1Text), tree_.path("d/") + kLatin1Text);

  Reply recursive = call("list_dir_recursive", {{"path", tree_.root()}});
  ASSERT_FALSE(recursive.is_error()) << recursive.error;
  std::set<std::string> relative;
  for (const auto& e : bm::Json::parse(recursive.json_dump())) relative.insert(e["name"].get<std::string>());
  EXPECT_TRUE(relative.count("d/" + kLatin1Text)) << recursive.json_dump();

  Reply breakdown = call("dir_breakdown", {{"path", tree_.path("d")}});
  ASSERT_FALSE(breakdown.is_error()) << breakdown.error;
  EXPECT_EQ(breakdown.value["largest"].size(), 2u);
  for (const auto& item : breakdown.value["largest"]) EXPECT_TRUE(names.count(item["name"].get<std::string>()));
}

TEST_F(ReversibleNames, TheListedTextReachesTheFileAgain) {
  tree_.write("d/" + kLatin1, "abc");
  tree_.write("d/" + kLookalike, "xyz");
  tree_.mkdir("other");
  const std::string path = listed_path(tree_.path("d"), kLatin1Text);
  const std::string lookalike = listed_path(tree_.path("d"), encode_path(kLookalike));

  Reply info = call("file_info", {{"path", path}});
  ASSERT_FALSE(info.is_error()) << info.error;
  EXPECT_EQ(info.value["name"], kLatin1Text);
  EXPECT_EQ(info.value["path"], path);
  EXPECT_EQ(info.value["size"], 3);

  EXPECT_EQ(call("hash_file", {{"path", path}}).value,
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(call("hash_file", {{"path", lookalike}}).value,
            "3608bca1e44ea6c4d268eb6db02260269892c0b42b86bbf1e77a6fa16c3c9282");
  Reply text = call("read_text_preview", {{"path", path}, {"maxBytes", 100}});
  ASSERT_FALSE(text.is_error()) << text.error;
  EXPECT_NE(text.value.dump().find("abc"), std::string::npos) << text.value.dump();

  Reply copied = call("copy_items", {{"jobId", "names-1"}, {"sources", {path}}, {"destDir", tree_.path("other")},
                                     {"onConflict", "skip"}});
  ASSERT_FALSE(copied.is_error()) << copied.error;
  EXPECT_EQ(tree_.read("other/" + kLatin1), "abc");  // the same bytes on disk
  EXPECT_EQ(copied.value["undo"][0]["src"], path);
  EXPECT_EQ(copied.value["undo"][0]["dst"], tree_.path("other/") + kLatin1Text);
  EXPECT_EQ(app_.events_named("fileop-progress").back()["current"], kLatin1Text);

  // The new name keeps the Latin-1 byte: it is sent as its text as well.
  Reply renamed = call("rename_item", {{"path", path}, {"newName", "old " + kLatin1Text}, {"overwrite", false}});
  ASSERT_FALSE(renamed.is_error()) << renamed.error;
  EXPECT_EQ(renamed.value, tree_.path("d/old ") + kLatin1Text);
  EXPECT_TRUE(tree_.exists("d/old " + kLatin1));
  EXPECT_FALSE(tree_.exists("d/" + kLatin1));
  EXPECT_EQ(tree_.read("d/" + kLookalike), "xyz");  // its lookalike untouched

  Reply deleted = call("delete_items", {{"paths", {renamed.value, tree_.path("other/") + kLatin1Text}},
                                        {"permanent", true}});
  ASSERT_FALSE(deleted.is_error()) << deleted.error;
  EXPECT_FALSE(tree_.exists("d/old " + kLatin1));
  EXPECT_FALSE(tree_.exists("other/" + kLatin1));
  EXPECT_TRUE(tree_.exists("d/" + kLookalike));
}

TEST_F(ReversibleNames, MoveAndTrashTakeTheTextToo) {
  tree_.write("d/" + kLatin1, "abc");
  tree_.mkdir("other");
  const std::string path = listed_path(tree_.path("d"), kLatin1Text);
  Reply moved = call("move_items", {{"jobId", "names-2"}, {"sources", {path}}, {"destDir", tree_.path("other")},
                                    {"onConflict", "skip"}});
  ASSERT_FALSE(moved.is_error()) << moved.error;
  EXPECT_EQ(tree_.read("other/" + kLatin1), "abc");
  EXPECT_FALSE(tree_.exists("d/" + kLatin1));

  Reply trashed = call("delete_items", {{"paths", {tree_.path("other/") + kLatin1Text}}, {"permanent", false}});
  ASSERT_FALSE(trashed.is_error()) << trashed.error;
  EXPECT_FALSE(tree_.exists("other/" + kLatin1));
}

}  // namespace
}  // namespace bm
