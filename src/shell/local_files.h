#pragma once
// Serving local files to pages: content type by extension and the Range
// header (a single byte range), shared by the window scheme and the
// loopback host.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bm {

std::string mime_for_path(std::string_view path);

struct ByteRange {
  uint64_t first = 0;
  uint64_t length = 0;
};

// The range a "bytes=a-b" / "bytes=a-" / "bytes=-n" header asks of a file of
// `total` bytes, clipped to the file and to `max_length`. Nothing for an
// absent or multi-range header; `satisfiable` false when it lies outside.
struct RangeRequest {
  bool present = false;
  bool satisfiable = true;
  ByteRange range;
};
RangeRequest parse_range(std::string_view header, uint64_t total, uint64_t max_length);

// What one request of a local file answers.
struct FileAnswer {
  int status = 200;  // 200, 206, 404, 416
  std::string content_type;
  uint64_t total = 0;
  ByteRange range;  // the bytes to send
  std::string content_range;  // for 206 and 416
};
FileAnswer answer_file_request(const std::string& path, std::string_view range_header,
                               uint64_t max_range_length = 8u << 20);

// Reads `range` of `path`; nothing when the read fails.
std::optional<std::string> read_file_range(const std::string& path, ByteRange range);

}  // namespace bm
