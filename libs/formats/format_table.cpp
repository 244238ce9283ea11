/*
 * Answers which registered format fits an extension or a file's first bytes. Lookups walk the list
 * in the order of `add`, so the earliest matching entry wins. They return pointers into that
 * vector, and a later `add` may move its elements, so registration has to be finished before a
 * result is kept.
 */
#include "formats/format_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "regfile/regular_file.h"

namespace formats {

namespace {

// Only A-Z change, whatever the locale; bytes of UTF-8 text pass through as they are.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

void FormatTable::add(Format format) {
  // Lookups lower just the wanted text and then compare exactly, so an entry stored as "PNG" would
  // never be found.
  for (std::string& extension : format.extensions) extension = lower_ascii(extension);
  formats_.push_back(std::move(format));
}

const Format* FormatTable::by_extension(std::string_view family, std::string_view extension) const {
  if (extension.empty()) return nullptr;
  const std::string wanted = lower_ascii(extension);
  for (const Format& format : formats_) {
    if (format.family != family) continue;
    if (std::find(format.extensions.begin(), format.extensions.end(), wanted) != format.extensions.end()) {
      return &format;
    }
  }
  return nullptr;
}

const Format* FormatTable::by_content(std::string_view family, std::string_view head) const {
  for (const Format& format : formats_) {
    // An entry without a sniff is passed over; calling an empty std::function throws.
    if (format.family == family && format.sniff && format.sniff(head)) return &format;
  }
  return nullptr;
}

const Format* FormatTable::identify(std::string_view family, const std::string& path) const {
  // A claimed extension settles it without opening the file, even when the content is of another
  // kind.
  if (const Format* format = by_extension(family, extension_of(path))) return format;
  const std::string head = read_head(path);
  return head.empty() ? nullptr : by_content(family, head);
}

const Format* FormatTable::picture_source(std::string_view extension) const {
  if (extension.empty()) return nullptr;
  const std::string wanted = lower_ascii(extension);
  for (const Format& format : formats_) {
    if (!format.picture) continue;
    if (std::find(format.extensions.begin(), format.extensions.end(), wanted) != format.extensions.end()) {
      return &format;
    }
  }
  return nullptr;
}

std::string extension_of(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // ".." needs its own test, as its last dot is at 1, not 0. "a.tar.gz" gives "gz", and "name."
  // gives an empty text.
  if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
  return std::string(name.substr(dot + 1));
}

std::string read_head(const std::string& path, size_t count) {
  // Only a regular file: a device is never opened, a FIFO never waited on.
  const int fd = regfile::open_regular_file(path).fd;
  if (fd < 0) return {};
  std::string head(count, '\0');
  size_t done = 0;
  // A read may deliver less than asked, so it repeats until `count` bytes, the end of the file or
  // an error; bytes read before an error are kept.
  while (done < count) {
    const ssize_t n = ::read(fd, head.data() + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  // Cuts the zero padding, so a sniff sees just bytes that came from the file.
  head.resize(done);
  return head;
}

}  // namespace formats
