// Searches over generated trees through the real dispatcher: hits, batches,
// the walk's order of tests, links, special files, limits and cancellation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "app/dispatch_support.h"
#include "app/temp_env.h"
#include "search/search.h"
#include "search/search_registry.h"

namespace bm {
namespace {

namespace fs = std::filesystem;
using test::outcome;
using test::write_file;

// What one search sent back. `hits` joins its batches in the order they arrived, so tests can
// compare order as well as content; `done` stays null if no `search-done` came in time.
struct Outcome {
  bm::Json done;
  std::vector<bm::Json> hits;
  size_t batches = 0;
  size_t largest_batch = 0;
  // A set hides duplicates, so a test that must notice an entry found twice compares `hits.size()`
  // or the list of paths instead.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (auto& h : hits) out.insert(h["name"].get<std::string>());
    return out;
  }
  // The pointer leads into `hits`, so the Outcome has to outlive it. Tests that read through it
  // keep the Outcome in a local; on a temporary they only compare the result with nullptr.
  const bm::Json* hit(const std::string& name) const {
    for (auto& h : hits) {
      if (h["name"] == name) return &h;
    }
    return nullptr;
  }
};

class SearchWalk : public ::testing::Test {
 protected:
  // The registry goes into the app's states, where tests that look for a running search's entry
  // fetch it again.
  SearchWalk() {
    app.states().manage(std::make_shared<SearchRegistry>());
    register_search(dispatcher);
  }

  // Only starts the search: the reply tells whether the arguments were accepted, and the results
  // arrive later as events. Tests that start searches directly choose distinct ids, because
  // `finish` picks out events by `searchId`.
  Reply start(const std::string& id, const std::string& root, bm::Json opts) {
    return test::call(dispatcher, app, "search_start", {{"searchId", id}, {"root", root}, {"opts", opts}});
  }

  // Waits for the search's one `search-done` and gathers its hits.
  Outcome finish(const std::string& id) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Outcome out;
    while (std::chrono::steady_clock::now() < deadline) {
      // Counted afresh on each poll, since each poll goes through the whole list of events again.
      // A second `search-done` fails the test if it is already there when the first is noticed.
      size_t dones = 0;
      for (auto& d : app.events_named("search-done")) {
        if (d["searchId"] == id) out.done = d, ++dones;
      }
      if (dones > 0) {
        EXPECT_EQ(dones, 1u);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_FALSE(out.done.is_null()) << "no search-done for " << id;
    // Read only after `search-done` was seen, which relies on the hits being sent before it. A
    // batch arriving later would make the total below disagree.
    for (auto& batch : app.events_named("search-hit")) {
      if (batch["searchId"] != id) continue;
      ++out.batches;
      out.largest_batch = std::max(out.largest_batch, batch["hits"].size());
      for (auto& h : batch["hits"]) out.hits.push_back(h);
    }
    if (!out.done.is_null()) EXPECT_EQ(out.done["total"].get<size_t>(), out.hits.size());
    return out;
  }

  Outcome search(const bm::Json& opts, const fs::path& root) {
    // Ids run s1, s2 and so on, which keeps apart the events of several searches made in one test
    // through the same app.
    std::string id = "s" + std::to_string(++counter);
    Reply r = start(id, root.string(), opts);
    EXPECT_EQ(outcome(r), "ok: null");
    return finish(id);
  }

  // One text file per level: top.txt at depth 0, doc1 at 1, doc2 at 2 and doc3 at 3. Of the
  // folders, only `docs` has "doc" in its name; `deep` and `deeper` do not.
  void make_tree() {
    fs::create_directories(dir.path() / "docs" / "deep" / "deeper");
    write_file(dir.path() / "top.txt", "top level");
    write_file(dir.path() / "docs" / "doc1.txt", "first doc");
    write_file(dir.path() / "docs" / "deep" / "doc2.txt", "second doc");
    write_file(dir.path() / "docs" / "deep" / "deeper" / "doc3.txt", "third doc");
  }

  // Declared first and so destroyed last, after the dispatcher and the app.
  test::TempDir dir;
  test::FakeApp app;
  Dispatcher dispatcher;
  int counter = 0;
};

TEST_F(SearchWalk, MaxDepthLimitsTheLevelsSearched) {
  make_tree();
  // Depth counts the folders below the root, so 0 still searches the root's own entries.
  EXPECT_EQ(search({{"name", "*.txt"}, {"maxDepth", 0}}, dir.path()).names(), (std::set<std::string>{"top.txt"}));
  EXPECT_EQ(search({{"name", "*.txt"}, {"maxDepth", 1}}, dir.path()).names(),
            (std::set<std::string>{"top.txt", "doc1.txt"}));
  auto all = search({{"name", "*.txt"}}, dir.path());
  EXPECT_EQ(all.names().size(), 4u);
  EXPECT_EQ(all.done["truncated"], false);
  const bm::Json* doc3 = all.hit("doc3.txt");
  ASSERT_NE(doc3, nullptr);
  EXPECT_EQ((*doc3)["path"], (dir.path() / "docs/deep/deeper/doc3.txt").string());
  EXPECT_EQ((*doc3)["isDir"], false);
  // "third doc" is nine bytes.
  EXPECT_EQ((*doc3)["size"], 9);
  EXPECT_GT((*doc3)["modified"].get<int64_t>(), 0);
  auto keys = std::vector<std::string>();
  for (auto& [k, v] : doc3->items()) keys.push_back(k);
  // Comparing vectors pins the order of the keys as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "isDir", "size", "modified"}));
}

TEST_F(SearchWalk, FoldersAreHitsOnlyWithoutContentOrSizeCriteria) {
  make_tree();
  auto named = search({{"name", "doc"}}, dir.path());
  ASSERT_NE(named.hit("docs"), nullptr);
  EXPECT_EQ((*named.hit("docs"))["isDir"], true);
  EXPECT_NE(named.hit("doc3.txt"), nullptr);  // and it is still descended into

  // A minimum of 0 rules out no file, yet its mere presence makes this a size criterion, and that
  // alone drops the folder.
  EXPECT_EQ(search({{"name", "doc"}, {"minSize", 0}}, dir.path()).hit("docs"), nullptr);
  auto content = search({{"name", "doc"}, {"text", "doc"}}, dir.path());
  EXPECT_EQ(content.hit("docs"), nullptr);
  EXPECT_EQ(content.names(), (std::set<std::string>{"doc1.txt", "doc2.txt", "doc3.txt"}));

  // A folder passes the time filters by its own modification time.
  auto old = search({{"name", "doc"}, {"olderThan", 1000}}, dir.path());
  // The limit is in milliseconds since the epoch, so 1000 is one second into 1970 and everything
  // just created is newer.
  EXPECT_TRUE(old.hits.empty());
}

TEST_F(SearchWalk, ExcludeMasksAndExcludedFoldersDifferOnFolders) {
  make_tree();
  // The part after the bar excludes names from the hits only: `docs` is not reported, but the walk
  // still enters it and finds doc3.txt.
  auto excluded = search({{"name", "*|docs"}}, dir.path());
  EXPECT_EQ(excluded.hit("docs"), nullptr);
  EXPECT_NE(excluded.hit("doc3.txt"), nullptr);

  // With a trailing backslash the exclusion names a folder not to enter. `deep` itself is still a
  // hit while doc2.txt and `deeper` below it are gone, and the capitals show that case is ignored.
  auto pruned = search({{"name", "*|DEEP\\"}}, dir.path());
  EXPECT_NE(pruned.hit("deep"), nullptr);
  EXPECT_EQ(pruned.hit("doc2.txt"), nullptr);
  EXPECT_EQ(pruned.hit("deeper"), nullptr);
  EXPECT_NE(pruned.hit("doc1.txt"), nullptr);
}

TEST_F(SearchWalk, LinksAreReportedNotFollowedAndContentIsTheTargets) {
  fs::create_directories(dir.path() / "real");
  write_file(dir.path() / "real" / "target.txt", "linked words");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "dirlink");
  // Points back at the root, so a walk that followed links would come round to the same entries
  // again.
  fs::create_directory_symlink(dir.path(), dir.path() / "real" / "loop");
  fs::create_symlink(dir.path() / "real" / "target.txt", dir.path() / "filelink");
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");

  auto by_name = search({{"name", "link"}}, dir.path());
  ASSERT_NE(by_name.hit("dirlink"), nullptr);
  EXPECT_EQ((*by_name.hit("dirlink"))["isDir"], false);
  struct stat own;
  ASSERT_EQ(::lstat((dir.path() / "filelink").c_str(), &own), 0);
  EXPECT_EQ((*by_name.hit("filelink"))["size"], own.st_size);  // the link's own size
  // Counts hits, not names: a second `filelink` reached through `loop` would vanish in the set
  // that `names()` builds.
  EXPECT_EQ(by_name.hits.size(), 2u);  // nothing found through dirlink or loop

  auto by_content = search({{"text", "linked"}}, dir.path());
  EXPECT_EQ(by_content.names(), (std::set<std::string>{"target.txt", "filelink"}));
}

TEST_F(SearchWalk, SpecialFilesAreNeverReadAndNeverBlock) {
  write_file(dir.path() / "plain.txt", "abc");
  // Nothing opens the pipe for writing, so a plain blocking open for reading would wait forever
  // and the search would miss the deadline in `finish`.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir.path() / "pipe", dir.path() / "pipelink");
  fs::create_symlink("/dev/zero", dir.path() / "zero");
  fs::create_symlink("/dev/tty", dir.path() / "tty");
  // Inverted, so anything read and not found would count as a hit.
  auto inverted = search({{"text", "zzz"}, {"invertText", true}}, dir.path());
  EXPECT_EQ(inverted.names(), (std::set<std::string>{"plain.txt"}));
  // By name alone they are ordinary entries.
  EXPECT_EQ(search({{"name", "pipe"}}, dir.path()).names(), (std::set<std::string>{"pipe", "pipelink"}));
}

TEST_F(SearchWalk, ContentIsReadUpToExactlySixteenMebibytes) {
  const size_t cap = 16 * 1024 * 1024;
  // Leaves room for the six bytes of "needle", which then end exactly at the cap; reading even one
  // byte less would miss the match.
  std::string at_cap(cap - 6, 'x');
  at_cap += "needle";
  write_file(dir.path() / "at-cap.txt", at_cap);
  write_file(dir.path() / "over-cap.txt", at_cap + "x");
  EXPECT_EQ(search({{"text", "needle"}}, dir.path()).names(), (std::set<std::string>{"at-cap.txt"}));
  // The file one byte over the cap is no hit here either: it is left out altogether, not treated
  // as a file that lacks the text.
  EXPECT_EQ(search({{"text", "absent"}, {"invertText", true}}, dir.path()).names(),
            (std::set<std::string>{"at-cap.txt"}));
}

TEST_F(SearchWalk, SizeAndTimeFiltersAreInclusive) {
  write_file(dir.path() / "three", "abc");
  write_file(dir.path() / "five", "abcde");
  fs::create_directory(dir.path() / "sub");
  EXPECT_EQ(search({{"minSize", 3}, {"maxSize", 3}}, dir.path()).names(), (std::set<std::string>{"three"}));
  struct stat st;
  ASSERT_EQ(::stat((dir.path() / "five").c_str(), &st), 0);
  // Drops the part below a millisecond, so 12.3456 s becomes 12345. The search must round the same
  // way for a file to pass when both limits equal its own time.
  int64_t ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  auto exact = search({{"name", "five"}, {"newerThan", ms}, {"olderThan", ms}}, dir.path());
  EXPECT_EQ(exact.names(), (std::set<std::string>{"five"}));
  EXPECT_TRUE(search({{"name", "five"}, {"newerThan", ms + 1}}, dir.path()).hits.empty());
}

TEST_F(SearchWalk, TheFiveThousandthHitEndsTheWalk) {
  for (int i = 0; i < 5100; ++i) write_file(dir.path() / ("f" + std::to_string(i)), "");
  auto capped = search({{"name", "f"}}, dir.path());
  EXPECT_EQ(capped.done["total"], 5000);
  EXPECT_EQ(capped.done["truncated"], true);
  EXPECT_LE(capped.largest_batch, 50u);
}

// Contents are read on several threads; the hits still come in the order a
// one-threaded walk meets them (folders listed as the system lists them, each
// file tested before the walk goes on), and the limit cuts that order.
TEST_F(SearchWalk, ContentHitsComeInWalkOrderUpToTheLimit) {
  // Each of the 12 folders gets 450 matching files in `inner` (500 less the 50 holding "pin") and
  // 10 beside it, 5520 in all, enough to pass the limit of 5000.
  for (int d = 0; d < 12; ++d) {
    fs::path sub = dir.path() / ("d" + std::to_string(d)) / "inner";
    fs::create_directories(sub);
    for (int i = 0; i < 500; ++i) {
      // Sizes differ so that some files take longer to read than others.
      std::string body(static_cast<size_t>((i * 7919) % 4000), 'x');
      write_file(sub / ("f" + std::to_string(i)), i % 10 == 3 ? body + "pin" : body + "needle");
      if (i % 50 == 0) write_file(sub.parent_path() / ("g" + std::to_string(i)), "needle");
    }
  }
  std::vector<std::string> walk_order;
  // Gives the expected order independently: the iterator enters a folder as soon as it meets it
  // and does not follow folder links. The tree must stay unchanged until the searches are done, or
  // the listings could differ.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file() && test::read_file(entry.path()).find("needle") != std::string::npos) {
      walk_order.push_back(entry.path().string());
    }
  }
  // Has to stop the test here, as the range of 5000 taken from `walk_order` below would otherwise
  // run past its end.
  ASSERT_GT(walk_order.size(), 5000u);
  auto paths_of = [](const Outcome& out) {
    std::vector<std::string> paths;
    for (const auto& hit : out.hits) paths.push_back(hit["path"].get<std::string>());
    return paths;
  };
  auto capped = search({{"text", "needle"}}, dir.path());
  EXPECT_EQ(capped.done["total"], 5000);
  EXPECT_EQ(capped.done["truncated"], true);
  EXPECT_EQ(paths_of(capped), std::vector<std::string>(walk_order.begin(), walk_order.begin() + 5000));
  // Samples six hits, from 0 to 4985, to check that size and time still belong to the path they
  // are sent with.
  for (size_t i = 0; i < capped.hits.size(); i += 997) {
    const bm::Json& hit = capped.hits[i];
    struct stat st;
    ASSERT_EQ(::lstat(hit["path"].get<std::string>().c_str(), &st), 0);
    EXPECT_EQ(hit["size"], static_cast<uint64_t>(st.st_size));
    EXPECT_EQ(hit["modified"], static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
  }

  // The g files lie at depth 1 and those in `inner` at depth 2, so 120 hits remain, well under the
  // limit.
  auto within = search({{"text", "needle"}, {"maxDepth", 1}}, dir.path());
  std::vector<std::string> shallow;
  for (const auto& path : walk_order) {
    if (path.find("/inner/") == std::string::npos) shallow.push_back(path);
  }
  EXPECT_EQ(paths_of(within), shallow);
  EXPECT_EQ(within.done["truncated"], false);
}

// Many small folders: more of them wait in the pool at once than it holds
// descriptors for, so some files are opened by path; the order stays.
TEST_F(SearchWalk, ContentHitsOfManySmallFoldersComeInWalkOrder) {
  // 400 folders with two matching files each make 800 hits, so the limit plays no part and the
  // whole order can be compared.
  for (int d = 0; d < 40; ++d) {
    for (int e = 0; e < 10; ++e) {
      fs::path sub = dir.path() / ("d" + std::to_string(d)) / ("e" + std::to_string(e));
      fs::create_directories(sub);
      for (int i = 0; i < 3; ++i) write_file(sub / ("f" + std::to_string(i)), i == 1 ? "pin" : "a needle");
    }
  }
  std::vector<std::string> walk_order;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file() && test::read_file(entry.path()).find("needle") != std::string::npos) {
      walk_order.push_back(entry.path().string());
    }
  }
  // The files hold the word in lower case, so this also shows that text matches regardless of case
  // by default.
  auto found = search({{"text", "NEEDLE"}}, dir.path());
  std::vector<std::string> paths;
  for (const auto& hit : found.hits) paths.push_back(hit["path"].get<std::string>());
  EXPECT_EQ(paths, walk_order);
  EXPECT_EQ(found.done["truncated"], false);
}

TEST_F(SearchWalk, AMissingRootFindsNothing) {
  auto missing = search({{"name", "*"}}, dir.path() / "not-there");
  EXPECT_EQ(missing.done["total"], 0);
  EXPECT_EQ(missing.done["truncated"], false);
  // With no hits, not even an empty batch is sent.
  EXPECT_EQ(missing.batches, 0u);
  auto keys = std::vector<std::string>();
  for (auto& [k, v] : missing.done.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"searchId", "total", "truncated", "elapsedMs"}));
}

TEST_F(SearchWalk, CancelEndsWithOneDoneAndEveryHitSent) {
  for (int d = 0; d < 40; ++d) {
    fs::path sub = dir.path() / ("d" + std::to_string(d));
    fs::create_directory(sub);
    // All 4000 files lack the text searched for, so each could be a hit. That is below 5000, so
    // `truncated` is false whether the cancel comes early or the walk has already ended.
    for (int i = 0; i < 100; ++i) write_file(sub / ("f" + std::to_string(i)), "some text");
  }
  auto registry = app.states().get<SearchRegistry>();
  ASSERT_EQ(outcome(start("slow", dir.path().string(), {{"text", "absent"}, {"invertText", true}})), "ok: null");
  ASSERT_EQ(outcome(start("other", dir.path().string(), {{"name", "f1"}})), "ok: null");
  EXPECT_EQ(outcome(test::call(dispatcher, app, "search_cancel", {{"searchId", "slow"}})), "ok: null");
  EXPECT_FALSE(registry->contains("slow"));
  auto cancelled = finish("slow");  // checks total == hits sent
  EXPECT_EQ(cancelled.done["truncated"], false);
  auto other = finish("other");
  EXPECT_EQ(other.done["total"], 40 * 11);  // f1, f10..f19 in every folder
  EXPECT_EQ(other.done["truncated"], false);
  // An unknown id gets the same answer, so a caller may cancel without knowing whether the search
  // has already ended.
  EXPECT_EQ(outcome(test::call(dispatcher, app, "search_cancel", {{"searchId", "unknown"}})), "ok: null");
  // The finished search removed its own entry.
  for (int i = 0; i < 200 && registry->contains("other"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The entry may outlast `search-done` for a moment, hence the wait of about a second before this
  // check.
  EXPECT_FALSE(registry->contains("other"));
}

TEST_F(SearchWalk, NamesThatAreNotUtf8ComeBackReversibly) {
  // The byte 0xff never occurs in valid UTF-8, so the name cannot go into a JSON string as it is;
  // `decode_path` must give back the exact bytes.
  write_file(dir.path() / "bad\xff.txt", "x");
  auto found = search({{"name", "*.txt"}}, dir.path());
  ASSERT_EQ(found.hits.size(), 1u);
  EXPECT_EQ(decode_path(found.hits[0]["path"].get<std::string>()), (dir.path() / "bad\xff.txt").string());
}

TEST_F(SearchWalk, ArgumentAndCriterionErrorsAreTheAnswer) {
  EXPECT_EQ(outcome(start("e", "/", {{"name", ""}})), "검색 조건이 비어 있습니다");
  EXPECT_EQ(outcome(start("e", "/", bm::Json("x"))),
            "invalid args `opts` for command `search_start`: invalid type: string \"x\", expected struct SearchOptions");
  // `rfind` from position 0 tests for a prefix, which leaves the rest of the message open.
  EXPECT_EQ(outcome(start("e", "/", {{"maxDepth", 1.5}})).rfind("invalid args `opts` for command `search_start`: ", 0), 0u);
  EXPECT_EQ(outcome(start("e", "/", bm::Json::array({"a", false, "", false, false, false, false, nullptr, nullptr,
                                                      nullptr, nullptr, 0, 1}))),
            "invalid args `opts` for command `search_start`: invalid length 13, expected fewer elements in array");
  // A refused start leaves no trace: no entry in the registry and, below, no `search-done`. That
  // is why this test never calls `finish`, which would wait out its full minute.
  EXPECT_FALSE(app.states().get<SearchRegistry>()->contains("e"));
  EXPECT_TRUE(app.events_named("search-done").empty());
}

}  // namespace
}  // namespace bm
