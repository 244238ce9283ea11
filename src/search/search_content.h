#pragma once
// The tests of one file entry that need the file system: its own size and
// time against the filters, and its content against the text criterion.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "search/search_criteria.h"

namespace bm::search {

// What a hit reports of its entry, read without following a link.
struct EntryFacts {
  uint64_t size = 0;
  int64_t modified = 0;  // ms since 1970; 0 before it or when unreadable
};

// Reads the entry's own size and time into `facts` and answers whether they
// pass the size (files only) and time filters.
bool passes_filters(int dir_fd, const char* raw, bool is_dir, const SearchOptions& options, EntryFacts& facts);

// Whether the file system of the folder `dir_fd` (or of `path`, without a
// descriptor) gives a regular file's bytes up to its reported size to every
// read that asks for them, so that a short read is the file's end: the
// usual disk and memory file systems, not network, user-space or kernel
// information ones.
bool reads_end_short(int dir_fd, const char* path = nullptr);

// The content test with its buffers kept between files; one per thread.
class ContentTester {
 public:
  explicit ContentTester(TextMatcher matcher) : matcher_(std::move(matcher)) {}
  // Only regular files (or links to them) up to the content cap are read.
  // With `facts`, a regular file that is a hit has its own size and time
  // taken from the open file, which spares a look-up of its own. With
  // `short_read_ends`, a first read that comes back short is taken as the
  // whole file, without asking for its size first.
  bool is_hit(int dir_fd, const char* raw, unsigned char type, EntryFacts* facts = nullptr,
              bool short_read_ends = false);
  // Once `flag` is set, the file being read stops at its next read and is
  // no hit; a large file is read in slices so that this comes soon.
  void stop_when(const std::atomic<bool>* flag) { stop_ = flag; }

  // What the last file read held (for tests).
  std::string_view content() const { return {buffer_.get(), length_}; }

 private:
  bool read_file(int fd, bool short_read_ends);
  bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
  bool look_up_opened(int fd);
  char* room_for(size_t size);

  TextMatcher matcher_;
  // Never zero-filled: a file's bytes are written over whatever was there.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t length_ = 0;
  EntryFacts opened_;  // of the file last opened, once looked up
  bool opened_known_ = false;
  std::string decoded_;
  const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace bm::search
