#pragma once
// Pictures of the open reference boards, kept under each board's token.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bm {

// Bytes held once however many items (or boards) show them.
using SharedBytes = std::shared_ptr<const std::string>;

// One picture as the board scheme serves it.
struct BoardImage {
  std::string mime;
  SharedBytes bytes;
};

using BoardImages = std::unordered_map<int64_t, BoardImage>;  // item id -> picture

struct PurState {
  static constexpr std::string_view state_name = "PurState";

  // The two locks are never held together.
  std::mutex mutex;  // guards `boards`
  std::map<uint32_t, BoardImages> boards;  // token -> pictures
  std::mutex token_mutex;  // guards `next_token`
  uint32_t next_token = 0;

  // A fresh token for a board just read (wraps after 2^32 opens).
  uint32_t take_token() {
    std::lock_guard lock(token_mutex);
    return next_token++;
  }
  void hold(uint32_t token, BoardImages images) {
    std::lock_guard lock(mutex);
    boards[token] = std::move(images);
  }
  void release(uint32_t token) {
    std::lock_guard lock(mutex);
    boards.erase(token);
  }
};

}  // namespace bm
