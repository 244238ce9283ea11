// Image thumbnails: a cached, upright, reduced copy of a picture file, or
// "show the file itself" when it is small enough and already upright.
#include "thumbs/thumbs_image.h"

#include "imaging/encode.h"
#include "imaging/orientation.h"
#include "imaging/resample.h"
#include "thumbs/thumbs_cache.h"
#include "readers/format_table.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

// An empty `src` tells the page to show the original file. `w` and `h` are the full picture's
// sides after orientation, not the thumbnail's.
struct Hit {
  std::optional<fs::path> src;
  uint32_t w = 0, h = 0;
};

// The meta file is read first because its first word gives the picture's extension: "jpg 3000
// 4000", "png 800 600" or "direct 640 480". Anything unreadable or unknown counts as a miss, and
// the caller renders again.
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
  // Time, size and bound are part of the key, so an edited file or another bound gets its own
  // entry and old ones need no invalidation.
  const std::string stem = thumb_cache_key(key_text(request.path_text) + "|" + std::to_string(request.mtime) + "|" +
                                           std::to_string(request.size) + "|" + std::to_string(request.max_dim));
  if (auto hit = cached(dir, stem)) return thumb_result(hit->src, hit->w, hit->h);

  // Taken after the cache lookup, so hits do not wait here; it is held until the return, through
  // decoding, resizing and writing.
  ThumbGate::Permit permit(image_thumb_gate());
  // The extension alone chooses the decoder: a picture named for another
  // format fails with that decoder's error.
  const std::string extension = formats::extension_of(request.path);
  const formats::Format* format = format_table().by_extension("image", extension);
  if (format == nullptr) {
    return Error::msg(extension.empty() ? "The image format could not be determined"
                                        : "The file extension `." + extension + "` was not recognized as an image format");
  }
  // A format without a metadata reader, or a failed metadata read, is treated as upright.
  int orientation = 1;
  if (format->metadata) {
    auto metadata = format->metadata(request.path);
    if (metadata) orientation = metadata.value().orientation;
  }
  formats::PreviewOptions options;
  options.bound = request.max_dim;  // JPEGs decode at the smallest DCT scale that still covers it
  auto decoded = format->preview(request.path, options);
  if (!decoded) return Error::msg(decoded.error());
  if (!decoded.value()) return Error::msg("The image has no picture");
  formats::Preview& preview = *decoded.value();
  // `about` holds the picture's own size; `preview.image` may already be decoded smaller, so its
  // sides must not be reported.
  const uint32_t W = preview.about.width, H = preview.about.height;
  const bool swap = imaging::orientation_swaps_sides(orientation);
  const uint32_t w = swap ? H : W, h = swap ? W : H;
  if (w <= request.max_dim && h <= request.max_dim && orientation == 1) {
    write_text_file(dir / ("i" + stem + ".meta"), "direct " + std::to_string(w) + " " + std::to_string(h));
    return thumb_result(std::nullopt, w, h);
  }
  uint32_t tw, th;
  // The fit uses the unrotated sides because resizing comes before the turn. With a bound of 256,
  // 4000 x 3000 becomes 256 x 192, then 192 x 256 if the orientation swaps sides; the bound is
  // square, so it still fits.
  imaging::fit_within(W, H, request.max_dim, tw, th);
  imaging::Image thumb = imaging::apply_orientation(imaging::resize_box(preview.image, tw, th), orientation);
  const bool alpha = imaging::has_alpha(thumb.format);
  const std::string ext = alpha ? "png" : "jpg";
  const fs::path file = dir / ("i" + stem + "." + ext);
  const std::string error = alpha ? imaging::write_png_file(thumb, file) : imaging::write_jpeg_file(thumb, file, 85);
  if (!error.empty()) return Error::msg(error);
  // Written only once the picture is stored, so a failed encode adds no meta file naming it.
  write_text_file(dir / ("i" + stem + ".meta"), ext + " " + std::to_string(w) + " " + std::to_string(h));
  return thumb_result(file, w, h);
}

}  // namespace bm
