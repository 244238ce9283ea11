/*
 * Extracts the target of a shell link from its bytes alone, without looking at the disk.
 * parse_shell_link checks the header and then moves one offset through the optional blocks in file
 * order, so a wrong step in one block misplaces all that follow. Offsets inside LinkInfo count
 * from the start of that block, or of the network block within it. Numeric reads need a holds()
 * check first, while the text readers check for themselves and answer nullopt. shell_link_target
 * finally chooses between the LinkInfo path and the relative path.
 */
#include "fsops/recent_shell_link.h"

#include <vector>

#include "base/text_encoding.h"

namespace bm::fsops {
namespace {

constexpr uint32_t kHeaderSize = 76;
// The last header field read is the four-byte size at offset 52, which ends at 56.
constexpr size_t kMinimumLinkBytes = 56;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kCommonNetworkRelativeLink = 0x2;

bool is_ascii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

// Bounds-checked little-endian reads over the whole file.
class LinkBytes {
 public:
  explicit LinkBytes(std::string_view bytes) : bytes_(bytes) {}

  // Offsets and lengths are built from 16-bit and 32-bit fields but added in 64 bits, so the sum
  // cannot wrap round to a small number and pass.
  bool holds(uint64_t offset, uint64_t n) const { return offset + n <= bytes_.size(); }
  // Neither this nor u32 checks the range: the caller must have called holds() for these bytes.
  uint32_t u16(uint64_t offset) const { return byte(offset) | byte(offset + 1) << 8; }
  uint32_t u32(uint64_t offset) const {
    return byte(offset) | byte(offset + 1) << 8 | byte(offset + 2) << 16 |
           static_cast<uint32_t>(byte(offset + 3)) << 24;
  }

  // Bytes up to a zero byte: ASCII as it is, else EUC-KR (a byte-order mark
  // may say otherwise), else UTF-8 with replacements.
  std::optional<std::string> terminated_bytes(uint64_t offset) const {
    if (offset >= bytes_.size()) return std::nullopt;
    size_t end = bytes_.find('\0', offset);
    // Text that reaches the end of the file without a zero byte is refused, not cut short.
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view raw = bytes_.substr(offset, end - offset);
    if (is_ascii(raw)) return std::string(raw);
    Decoded decoded = decode_with_bom(TextEncoding::EucKr, raw);
    if (!decoded.had_errors) return decoded.text;
    return decode_text(TextEncoding::Utf8, raw).text;
  }

  // UTF-16LE units up to a zero unit.
  std::optional<std::string> terminated_wide(uint64_t offset) const {
    // Steps by whole units, so the zero high byte of a plain letter (41 00 for "A") does not end
    // the text.
    for (uint64_t at = offset; holds(at, 2); at += 2) {
      if (u16(at) == 0) return decode_text(TextEncoding::Utf16Le, bytes_.substr(offset, at - offset)).text;
    }
    return std::nullopt;
  }

  // A u16 count, then that many characters; `offset` moves past them.
  std::optional<std::string> counted(uint64_t& offset, bool unicode) const {
    if (!holds(offset, 2)) return std::nullopt;
    // The count is in characters, the length in bytes: a count of 3 at offset 100 in a Unicode
    // link means 6 bytes, and `offset` moves to 108. On failure `offset` stays where it was.
    uint64_t length = static_cast<uint64_t>(u16(offset)) * (unicode ? 2 : 1);
    if (!holds(offset + 2, length)) return std::nullopt;
    std::string_view raw = bytes_.substr(offset + 2, length);
    offset += 2 + length;
    return decode_text(unicode ? TextEncoding::Utf16Le : TextEncoding::Utf8, raw).text;
  }

 private:
  uint32_t byte(uint64_t offset) const { return static_cast<uint8_t>(bytes_[offset]); }
  // A view, not a copy: the caller's bytes must outlive this object.
  std::string_view bytes_;
};

std::string without_trailing(std::string_view text, char c) {
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return std::string(text);
}

std::optional<std::string> local_base_path(const LinkBytes& b, uint64_t l, uint32_t header_size) {
  // A header of 36 bytes or more has room for the Unicode offsets at 28 and 32. They are preferred
  // when the first is not zero; a zero falls through to the byte strings below.
  if (header_size > 35) {
    if (!b.holds(l, 32)) return std::nullopt;
    if (uint32_t unicode_offset = b.u32(l + 28); unicode_offset != 0) {
      auto base = b.terminated_wide(l + unicode_offset);
      if (!base || !b.holds(l, 36)) return std::nullopt;
      // The suffix is appended as it is, with no separator added. One that cannot be read counts
      // as empty, so the base path alone is still returned.
      if (uint32_t suffix_offset = b.u32(l + 32); suffix_offset != 0) {
        *base += b.terminated_wide(l + suffix_offset).value_or("");
      }
      return base;
    }
  }
  if (!b.holds(l, 20)) return std::nullopt;
  auto base = b.terminated_bytes(l + b.u32(l + 16));
  if (!base || !b.holds(l, 28)) return std::nullopt;
  if (uint32_t suffix_offset = b.u32(l + 24); suffix_offset != 0) {
    *base += b.terminated_bytes(l + suffix_offset).value_or("");
  }
  return base;
}

std::optional<std::string> network_path(const LinkBytes& b, uint64_t l) {
  if (!b.holds(l, 24)) return std::nullopt;
  // Two steps of offsets: the field at 20 leads from LinkInfo to the network block, and the field
  // at 8 there leads from that block to the share name.
  uint64_t link = l + b.u32(l + 20);
  if (!b.holds(link, 12)) return std::nullopt;
  auto net_name = b.terminated_bytes(link + b.u32(link + 8));
  if (!net_name || !b.holds(l, 28)) return std::nullopt;
  uint32_t suffix_offset = b.u32(l + 24);
  if (suffix_offset == 0) return net_name;
  auto suffix = b.terminated_bytes(l + suffix_offset);
  if (!suffix || suffix->empty()) return net_name;
  // Exactly one backslash joins the two, whether or not the share name ends in one: "\\srv\share"
  // and "docs\a.txt" give "\\srv\share\docs\a.txt".
  return without_trailing(*net_name, '\\') + "\\" + *suffix;
}

std::optional<std::string> link_info_path(const LinkBytes& b, uint64_t l) {
  if (!b.holds(l, 12)) return std::nullopt;
  uint32_t flags = b.u32(l + 8);
  // The local flag is tested first, so it wins when both are set, even if its path then proves
  // unreadable.
  if (flags & kVolumeIdAndLocalBasePath) return local_base_path(b, l, b.u32(l + 4));
  if (flags & kCommonNetworkRelativeLink) return network_path(b, l);
  return std::nullopt;
}

std::vector<std::string_view> split_any(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The end counts as a separator, so the last part is pushed too; testing it first keeps
    // text[i] in range. Empty parts are kept: "/home" gives "" and "home", and joining them
    // restores the leading slash.
    if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::optional<ShellLink> parse_shell_link(std::string_view bytes) {
  LinkBytes b(bytes);
  if (bytes.size() < kMinimumLinkBytes || b.u32(0) != kHeaderSize) return std::nullopt;
  ShellLink link;
  link.flags = b.u32(20);
  link.file_attributes = b.u32(24);
  link.file_size = b.u32(52);
  uint64_t next = kHeaderSize;
  if (link.flags & link_flag::has_id_list) {
    if (!b.holds(0, 78)) return std::nullopt;
    // The list's own size field takes two bytes after the 76-byte header, hence 78: a list of 20
    // bytes puts the next block at 98.
    next = 78 + b.u16(kHeaderSize);
  }
  if (link.flags & link_flag::has_link_info) {
    if (!b.holds(next, 4)) return std::nullopt;
    // Failing to find a path here is not fatal: the block's size still leads to the strings, which
    // may hold a relative path.
    link.link_info_path = link_info_path(b, next);
    next += b.u32(next);
  }
  bool unicode = link.flags & link_flag::is_unicode;
  // The string data in its fixed order; reading stops where it runs out.
  std::pair<uint32_t, std::optional<std::string>*> fields[] = {
      {link_flag::has_name, nullptr},
      {link_flag::has_relative_path, &link.relative_path},
      {link_flag::has_working_dir, &link.working_dir},
      {link_flag::has_arguments, &link.arguments},
  };
  // A field whose flag is clear takes no bytes at all, so the order of this table must match the
  // file.
  for (auto& [flag, field] : fields) {
    if (!(link.flags & flag)) continue;
    auto text = b.counted(next, unicode);
    if (!text) {
      // The target needs the name to be skipped and the path to be read.
      if (flag == link_flag::has_name || flag == link_flag::has_relative_path) {
        link.strings_readable = false;
      }
      // Without a length for this string the start of the next one is unknown. A failure in the
      // working folder or the arguments leaves the target usable.
      break;
    }
    // The name has no field: it is read only to move the offset past it.
    if (field != nullptr) *field = std::move(text);
  }
  return link;
}

std::string resolve_link_relative_path(std::string_view base, std::string_view relative, char separator) {
  // The parts below are views into this string, so it has to live until they are joined. Base
  // "C:\Recent" with "..\Docs\a.txt" gives "C:\Docs\a.txt".
  std::string trimmed_base = without_trailing(base, separator);
  std::vector<std::string_view> parts = split_any(trimmed_base, std::string_view(&separator, 1));
  for (std::string_view part : split_any(relative, "\\/")) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // The first part is the drive, or the empty part before a leading slash; keeping it keeps
      // the path absolute.
      if (parts.size() > 1) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::optional<std::string> shell_link_target(const ShellLink& link, std::string_view base, char separator) {
  if (link.link_info_path && link.link_info_path->size() > 1) return link.link_info_path;
  if (!link.strings_readable || !link.relative_path) return std::nullopt;
  return resolve_link_relative_path(base, *link.relative_path, separator);
}

}  // namespace bm::fsops
