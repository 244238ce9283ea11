#pragma once
// Pictures of the open reference boards, kept under each board's token.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace bm {

struct PurImage {
  std::string mime;
  std::string bytes;
};

struct PurState {
  static constexpr std::string_view state_name = "PurState";

  std::mutex mutex;
  std::map<uint32_t, std::map<int64_t, PurImage>> boards;  // token -> picture id -> picture
  uint32_t next_token = 0;
};

}  // namespace bm
