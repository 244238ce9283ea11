#pragma once
// The thumbnail cache: one flat folder `thumbs` in the application cache
// folder, each file named by a kind letter and the stem of a key string (the
// first 16 bytes of its SHA-256 in hex), never by a path; a file's
// modification time is its age. Generators are limited by counting gates.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace bm {

// ${cache}/thumbs, created (with parents) when missing.
Result<std::filesystem::path> thumb_cache_dir();

// 32 lowercase hex digits: the first half of SHA-256(key).
std::string thumb_cache_key(std::string_view key);

// Sets the file's modification time to now; creates nothing, reports nothing.
void touch_cache_file(const std::filesystem::path& path);

// A counting gate: at most `permits` holders at once, the rest wait.
class ThumbGate {
 public:
  explicit ThumbGate(uint32_t permits) : free_(permits) {}
  void acquire();
  void release();

  class Permit {
   public:
    explicit Permit(ThumbGate& gate) : gate_(gate) { gate_.acquire(); }
    ~Permit() { gate_.release(); }
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;

   private:
    ThumbGate& gate_;
  };

  uint32_t free_permits();

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  uint32_t free_;
};

ThumbGate& image_thumb_gate();  // 3 permits
ThumbGate& url_thumb_gate();    // 4 permits

// Small file helpers of the generators.
// A regular file (links followed), as the cache lookups ask.
bool is_cached_file(const std::filesystem::path& path);
// The file's text when it reads and is valid UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);
// Best effort: a failure is ignored by every caller.
void write_text_file(const std::filesystem::path& path, std::string_view text);
// An unsigned 32-bit decimal as the meta files hold it ("+" allowed); 0 when
// missing or unparsable.
uint32_t meta_number(std::string_view token);
// The text split at Unicode white space.
std::vector<std::string> split_white_space(std::string_view text);

// The path or address part of every key ("{text}|{rest}…"), taken exactly
// as it is: file names here differ by case.
std::string key_text(std::string_view text);

// {src, w, h} with the path as page text.
Json thumb_result(const std::optional<std::filesystem::path>& src, uint32_t w, uint32_t h);
// A path as page text.
std::string page_path(const std::filesystem::path& path);

struct CacheInfo {
  uint64_t files = 0;
  uint64_t bytes = 0;
};
Result<CacheInfo> measure_cache(const std::filesystem::path& dir);
Result<uint64_t> clear_cache(const std::filesystem::path& dir);
Result<uint64_t> prune_cache(const std::filesystem::path& dir, uint64_t max_bytes);

}  // namespace bm
