/*
 * Decodes the JSON text of a packed listing into plain records that compare by value.
 * unpack_listing drives the rest: packed_digits expands the number columns, then each name is
 * rebuilt from the one before it, so records must be decoded in order from the first. Names are
 * cut and joined as UTF-16 because the lengths count UTF-16 units; utf16_of and utf8_of convert at
 * either end.
 */
#pragma once
// Reads a packed listing (fsops/fsops_entry.h) back into records, as the
// pages do, so that tests and benches can check what the pages receive.
// Archive listings carry their packed sizes beside it (zipfs/zipfs.h).
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace bm::test {

struct PackedRecord {
  std::string name;
  uint64_t size = 0;
  uint64_t packed = 0;
  int64_t modified = 0;
  bool is_dir = false;
  bool operator==(const PackedRecord&) const = default;
};

// `count` numbers of a digits text (base 32, the last digit of each from ']').
inline std::vector<uint64_t> packed_digits(const std::string& text, size_t count) {
  // A character below ']' carries a number on and one from ']' up closes it: "1]" gives 1 * 32 + 0
  // = 32, while "^" alone gives 1.
  std::vector<uint64_t> out;
  out.reserve(count);
  uint64_t value = 0;
  for (unsigned char c : text) {
    if (c < ']') {
      value = value * 32 + (c - '0');
    } else {
      out.push_back(value * 32 + (c - ']'));
      value = 0;
    }
  }
  // A text that stops early reads as zeros up to count, and surplus numbers are dropped.
  out.resize(count);
  return out;
}

inline std::u16string utf16_of(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // The mask keeps the lead byte's own bits: five with one following byte, four with two, three
    // with three.
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
    i += extra + 1;
    if (code < 0x10000) {
      out.push_back(static_cast<char16_t>(code));
    } else {
      // Codes above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and
      // 0xDE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
  }
  return out;
}

inline std::string utf8_of(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | code >> 6));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | code >> 12));
      out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | code >> 18));
      out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

// The records of a packed listing's text (its name, numbers and folder flag;
// `packed` where the listing carries packed sizes).
inline std::vector<PackedRecord> unpack_listing(const std::string& text) {
  bm::Json p = bm::Json::parse(text);
  const size_t n = p["n"].get<size_t>();
  auto lengths = packed_digits(p["lengths"].get<std::string>(), n);
  auto shared = packed_digits(p["shared"].get<std::string>(), 2 * n);
  auto sizes = packed_digits(p["sizes"].get<std::string>(), n);
  auto mtimes = packed_digits(p["mtimes"].get<std::string>(), n);
  std::vector<uint64_t> packs(n, 0);
  if (p.contains("packs")) packs = packed_digits(p["packs"].get<std::string>(), n);
  const std::u16string middles = utf16_of(p["names"].get<std::string>());
  const std::string flags = p["flags"].get<std::string>();
  const int64_t mbase = p["mbase"].get<int64_t>();
  std::vector<PackedRecord> out(n);
  std::u16string prev;
  size_t at = 0;
  for (size_t i = 0; i < n; ++i) {
    // After "a1.txt", the name "a2.txt" has head 1, tail 4 and length 6, so only "2" comes from
    // middles. head + tail must not exceed the length, nor tail the previous name's size, or the
    // unsigned subtraction wraps; the first record has no previous name and needs a tail of 0.
    const size_t head = shared[2 * i], tail = shared[2 * i + 1];
    const size_t middle = lengths[i] - head - tail;
    std::u16string name = prev.substr(0, head) + middles.substr(at, middle) + prev.substr(prev.size() - tail);
    at += middle;
    out[i] = {utf8_of(name), sizes[i], packs[i], mbase + static_cast<int64_t>(mtimes[i]), ((flags[i] - '0') & 1) != 0};
    prev = std::move(name);
  }
  // An entry holds index, size and modified, and overwrites what the columns gave, so this must
  // follow the loop, which assigns whole records.
  for (const auto& w : p["wide"]) {
    out[w[0].get<size_t>()].size = w[1].get<uint64_t>();
    out[w[0].get<size_t>()].modified = w[2].get<int64_t>();
  }
  if (p.contains("widePacks")) {
    for (const auto& w : p["widePacks"]) out[w[0].get<size_t>()].packed = w[1].get<uint64_t>();
  }
  return out;
}

}  // namespace bm::test
