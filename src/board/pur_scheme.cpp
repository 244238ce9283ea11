#include "board/pur_scheme.h"

#include <charconv>
#include <optional>

namespace bm {
namespace {

// A decimal with at most the one sign the part allows; nothing for any other
// character, an empty part or a value out of range.
template <class T>
std::optional<T> parse_decimal(std::string_view s, bool minus_allowed) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || (minus_allowed && s[0] == '-'))) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
  std::string digits = negative ? "-" + std::string(s) : std::string(s);
  T value{};
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

struct ImageAddress {
  uint32_t token;
  int64_t id;
};

std::optional<ImageAddress> parse_address(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto token = parse_decimal<uint32_t>(path.substr(0, slash), false);
  auto id = parse_decimal<int64_t>(path.substr(slash + 1), true);
  if (!token || !id) return std::nullopt;
  return ImageAddress{*token, *id};
}

// Pictures are shown, never run: no type sniffing, and an SVG opened on its
// own gets no scripts and no outside resources.
std::vector<std::pair<std::string, std::string>> image_headers(const std::string& mime) {
  std::vector<std::pair<std::string, std::string>> h = {
      {"Cache-Control", "no-store"},
      {"Access-Control-Allow-Origin", "*"},
      {"X-Content-Type-Options", "nosniff"},
  };
  if (mime == "image/svg+xml") {
    h.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; img-src data:; sandbox");
  }
  return h;
}

}  // namespace

BoardImageAnswer answer_board_image(PurState& state, std::string_view path) {
  auto address = parse_address(path);
  if (!address) return {};
  std::lock_guard lock(state.mutex);
  auto board = state.boards.find(address->token);
  if (board == state.boards.end()) return {};
  auto image = board->second.find(address->id);
  if (image == board->second.end()) return {};
  return {200, image->second.mime, image_headers(image->second.mime), *image->second.bytes};
}

}  // namespace bm
