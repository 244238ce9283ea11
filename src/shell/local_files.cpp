/*
 * Decides how a request for a local file is answered, and reads the bytes separately.
 * `answer_file_request` checks the path, takes the type from `mime_for_path` and lets
 * `parse_range` interpret the header, giving a status and a byte range without opening the file.
 * The caller then passes a range to `read_file_range`. No state is kept between the two steps, so
 * the file can change in between.
 */
#include "shell/local_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "base/os_error.h"

namespace bm {

std::string mime_for_path(std::string_view path) {
  static const std::map<std::string, std::string, std::less<>> types = {
      {"html", "text/html"}, {"htm", "text/html"}, {"js", "text/javascript"},
      {"mjs", "text/javascript"}, {"css", "text/css"}, {"json", "application/json"},
      {"map", "application/json"}, {"wasm", "application/wasm"}, {"txt", "text/plain"},
      {"md", "text/markdown"}, {"csv", "text/csv"}, {"xml", "application/xml"},
      {"svg", "image/svg+xml"}, {"png", "image/png"}, {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"}, {"gif", "image/gif"}, {"webp", "image/webp"},
      {"bmp", "image/bmp"}, {"ico", "image/x-icon"}, {"avif", "image/avif"},
      {"tif", "image/tiff"}, {"tiff", "image/tiff"}, {"woff", "font/woff"},
      {"woff2", "font/woff2"}, {"ttf", "font/ttf"}, {"otf", "font/otf"},
      {"mp4", "video/mp4"}, {"m4v", "video/mp4"}, {"webm", "video/webm"},
      {"mov", "video/quicktime"}, {"mkv", "video/x-matroska"}, {"ogv", "video/ogg"},
      {"mp3", "audio/mpeg"}, {"m4a", "audio/mp4"}, {"aac", "audio/aac"},
      {"wav", "audio/wav"}, {"ogg", "audio/ogg"}, {"oga", "audio/ogg"},
      {"opus", "audio/ogg"}, {"flac", "audio/flac"}, {"pdf", "application/pdf"},
      {"glb", "model/gltf-binary"}, {"gltf", "model/gltf+json"}, {"zip", "application/zip"},
  };
  // The directory part is cut off first, so that a dot in a folder name is not taken for an
  // extension: "/a.b/readme" has none and gets the generic type.
  auto slash = path.find_last_of('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  // Lower-casing makes "PHOTO.JPG" match "jpg". The parameter is unsigned char because
  // `std::tolower` is undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

namespace {

// Accepts digits only, over the whole text: "12x", a sign, or a value beyond 64 bits gives
// nothing.
std::optional<uint64_t> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

// Two kinds of refusal are kept apart. A header that can't be understood leaves `present` false,
// and the caller sends the whole file; a well-formed range that selects no bytes clears
// `satisfiable`, which becomes a 416.
RangeRequest parse_range(std::string_view header, uint64_t total, uint64_t max_length) {
  RangeRequest out;
  header = trim(header);
  if (header.rfind("bytes=", 0) != 0) return out;
  std::string_view ranges = trim(header.substr(6));
  auto dash = ranges.find('-');
  // A list such as "bytes=0-1,5-9" counts as no range at all.
  if (dash == std::string_view::npos || ranges.find(',') != std::string_view::npos) return out;
  std::string_view first_text = trim(ranges.substr(0, dash));
  std::string_view last_text = trim(ranges.substr(dash + 1));
  auto first = number(first_text);
  auto last = number(last_text);
  // Each side is empty or a number; "-" alone names nothing.
  if ((!first && !first_text.empty()) || (!last && !last_text.empty()) || (!first && !last)) return out;
  out.present = true;
  uint64_t begin, end;  // end exclusive
  if (!first) {  // suffix: the last n bytes
    // Asking for more than there is gives the whole file: "bytes=-500" of 200 bytes starts at 0.
    // "bytes=-0", or any suffix of an empty file, selects nothing.
    uint64_t n = std::min(*last, total);
    begin = total - n;
    end = total;
    if (n == 0) out.satisfiable = false;
  } else {
    begin = *first;
    end = last ? std::min(*last + 1, total) : total;
    // Offsets count from 0, so a start equal to `total` is already outside. Reversed bounds such
    // as "bytes=9-4" are refused here too.
    if (begin >= total || (last && *last < begin)) out.satisfiable = false;
  }
  if (!out.satisfiable) return out;
  // For "bytes=100-199" of a 150-byte file, `end` is 150 and the length 50. An open-ended request
  // on a large file is cut to `max_length`, and the client has to ask again for the rest.
  out.range = {begin, std::min(end - begin, max_length)};
  return out;
}

FileAnswer answer_file_request(const std::string& path, std::string_view range_header,
                               uint64_t max_range_length) {
  FileAnswer a;
  struct stat st {};
  // `c_str()` would end at an embedded NUL and name a different file, so such a path is refused
  // before `stat`. Directories, pipes and devices are answered as not found.
  if (has_nul(path) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    a.status = 404;
    a.content_type = "text/plain";
    return a;
  }
  a.content_type = mime_for_path(path);
  a.total = static_cast<uint64_t>(st.st_size);
  RangeRequest r = parse_range(range_header, a.total, max_range_length);
  if (!r.present) {
    // The status keeps its default of 200, also for an empty file.
    a.range = {0, a.total};
    return a;
  }
  if (!r.satisfiable) {
    a.status = 416;
    a.content_range = "bytes */" + std::to_string(a.total);
    return a;
  }
  a.status = 206;
  a.range = r.range;
  // The header's last position is inclusive, hence the minus one: first 100 with length 50 of 150
  // bytes gives "bytes 100-149/150".
  a.content_range = "bytes " + std::to_string(r.range.first) + "-" +
                    std::to_string(r.range.first + r.range.length - 1) + "/" +
                    std::to_string(a.total);
  return a;
}

// Only a failed open gives nothing. End of file or a read error ends the loop, and the bytes read
// so far are returned, possibly none, so callers must check the size.
std::optional<std::string> read_file_range(const std::string& path, ByteRange range) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out(range.length, '\0');
  size_t got = 0;
  while (got < range.length) {
    // `pread` may deliver less than asked, so each round continues at `got`, both in the buffer
    // and in the file.
    ssize_t n = ::pread(fd, out.data() + got, range.length - got, static_cast<off_t>(range.first + got));
    // An interrupted call has read nothing and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // The buffer was zero-filled to the full length; without this cut a short read would hand those
  // zeros out as file content.
  out.resize(got);
  return out;
}

}  // namespace bm
