#pragma once
// Clipboard content kept for a later save_clip_file; nothing at start.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace bm {

struct ClipStash {
  std::string kind;   // what the bytes are, e.g. "image" or "text"
  std::string bytes;
};

struct ClipboardState {
  static constexpr std::string_view state_name = "ClipboardState";

  std::mutex mutex;
  std::optional<ClipStash> stash;
};

}  // namespace bm
