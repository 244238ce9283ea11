#pragma once
// The container of current SketchUp files: two length-prefixed UTF-16
// strings (the format name and the version), a block that starts "VFF", then
// a ZIP archive holding model.dat, the material folders and the previews.
// The archive is read in place over its byte range of the file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skp {

// Entries are refused above this size (before anything is allocated), so a
// small file cannot ask for a huge buffer.
inline constexpr uint64_t kMaxEntryBytes = 512ull << 20;

struct SkpError {
  enum class Kind { NotSketchUp, MalformedHeader, Zip, Io };
  Kind kind = Kind::Io;
  std::string detail;   // the first string, the message, or the reader's text
  uint64_t offset = 0;  // malformed header only

  static SkpError header(uint64_t at, std::string message) { return {Kind::MalformedHeader, std::move(message), at}; }
  static SkpError zip(std::string message) { return {Kind::Zip, std::move(message), 0}; }
  static SkpError io(std::string message) { return {Kind::Io, std::move(message), 0}; }
  // The display text ("malformed header at offset 0x1c: …", "zip error: …").
  std::string text() const;
};

// A value or an error, as every reader of this library answers.
template <class T, class E>
struct Expected {
  std::optional<T> value;
  E error{};
  Expected(T v) : value(std::move(v)) {}  // NOLINT: implicit on purpose
  Expected(E e) : error(std::move(e)) {}  // NOLINT
  bool ok() const { return value.has_value(); }
  explicit operator bool() const { return ok(); }
  T& operator*() { return *value; }
  const T& operator*() const { return *value; }
  T* operator->() { return &*value; }
  const T* operator->() const { return &*value; }
};

struct SkpContainer {
  std::string bytes;  // the whole file
  std::string format_name;
  std::string version;  // as stored, braces included
  std::string vff_block;
  size_t zip_offset = 0;

  std::string_view archive() const { return std::string_view(bytes).substr(zip_offset); }
};

// UTF-16LE code units to UTF-8. Strict: false at an unpaired surrogate.
// Lossy: such a unit becomes U+FFFD, and the unit after an unpaired high
// surrogate is read on its own.
bool utf16le_to_utf8(std::string_view units, std::string& out, bool lossy = false);

// Reads one string at `pos` and moves `pos` past it.
Expected<std::string, SkpError> read_mfc_string(std::string_view bytes, size_t& pos);

Expected<SkpContainer, SkpError> parse_skp_container(std::string bytes);
// The same checks without taking the bytes (the container's `bytes` stay empty).
Expected<SkpContainer, SkpError> read_container_header(std::string_view bytes);

// The whole uncompressed entry whose stored name equals `name` exactly.
Expected<std::string, SkpError> read_entry(const SkpContainer& container, std::string_view name);
// The same over any in-memory ZIP archive.
Expected<std::string, SkpError> read_zip_entry(std::string_view archive, std::string_view name);

// Entry names in central-directory order.
Expected<std::vector<std::string>, SkpError> entry_names(const SkpContainer& container);

}  // namespace skp
