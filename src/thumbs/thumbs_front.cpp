// Pictures the page renders itself (kind f of the cache): stored under the
// page's own key, byte for byte, with the page's meta text beside them.
#include "thumbs/thumbs_front.h"

#include "base/base64.h"
#include "imaging/encode.h"
#include "thumbs/thumbs_cache.h"

namespace bm {

namespace fs = std::filesystem;

// Takes the data URL apart by position: in "data:image/png;base64,AAAA" the media type is the text
// between the scheme and the marker, and the payload follows the marker. Parsing and decoding
// finish before anything is written, so a malformed URL leaves the cache untouched.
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
  // The type has to match exactly; extra parameters before the marker are refused. It also fixes
  // the extension that find_front_thumb looks for.
  if (media == "image/png") {
    ext = "png";
  } else if (media == "image/jpeg") {
    ext = "jpg";
  } else {
    return Error::msg("지원하지 않는 썸네일 형식: " + std::string(media));
  }
  auto bytes = base64_decode_checked(rest.substr(marker + kMarker.size()));
  if (!bytes) return bytes.error();
  const fs::path image = dir / ("f" + stem + "." + ext);
  // The picture goes first, and its failure ends the call before any meta text is written. A
  // failed meta write is not reported.
  if (auto error = imaging::write_bytes(image, bytes.value()); !error.empty()) return Error::msg(error);
  if (meta) write_text_file(dir / ("f" + stem + ".txt"), *meta);
  return page_path(image);
}

Json find_front_thumb(const fs::path& dir, std::string_view key) {
  const std::string stem = thumb_cache_key(key);
  // The extension is not part of the key, so both are tried, PNG first.
  fs::path image = dir / ("f" + stem + ".png");
  if (!is_cached_file(image)) {
    image = dir / ("f" + stem + ".jpg");
    if (!is_cached_file(image)) return nullptr;
  }
  touch_cache_file(image);
  auto meta = read_utf8_file(dir / ("f" + stem + ".txt"));
  Json found = Json::object();
  found["src"] = page_path(image);
  // Null when the text file is missing, unreadable or not valid UTF-8; the picture is answered all
  // the same.
  found["meta"] = meta ? Json(*meta) : Json(nullptr);
  return found;
}

}  // namespace bm
