// Folders listed in parts: the parts together are the whole listing, in its
// order, and a listing ends, is cancelled and is refused as the page needs.
#include <gtest/gtest.h>

#include <string>

#include "base/jobs.h"
#include "base/result.h"
#include "fsops/fsops_list.h"
#include "fsops/fsops_list_stream.h"
#include "fsops_read_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::TempTree;

// Long names fill a batch of the folder reader with a few hundred entries,
// so that a few thousand make several parts.
void fill(const TempTree& t, int files) {
  const std::string pad(90, 'x');
  for (int i = 0; i < files; ++i) t.write("entry-" + std::to_string(i) + "-" + pad + ".txt", "");
  t.mkdir("a folder");
  t.link(t.path("a folder"), "link to folder");
  t.write("bad\xFF.bin", "abc");
}

struct Part {
  bm::Json value;
  std::string error;
  std::string code;
};

Part part_of(const Reply& r) {
  if (r.is_error()) return {nullptr, r.error, r.code};
  return {bm::Json::parse(r.json_dump()), "", ""};
}

// Every part of `path` in order, the entries of each appended to `entries`.
std::vector<Part> read_all_parts(ListingStreams& streams, const std::string& path, bm::Json& entries) {
  std::vector<Part> parts{part_of(streams.start(nullptr, "list-1", path))};
  while (parts.back().error.empty() && parts.back().value["more"].get<bool>()) {
    parts.push_back(part_of(streams.more("list-1")));
  }
  for (const auto& p : parts) {
    if (!p.error.empty()) break;
    for (const auto& e : p.value["entries"]) entries.push_back(e);
  }
  return parts;
}

TEST(FsopsListStream, PartsMakeTheWholeListingInItsOrder) {
  TempTree t;
  fill(t, 3000);
  ListingStreams streams({.first = 1, .largest = 600});
  bm::Json entries = bm::Json::array();
  auto parts = read_all_parts(streams, t.root(), entries);
  ASSERT_TRUE(parts.back().error.empty()) << parts.back().error;
  EXPECT_GE(parts.size(), 4u);
  auto whole = list_dir(t.root());
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(entries.dump(), entries_json_text(whole.value()));
  EXPECT_EQ(streams.open_count(), 0u);
  // The listing is closed once its last part went out.
  EXPECT_EQ(part_of(streams.more("list-1")).error, "폴더 목록을 이어 읽을 수 없습니다: 목록이 이미 닫혔습니다");
}

TEST(FsopsListStream, SmallFolderIsOnePartAndEmptyFolderAnEmptyOne) {
  TempTree t;
  ListingStreams streams;
  Part empty = part_of(streams.start(nullptr, "e", t.root()));
  EXPECT_EQ(empty.value.dump(), R"({"entries":[],"more":false})");
  t.write("one.txt", "1");
  t.mkdir("sub");
  bm::Json entries = bm::Json::array();
  auto parts = read_all_parts(streams, t.root() + "/", entries);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(entries.dump(), entries_json_text(list_dir(t.root() + "/").value()));
  EXPECT_EQ(streams.open_count(), 0u);
}

TEST(FsopsListStream, PackedPartCarriesWhetherMoreFollows) {
  TempTree t;
  fill(t, 1500);
  ListingStreams streams({.first = 1, .largest = 1});
  Reply first = streams.start(nullptr, "p", t.root());
  ASSERT_TRUE(first.records);
  std::string packed = first.records->packed_text();
  EXPECT_EQ(packed.substr(0, 5), R"({"n":)");
  EXPECT_EQ(packed.substr(packed.size() - 13), R"(,"more":true})");
  EXPECT_NO_THROW((void)bm::Json::parse(packed));
}

TEST(FsopsListStream, CancelledThroughTheJobRegistry) {
  TempTree t;
  fill(t, 1500);
  auto jobs = std::make_shared<JobRegistry>();
  ListingStreams streams({.first = 1, .largest = 1});
  Part first = part_of(streams.start(jobs, "job-list", t.root()));
  ASSERT_TRUE(first.value["more"].get<bool>());
  EXPECT_TRUE(jobs->contains("job-list"));
  jobs->cancel("job-list");
  Part next = part_of(streams.more("job-list"));
  EXPECT_EQ(next.code, kCancelledCode);
  EXPECT_NE(next.error.find("취소"), std::string::npos);
  EXPECT_EQ(streams.open_count(), 0u);
  EXPECT_FALSE(jobs->contains("job-list"));
}

TEST(FsopsListStream, RefusesWhatItCannotList) {
  TempTree t;
  t.write("file", "x");
  ListingStreams streams;
  for (const std::string& path : {t.path("missing"), t.path("file"), std::string(), t.root() + std::string(1, '\0')}) {
    Part p = part_of(streams.start(nullptr, "r", path));
    EXPECT_EQ(p.error, list_dir(path).message()) << path;
  }
  EXPECT_EQ(part_of(streams.more("never-started")).error, "폴더 목록을 이어 읽을 수 없습니다: 목록이 이미 닫혔습니다");
  EXPECT_EQ(streams.open_count(), 0u);
}

TEST(FsopsListStream, SameIdStartsAfresh) {
  TempTree t;
  fill(t, 1500);
  ListingStreams streams({.first = 1, .largest = 1});
  Part older = part_of(streams.start(nullptr, "same", t.root()));
  ASSERT_TRUE(older.value["more"].get<bool>());
  bm::Json entries = bm::Json::array();
  std::vector<Part> parts{part_of(streams.start(nullptr, "same", t.root()))};
  while (parts.back().value["more"].get<bool>()) parts.push_back(part_of(streams.more("same")));
  for (const auto& p : parts) {
    for (const auto& e : p.value["entries"]) entries.push_back(e);
  }
  EXPECT_EQ(entries.dump(), entries_json_text(list_dir(t.root()).value()));
}

}  // namespace
}  // namespace bm::fsops
