/*
 * Loads a file into memory and hands the bytes to the decoder of the format the caller names.
 * `decode_file` does not compare that format with the content; `sniff_format` is a separate step
 * for callers that want the bytes to decide.
 */
#include "decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace imaging {
namespace {

// Files are read, not mapped: a file cut short by another program while it is
// decoded must end in an error, not a bus error.
constexpr uint64_t kMaxFileBytes = 1ull << 30;

// Returns the error text, empty on success; `out` is meaningful only then.
std::string read_file(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return system_error_text(errno);
  struct stat st {};
  std::string error;
  if (fstat(fd, &st) != 0) {
    error = system_error_text(errno);
  } else if (S_ISDIR(st.st_mode)) {
    // Opening a directory read-only succeeds, so it has to be caught here, before the read.
    error = system_error_text(EISDIR);
  } else if (uint64_t(st.st_size) > kMaxFileBytes) {
    error = "file of " + std::to_string(st.st_size) + " bytes is too large to decode";
  } else {
    // The size is fixed at this point: bytes appended later are not read, and a reported size of 0
    // reads nothing.
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = system_error_text(errno);
        break;
      }
      if (n == 0) break;
      done += size_t(n);
    }
    // If the file shrank meanwhile, the decoder gets a shorter stream instead of one padded with
    // zeros.
    out.resize(done);
  }
  ::close(fd);
  return error;
}

}  // namespace

Outcome<Decoded> decode(Format format, std::string_view bytes, const DecodeOptions& options) {
  switch (format) {
    case Format::Png: return decode_png(bytes, options);
    case Format::Jpeg: return decode_jpeg(bytes, options);
    case Format::Gif: return decode_gif(bytes, options);
    case Format::WebP: return decode_webp(bytes, options);
    case Format::Bmp: return decode_bmp(bytes, options);
    case Format::Ico: return decode_ico(bytes, options);
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return Outcome<Decoded>::failure("unknown format");
}

std::optional<Format> sniff_format(std::string_view b) {
  // `substr` clamps the length, so input shorter than the prefix compares unequal without a size
  // check.
  auto starts = [&](std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; };
  if (starts(std::string_view("\x89PNG\r\n\x1a\n", 8))) return Format::Png;
  if (starts("\xFF\xD8\xFF")) return Format::Jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
  // The size test must come first: `substr(8, 4)` throws when fewer than 8 bytes are there.
  if (b.size() >= 12 && starts("RIFF") && b.substr(8, 4) == "WEBP") return Format::WebP;
  if (starts("BM")) return Format::Bmp;
  // The explicit lengths matter: built from the bare literal, the view would end at its first zero
  // byte, be empty and match any input.
  if (starts(std::string_view("\0\0\1\0", 4)) || starts(std::string_view("\0\0\2\0", 4))) return Format::Ico;
  return std::nullopt;
}

Outcome<Decoded> decode_file(const std::string& path, Format format, const DecodeOptions& options) {
  std::string bytes;
  if (auto error = read_file(path, bytes); !error.empty()) return Outcome<Decoded>::failure(error);
  return decode(format, bytes, options);
}

}  // namespace imaging
