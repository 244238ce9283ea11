#pragma once
// Commands from one page reach the core in the order the page sent them.
// Through the window's message channel that holds by itself; over HTTP each
// command may travel on a connection of its own, and connections are served
// side by side, so keys typed fast into the terminal could overtake one
// another. The page numbers its commands (X-BM-Page, X-BM-Seq) and a
// command waits here until the one before it was handed on.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace bm {

class PageOrder {
 public:
  // How long a command waits for one before it that never came (a request
  // the browser dropped); then it goes on, and so do those after it.
  explicit PageOrder(std::chrono::milliseconds gap_wait = std::chrono::seconds(2)) : gap_wait_(gap_wait) {}

  // Waits until every command numbered below `seq` of this page was handed
  // on (or the wait for a missing one ran out, or `stop` was called).
  void wait_turn(const std::string& page, uint64_t seq);
  // The command `seq` was handed on: the next may go.
  void done(const std::string& page, uint64_t seq);
  void stop();

 private:
  struct Page {
    uint64_t next = 0;
    std::chrono::steady_clock::time_point used;
  };
  Page& page_locked(const std::string& page);

  std::chrono::milliseconds gap_wait_;
  std::mutex mutex_;
  std::condition_variable turned_;
  std::map<std::string, Page> pages_;
  bool stopped_ = false;
};

// Takes a command's turn for as long as it lives: the next one goes once it
// is handed on, whichever way the handling ends.
class PageTurn {
 public:
  PageTurn(PageOrder& order, std::string page, uint64_t seq) : order_(order), page_(std::move(page)), seq_(seq) {
    order_.wait_turn(page_, seq_);
  }
  ~PageTurn() { order_.done(page_, seq_); }
  PageTurn(const PageTurn&) = delete;
  PageTurn& operator=(const PageTurn&) = delete;

 private:
  PageOrder& order_;
  std::string page_;
  uint64_t seq_;
};

}  // namespace bm
