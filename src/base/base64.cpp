/*
 * Converts bytes to padded base64 text and back, treating three bytes as one 24-bit number cut
 * into four 6-bit symbols. Decoding has a single implementation, which reports the first fault
 * with its offset; the optional-returning form calls it and drops the reason. No state is kept
 * between calls.
 */
#include "base/base64.h"

#include <cstdint>
#include <utility>

namespace bm {
namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Answers -1 for '=' as well, so the decoder must recognise padding before it calls this.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts keep bytes from 0x80 up from being sign-extended over their neighbours where char
    // is signed. "Man" becomes 0x4D616E and then "TWFu".
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(n >> s) & 63];
  }
  if (i < bytes.size()) {
    // One or two bytes remain, with zero bits filling the gap: "M" gives "TQ==" and "Ma" gives
    // "TWE=".
    uint32_t n = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= uint8_t(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> base64_decode_checked(std::string_view text) {
  if (text.size() % 4 != 0) return Error::msg("Invalid input length.");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding counts only in the last two places of the final group; any other '=' falls through
      // to sextet and is refused.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++padding;
        continue;
      }
      // Once padding has begun, another symbol is an error: "TQ=A" fails on symbol 65 at offset 3.
      v[k] = padding ? -1 : sextet(c);
      if (v[k] < 0) {
        return Error::msg("Invalid symbol " + std::to_string(static_cast<unsigned char>(c)) + ", offset " +
                          std::to_string(i + k) + ".");
      }
    }
    const uint32_t n = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
    out.push_back(char(n >> 16));
    if (padding < 2) out.push_back(char(n >> 8 & 0xFF));
    if (padding < 1) out.push_back(char(n & 0xFF));
    // Bits left over beside the padding must be zero, as the standard asks.
    if ((padding == 1 && (n & 0xFF) != 0) || (padding == 2 && (n & 0xFFFF) != 0)) {
      // 3 - padding is the place of the last real symbol. "TR==" gives n = 0x4D1000, whose low 16
      // bits are not zero, so 'R' (82) at offset 1 is reported.
      return Error::msg("Invalid last symbol " + std::to_string(static_cast<unsigned char>(text[i + 3 - padding])) +
                        ", offset " + std::to_string(i + 3 - padding) + ".");
    }
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  auto bytes = base64_decode_checked(text);
  // The leftover-bit check applies here too, so "TR==" gives nullopt.
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

}  // namespace bm
