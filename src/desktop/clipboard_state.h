#pragma once
// Clipboard content kept for a later save_clip_file; nothing at start.
#include <mutex>
#include <optional>
#include <string>

namespace bm {

struct ClipStash {
  std::string kind;   // what the bytes are, e.g. "image" or "text"
  std::string bytes;
};

struct ClipboardState {
  std::mutex mutex;
  std::optional<ClipStash> stash;
};

}  // namespace bm
