// Folders listed in parts: the parts together are the whole listing, in its
// order; the first answers, the rest reach the asking window as events, and
// cancelling the listing's job stops them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/jobs.h"
#include "base/result.h"
#include "support/fake_app.h"
#include "fsops/fsops_list.h"
#include "fsops/fsops_list_stream.h"
#include "fsops_read_fixture.h"

namespace bm::fsops {
namespace {

using bm::test::FakeApp;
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

bm::Json json_of(const Reply& r) { return bm::Json::parse(r.json_dump()); }

TEST(FsopsListParts, PartsMakeTheWholeListingInItsOrder) {
  TempTree t;
  fill(t, 3000);
  auto parts = FolderParts::open(t.root(), {.first = 1, .largest = 600});
  ASSERT_TRUE(parts.ok()) << parts.message();
  bm::Json entries = bm::Json::array();
  size_t count = 0;
  for (bool more = true; more; ++count) {
    FolderParts::Part part = parts.value()->next();
    more = part.more;
    bm::Json answer = json_of(listing_part_reply(std::move(part.listing), more));
    for (const auto& e : answer["entries"]) entries.push_back(e);
  }
  EXPECT_GE(count, 4u);
  auto whole = list_dir(t.root());
  ASSERT_TRUE(whole.ok());
  EXPECT_TRUE(entries.dump() == entries_json_text(whole.value()));
  // After the last part a folder has nothing more to give.
  FolderParts::Part after = parts.value()->next();
  EXPECT_FALSE(after.more);
  EXPECT_EQ(after.listing.present_count(), 0u);
}

// The names of the part after the one taken are read ahead, their metadata
// on other threads: the last part with entries already says nothing follows,
// and a folder left half read stops that work before its entries are freed.
TEST(FsopsListParts, ReadingAheadEndsWithTheFolderAndWithTheParts) {
  TempTree t;
  fill(t, 5000);
  const size_t whole = list_dir(t.root()).value().size();
  for (size_t taken = 1; taken <= 3; ++taken) {
    auto parts = FolderParts::open(t.root(), {.first = 2000, .largest = 2000});
    ASSERT_TRUE(parts.ok()) << parts.message();
    size_t count = 0;
    for (size_t i = 0; i < taken; ++i) {
      FolderParts::Part part = parts.value()->next();
      count += part.listing.present_count();
      EXPECT_EQ(part.more, count < whole) << taken;
    }
    parts.value().reset();  // with the next part read ahead
  }
  auto parts = FolderParts::open(t.root(), {.first = 2000, .largest = 2000});
  size_t count = 0, taken = 0;
  for (bool more = true; more; ++taken) {
    FolderParts::Part part = parts.value()->next();
    more = part.more;
    EXPECT_GT(part.listing.present_count(), 0u);
    count += part.listing.present_count();
  }
  EXPECT_EQ(count, whole);
  EXPECT_GE(taken, 2u);
}

TEST(FsopsListParts, SmallFolderIsOnePartAndEmptyFolderAnEmptyOne) {
  TempTree t;
  FakeApp app;
  EXPECT_EQ(json_of(list_in_parts(app, "main", "e", t.root())).dump(), R"({"entries":[],"more":false})");
  t.write("one.txt", "1");
  t.mkdir("sub");
  bm::Json first = json_of(list_in_parts(app, "main", "s", t.root() + "/"));
  EXPECT_FALSE(first["more"].get<bool>());
  EXPECT_TRUE(first["entries"].dump() == entries_json_text(list_dir(t.root() + "/").value()));
  EXPECT_TRUE(app.events().empty());
  // The number of the last change notice sent before the folder was read
  // rides with the first part, in both forms.
  Reply numbered = list_in_parts(app, "main", "n", t.root(), {}, 7);
  EXPECT_EQ(json_of(numbered)["news"], 7);
  ASSERT_TRUE(numbered.records);
  EXPECT_NE(numbered.records->packed_text().find(R"("more":false,"news":7})"), std::string::npos);
}

TEST(FsopsListParts, TheRestReachTheAskingWindowInOrder) {
  TempTree t;
  fill(t, 3000);
  FakeApp app;
  app.states().manage(std::make_shared<JobRegistry>());
  Reply first = list_in_parts(app, "viewerwin-1", "list-7", t.root(), {.first = 1, .largest = 600});
  ASSERT_TRUE(first.records);
  // Packed for the pages, the part says whether more follow.
  std::string packed = first.records->packed_text();
  EXPECT_EQ(packed.substr(packed.size() - 13), R"(,"more":true})");
  size_t total = bm::Json::parse(packed)["n"].get<size_t>();
  for (size_t want = 1;; ++want) {
    ASSERT_TRUE(app.wait_events(want));
    auto [name, payload] = app.events()[want - 1];
    EXPECT_EQ(name, "listing-part");
    EXPECT_EQ(payload["listId"], "list-7");
    EXPECT_EQ(payload["index"], want);
    total += payload["part"]["n"].get<size_t>();
    if (!payload["part"]["more"].get<bool>()) break;
  }
  EXPECT_EQ(total, list_dir(t.root()).value().size());
}

// Holds the first event until the test lets it go.
class GatedApp : public FakeApp {
 public:
  void emit(const std::string& event, const bm::Json& payload) override {
    FakeApp::emit(event, payload);
    std::unique_lock lock(gate_);
    open_.wait(lock, [&] { return opened_; });
  }
  void open() {
    std::lock_guard lock(gate_);
    opened_ = true;
    open_.notify_all();
  }

 private:
  std::mutex gate_;
  std::condition_variable open_;
  bool opened_ = false;
};

TEST(FsopsListParts, CancellingTheListingStopsTheRest) {
  TempTree t;
  fill(t, 3000);
  GatedApp app;
  auto jobs = std::make_shared<JobRegistry>();
  app.states().manage(jobs);
  Reply first = list_in_parts(app, "main", "list-c", t.root(), {.first = 1, .largest = 1});
  ASSERT_TRUE(json_of(first)["more"].get<bool>());
  ASSERT_TRUE(app.wait_events(1));
  EXPECT_TRUE(jobs->contains("list-c"));
  jobs->cancel("list-c");
  app.open();
  for (int i = 0; i < 500 && jobs->contains("list-c"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(jobs->contains("list-c"));
  ASSERT_EQ(app.events().size(), 1u);
  EXPECT_TRUE(app.events()[0].second["part"]["more"].get<bool>());
}

TEST(FsopsListParts, RefusesWhatItCannotList) {
  TempTree t;
  t.write("file", "x");
  FakeApp app;
  for (const std::string& path : {t.path("missing"), t.path("file"), std::string(), t.root() + std::string(1, '\0')}) {
    Reply r = list_in_parts(app, "main", "r", path);
    ASSERT_TRUE(r.is_error()) << path;
    EXPECT_EQ(r.error, list_dir(path).message()) << path;
  }
}

}  // namespace
}  // namespace bm::fsops
