/*
 * Reads one capped window of a file and lays it out as text, one line for each 16 bytes. The
 * labels start from the position the window really used, not the offset asked for. The JSON form
 * carries that position, the file's total and the number of bytes shown, so a caller can work out
 * the next offset.
 */
#include "fsops/fsops_hex.h"

#include <algorithm>

#include "fsops/fsops_file_window.h"

namespace bm::fsops {
namespace {

constexpr size_t kBytesPerLine = 16;
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kMiddleDot = "\xC2\xB7";

// Digits come out lowest first and are written back reversed: 0x1A2B is stored as B, 2, A, 1 and
// printed as 00001A2B. Values above eight digits widen the column and are not cut.
void append_offset(std::string& out, uint64_t value) {
  char digits[16];
  int n = 0;
  do {
    digits[n++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int pad = n; pad < 8; ++pad) out += '0';
  while (n > 0) out += digits[--n];
}

void append_line(std::string& out, std::string_view line, uint64_t position) {
  append_offset(out, position);
  out += "  ";
  for (size_t i = 0; i < kBytesPerLine; ++i) {
    if (i == 8) out += ' ';
    if (i < line.size()) {
      auto b = static_cast<uint8_t>(line[i]);
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 0xF];
      out += ' ';
    } else {
      // Missing bytes of a short last line take the same three columns, keeping the text column
      // aligned.
      out += "   ";
    }
  }
  out += ' ';
  for (char c : line) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b <= 0x7E) out += c;
    else out += kMiddleDot;
  }
  out += '\n';
}

}  // namespace

std::string hex_dump(std::string_view bytes, uint64_t position) {
  std::string out;
  size_t lines = (bytes.size() + kBytesPerLine - 1) / kBytesPerLine;
  // Sixteen bytes take 48 columns plus the gap; each may become a two-byte dot, and the last 8
  // leave room for 16-digit offsets.
  out.reserve(lines * (8 + 2 + 49 + 1 + 2 * kBytesPerLine + 1 + 8));
  for (size_t start = 0; start < bytes.size(); start += kBytesPerLine) {
    append_line(out, bytes.substr(start, kBytesPerLine), position + start);
  }
  return out;
}

bm::Json hex_chunk_json(const HexChunk& chunk) {
  bm::Json out = bm::Json::object();
  out["text"] = chunk.text;
  out["total"] = chunk.total;
  out["offset"] = chunk.offset;
  out["shown"] = chunk.shown;
  return out;
}

Result<HexChunk> read_hex(const std::string& path, uint64_t offset, uint64_t max_bytes) {
  auto window = read_file_window(path, offset, std::min(max_bytes, kHexWindowCap));
  if (!window.ok()) return window.error();
  const FileWindow& w = window.value();
  return HexChunk{hex_dump(w.bytes, w.position), w.total, w.position, w.bytes.size()};
}

}  // namespace bm::fsops
