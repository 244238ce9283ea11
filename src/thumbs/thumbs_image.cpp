// Image thumbnails: a cached, upright, reduced copy of a picture file, or
// "show the file itself" when it is small enough and already upright.
#include "thumbs/thumbs_image.h"

#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/orientation.h"
#include "imaging/resample.h"
#include "base/text_case.h"
#include "thumbs/thumbs_cache.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

// The text after the last dot of the file name; none for ".name".
std::string extension_of(const fs::path& path) {
  const std::string name = path.filename().native();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

struct Hit {
  std::optional<fs::path> src;
  uint32_t w = 0, h = 0;
};

std::optional<Hit> cached(const fs::path& dir, const std::string& stem) {
  const fs::path meta = dir / ("i" + stem + ".meta");
  auto text = read_utf8_file(meta);
  if (!text) return std::nullopt;
  auto tokens = split_white_space(*text);
  if (tokens.empty()) return std::nullopt;
  const uint32_t w = tokens.size() > 1 ? meta_number(tokens[1]) : 0;
  const uint32_t h = tokens.size() > 2 ? meta_number(tokens[2]) : 0;
  if (tokens[0] == "jpg" || tokens[0] == "png") {
    fs::path image = dir / ("i" + stem + "." + tokens[0]);
    if (!is_cached_file(image)) return std::nullopt;
    touch_cache_file(image);
    touch_cache_file(meta);
    return Hit{image, w, h};
  }
  if (tokens[0] == "direct" && w != 0) return Hit{std::nullopt, w, h};
  return std::nullopt;
}

}  // namespace

Result<Json> image_thumbnail(const fs::path& dir, const ThumbRequest& request) {
  const std::string stem = thumb_cache_key(key_text(request.path_text) + "|" + std::to_string(request.mtime) + "|" +
                                           std::to_string(request.size) + "|" + std::to_string(request.max_dim));
  if (auto hit = cached(dir, stem)) return thumb_result(hit->src, hit->w, hit->h);

  ThumbGate::Permit permit(image_thumb_gate());
  const std::string extension = extension_of(request.path);
  auto format = imaging::format_for_extension(extension);
  if (!format) {
    return Error::msg(extension.empty() ? "The image format could not be determined"
                                        : "The file extension `." + extension + "` was not recognized as an image format");
  }
  const std::string lower = lower_ascii(extension);
  const int orientation = (lower == "jpg" || lower == "jpeg") ? imaging::read_jpeg_orientation(request.path) : 1;
  imaging::DecodeOptions options;
  options.reduce_for_bound = request.max_dim;  // JPEGs decode at the smallest DCT scale that still covers it
  auto decoded = imaging::decode_file(request.path, *format, options);
  if (!decoded) return Error::msg(decoded.error());
  const uint32_t W = decoded.value().full_width, H = decoded.value().full_height;
  const bool swap = imaging::orientation_swaps_sides(orientation);
  const uint32_t w = swap ? H : W, h = swap ? W : H;
  if (w <= request.max_dim && h <= request.max_dim && orientation == 1) {
    write_text_file(dir / ("i" + stem + ".meta"), "direct " + std::to_string(w) + " " + std::to_string(h));
    return thumb_result(std::nullopt, w, h);
  }
  uint32_t tw, th;
  imaging::fit_within(W, H, request.max_dim, tw, th);
  imaging::Image thumb = imaging::apply_orientation(imaging::resize_box(decoded.value().image, tw, th), orientation);
  const bool alpha = imaging::has_alpha(thumb.format);
  const std::string ext = alpha ? "png" : "jpg";
  const fs::path file = dir / ("i" + stem + "." + ext);
  const std::string error = alpha ? imaging::write_png_file(thumb, file) : imaging::write_jpeg_file(thumb, file, 85);
  if (!error.empty()) return Error::msg(error);
  write_text_file(dir / ("i" + stem + ".meta"), ext + " " + std::to_string(w) + " " + std::to_string(h));
  return thumb_result(file, w, h);
}

}  // namespace bm
