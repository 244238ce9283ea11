/*
 * Holds what the thumbnail generators share: the cache folder, file stems, gates, small file and
 * text helpers, and the folder's maintenance. A generator derives a stem from its key, looks for
 * the file, and touches it on a hit. That modification time is the link to pruning, which deletes
 * the least recently touched files first. Measuring, clearing and pruning all start from one
 * listing of the folder, and no index is kept beside the files. The gates are the shared in-memory
 * state, each guarded by its own mutex.
 */
#include "thumbs/thumbs_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/paths.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "thumbs/thumbs_replies.h"

namespace bm {

namespace fs = std::filesystem;

Result<fs::path> thumb_cache_dir() {
  fs::path dir = app_cache_dir() / "thumbs";
  std::error_code error;
  // An existing folder is no error here, so this can run before each command.
  fs::create_directories(dir, error);
  if (error) return Error::msg(os_error_text(error.value()));
  return dir;
}

std::string thumb_cache_key(std::string_view key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string stem;
  stem.reserve(32);
  // Half of the 32 digest bytes, two digits each: 0xA3 becomes "a3".
  for (int i = 0; i < 16; ++i) {
    stem.push_back(kHex[digest[i] >> 4]);
    stem.push_back(kHex[digest[i] & 15]);
  }
  return stem;
}

void touch_cache_file(const fs::path& path) {
  // Without O_CREAT a missing file stays missing. O_NONBLOCK keeps the open from hanging on a
  // pipe, and O_NOCTTY from adopting a terminal.
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  // The first element is the access time, left as it is; the second is the modification time.
  const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  (void)::futimens(fd, times);
  ::close(fd);
}

void ThumbGate::acquire() {
  std::unique_lock lock(mutex_);
  // The condition is tested again after each wake-up, since a wait may end without a release or
  // another thread may have taken the permit.
  freed_.wait(lock, [this] { return free_ > 0; });
  --free_;
}

void ThumbGate::release() {
  {
    std::lock_guard lock(mutex_);
    ++free_;
  }
  // Notified after the lock is dropped, so the woken thread does not run straight into a held
  // mutex.
  freed_.notify_one();
}

// The number may be out of date as soon as the lock is released, so it cannot replace acquire.
uint32_t ThumbGate::free_permits() {
  std::lock_guard lock(mutex_);
  return free_;
}

ThumbGate& image_thumb_gate() {
  // One gate for the whole process, made on first use; C++ makes that initialization thread-safe.
  static ThumbGate gate(3);
  return gate;
}

ThumbGate& url_thumb_gate() {
  static ThumbGate gate(4);
  return gate;
}

bool is_cached_file(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> read_utf8_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file passes this test and gives an empty string: copying nothing marks `text` as
  // failed, not `in`.
  if (in.bad()) return std::nullopt;
  std::string bytes = std::move(text).str();
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

void write_text_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
}

uint32_t meta_number(std::string_view token) {
  // from_chars does not accept a plus sign. "+12" gives 12, while "12x", "-3" and 4294967296 give
  // 0, which callers cannot tell from a stored 0.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  uint32_t value = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size() || token.empty()) return 0;
  return value;
}

std::vector<std::string> split_white_space(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_sequence_length(text, i);
    // An invalid byte is taken as one character, so that the loop still moves forward.
    if (n == 0) n = 1;
    uint32_t c = static_cast<unsigned char>(text[i]);
    if (n > 1) {
      std::u16string units = utf16_lossy(text.substr(i, n));
      // A character outside the basic plane takes two UTF-16 units; Unicode has no white space
      // there, so one value serves for them all.
      c = units.size() == 1 ? units[0] : 0x10000;
    }
    if (is_white_space(c)) {
      // The check for an empty token makes a run of white space act as a single separator.
      if (!current.empty()) tokens.push_back(std::exchange(current, {}));
    } else {
      current.append(text.substr(i, n));
    }
    i += n;
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// Exact: names that differ only in case are different files here.
std::string key_text(std::string_view text) { return std::string(text); }

std::string page_path(const fs::path& path) { return encode_path(path.native()); }

Json thumb_result(const std::optional<fs::path>& src, uint32_t w, uint32_t h) {
  std::optional<std::string> shown = src ? std::optional(page_path(*src)) : std::nullopt;
  return write_record<wire::ThumbAnswer>(shown, w, h).json;
}

namespace {

struct CacheEntry {
  fs::path path;
  uint64_t size = 0;
  timespec modified{};
};

// Every regular file directly in the folder, in listing order; entries that
// cannot be examined are skipped.
Result<std::vector<CacheEntry>> list_cache(const fs::path& dir) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return Error::msg(os_error_text(errno));
  std::vector<CacheEntry> entries;
  while (dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // Links are not followed, so they are neither counted nor pruned, whereas is_cached_file
    // accepts a link to a regular file.
    if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back({dir / entry->d_name, uint64_t(st.st_size), st.st_mtim});
  }
  ::closedir(listing);
  return entries;
}

bool counts_as_picture(const fs::path& path) {
  std::string name = utf8_lossy(path.filename().native());
  return name.ends_with(".jpg") || name.ends_with(".png");
}

}  // namespace

// The two numbers cover different sets: bytes includes the text files beside the pictures, files
// counts just .jpg and .png names.
Result<CacheInfo> measure_cache(const fs::path& dir) {
  auto entries = list_cache(dir);
  if (!entries) return entries.error();
  CacheInfo info;
  for (const CacheEntry& entry : entries.value()) {
    info.bytes += entry.size;
    if (counts_as_picture(entry.path)) ++info.files;
  }
  return info;
}

Result<uint64_t> clear_cache(const fs::path& dir) {
  // Measured before the deletion, as the sizes are gone afterwards. Subfolders are deleted too but
  // are not in the sum.
  auto info = measure_cache(dir);
  if (!info) return info.error();
  std::error_code error;
  fs::remove_all(dir, error);
  if (error) return Error::msg(os_error_text(error.value()));
  fs::create_directories(dir, error);  // the next command re-creates it anyway
  return info.value().bytes;
}

Result<uint64_t> prune_cache(const fs::path& dir, uint64_t max_bytes) {
  auto listed = list_cache(dir);
  if (!listed) return listed.error();
  std::vector<CacheEntry>& entries = listed.value();
  uint64_t total = 0;
  for (const CacheEntry& entry : entries) total += entry.size;
  if (total <= max_bytes) return uint64_t{0};
  // Oldest first; files with the same time keep their listing order.
  std::stable_sort(entries.begin(), entries.end(), [](const CacheEntry& a, const CacheEntry& b) {
    return a.modified.tv_sec != b.modified.tv_sec ? a.modified.tv_sec < b.modified.tv_sec
                                                  : a.modified.tv_nsec < b.modified.tv_nsec;
  });
  // Goes down to seven eighths of the limit, so that the next few files do not trigger another
  // round: 800 gives 700. Dividing first avoids overflow, and a limit below 8 gives 0, which means
  // deleting everything listed.
  const uint64_t target = (max_bytes / 8) * 7;
  uint64_t freed = 0;
  for (const CacheEntry& entry : entries) {
    if (total - freed <= target) break;
    // A file that could not be deleted is not counted, so the loop goes on to younger ones to
    // reach the target.
    if (::unlink(entry.path.c_str()) == 0) freed += entry.size;
  }
  return freed;
}

}  // namespace bm
