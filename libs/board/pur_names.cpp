/*
 * Judges images by name: is_image_path looks at a path's extension, and image_mime turns a stored
 * format name into a MIME type. Both ignore case for ASCII letters only, so other bytes pass
 * unchanged.
 */
#include <algorithm>
#include <array>

#include "pur_reader.h"
#include "pur_utf8.h"

namespace purefile {
namespace {

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The last component of a path written with either separator.
std::string_view last_component(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  // A path made only of separators is empty by now and stays empty, which is_image_path rejects.
  auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool is_image_path(std::string_view path) {
  static constexpr std::array<std::string_view, 11> kImageExts = {
      "png", "jpg", "gif", "bmp", "svg", "tif", "ico", "jpeg", "webp", "tiff", "avif"};
  std::string_view name = last_component(path);
  if (name.empty() || name == "." || name == "..") return false;
  auto dot = name.rfind('.');
  // The dot needs text on both sides: ".png" and "photo." have no extension, while "a.tar.PNG"
  // gives "PNG".
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  std::string_view ext = name.substr(dot + 1);
  if (!is_valid_utf8(ext)) return false;
  return std::find(kImageExts.begin(), kImageExts.end(), ascii_lower(ext)) != kImageExts.end();
}

// A missing format, or one not listed here such as "TIFF", falls back to image/png.
std::string image_mime(const std::optional<std::string>& format) {
  std::string f = format ? ascii_upper(*format) : std::string();
  if (f == "JPG" || f == "JPEG") return "image/jpeg";
  if (f == "GIF") return "image/gif";
  if (f == "BMP") return "image/bmp";
  if (f == "SVG") return "image/svg+xml";
  if (f == "WEBP") return "image/webp";
  return "image/png";
}

}  // namespace purefile
