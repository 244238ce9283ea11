// Pictures the page renders itself (kind f of the cache): stored under the
// page's own key, byte for byte, with the page's meta text beside them.
#include "thumbs/thumbs_front.h"

#include "imaging/encode.h"
#include "thumbs/thumbs_cache.h"

namespace bm {

namespace fs = std::filesystem;

Result<std::string> decode_base64_strict(std::string_view text) {
  auto value_of = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return Error::msg("Invalid input length.");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++padding;
        continue;
      }
      v[k] = padding ? -1 : value_of(c);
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
      return Error::msg("Invalid last symbol " + std::to_string(static_cast<unsigned char>(text[i + 3 - padding])) +
                        ", offset " + std::to_string(i + 3 - padding) + ".");
    }
  }
  return out;
}

Result<std::string> put_front_thumb(const fs::path& dir, std::string_view key, std::string_view data_url,
                                    const std::optional<std::string>& meta) {
  const std::string stem = thumb_cache_key(key);
  constexpr std::string_view kScheme = "data:", kMarker = ";base64,";
  if (!data_url.starts_with(kScheme)) return Error::msg("dataURL 형식이 아님");
  const std::string_view rest = data_url.substr(kScheme.size());
  const size_t marker = rest.find(kMarker);
  if (marker == std::string_view::npos) return Error::msg("dataURL 형식이 아님");
  const std::string_view media = rest.substr(0, marker);
  std::string ext;
  if (media == "image/png") {
    ext = "png";
  } else if (media == "image/jpeg") {
    ext = "jpg";
  } else {
    return Error::msg("지원하지 않는 썸네일 형식: " + std::string(media));
  }
  auto bytes = decode_base64_strict(rest.substr(marker + kMarker.size()));
  if (!bytes) return bytes.error();
  const fs::path image = dir / ("f" + stem + "." + ext);
  if (auto error = imaging::write_bytes(image, bytes.value()); !error.empty()) return Error::msg(error);
  if (meta) write_text_file(dir / ("f" + stem + ".txt"), *meta);
  return page_path(image);
}

Json find_front_thumb(const fs::path& dir, std::string_view key) {
  const std::string stem = thumb_cache_key(key);
  fs::path image = dir / ("f" + stem + ".png");
  if (!is_cached_file(image)) {
    image = dir / ("f" + stem + ".jpg");
    if (!is_cached_file(image)) return nullptr;
  }
  touch_cache_file(image);
  auto meta = read_utf8_file(dir / ("f" + stem + ".txt"));
  Json found = Json::object();
  found["src"] = page_path(image);
  found["meta"] = meta ? Json(*meta) : Json(nullptr);
  return found;
}

}  // namespace bm
