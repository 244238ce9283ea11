#pragma once
// The walk of one search, run on the search's own worker thread: entries
// below the root tested by name, size, time and content, hits sent in
// batches through `search-hit` and the end through one `search-done`.
#include <memory>
#include <string>

#include "base/app_handle.h"
#include "base/jobs.h"
#include "search/search_criteria.h"

namespace bm::search {

inline constexpr size_t kHitLimit = 5000;
inline constexpr size_t kBatchSize = 50;
inline constexpr int64_t kBatchMillis = 121;
inline constexpr uint64_t kContentCap = 16 * 1024 * 1024;

struct SearchJob {
  std::string id;
  std::string root;  // bytes for the system
  SearchOptions options;
  Criteria criteria;
  CancelFlag cancel;
};

// Walks the tree and emits the events; answers when `search-done` is sent.
void run_search(AppHandle& app, SearchJob job);

}  // namespace bm::search
