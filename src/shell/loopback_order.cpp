/*
 * One mutex guards a counter per page: a waiting command sleeps until the counter reaches its
 * number, and finishing one raises the counter and wakes the waiters.
 */
#include "shell/loopback_order.h"

namespace bm {

namespace {
// A page not heard from for this long has gone (reloaded or closed).
constexpr std::chrono::minutes kForgetPage{10};
}  // namespace

PageOrder::Page& PageOrder::page_locked(const std::string& page) {
  auto now = std::chrono::steady_clock::now();
  auto found = pages_.find(page);
  if (found == pages_.end()) {
    std::erase_if(pages_, [&](const auto& entry) { return now - entry.second.used > kForgetPage; });
    found = pages_.emplace(page, Page{}).first;
  }
  found->second.used = now;
  return found->second;
}

void PageOrder::wait_turn(const std::string& page, uint64_t seq) {
  std::unique_lock lock(mutex_);
  // A new page starts at 0, so command 0 passes at once, while command 2 sleeps until done(1) has
  // set `next` to 2.
  turned_.wait_for(lock, gap_wait_, [&] { return stopped_ || page_locked(page).next >= seq; });
}

void PageOrder::done(const std::string& page, uint64_t seq) {
  {
    std::lock_guard lock(mutex_);
    Page& p = page_locked(page);
    // `next` only rises, so a late command cannot hold back those that went on without it.
    if (p.next <= seq) p.next = seq + 1;
  }
  turned_.notify_all();
}

void PageOrder::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  turned_.notify_all();
}

}  // namespace bm
