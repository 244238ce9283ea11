/*
 * Turns a fixed list of picture kinds into table entries whose closures call the image layer.
 * `picture` is left empty, so `picture_source` passes these entries by and a conversion decodes
 * such files itself. The "jpeg" and "jfif" entries share a decoder and therefore a sniff; as
 * "jpeg" is added first, a lookup by content answers it for both.
 */
#include "formats/images.h"

#include "imaging/decode.h"
#include "imaging/orientation.h"

namespace formats {

namespace {

struct ImageFormat {
  const char* name;
  imaging::Format format;
  std::vector<std::string> extensions;
  bool oriented;  // thumbnails turn the picture by its Exif orientation
};

Format image_format(const ImageFormat& spec) {
  // The closures capture this copy because they outlive `spec`, which belongs to a local array of
  // `register_images`.
  const imaging::Format decoder = spec.format;
  Format format;
  format.name = spec.name;
  format.family = "image";
  format.extensions = spec.extensions;
  format.decoder = decoder;
  format.sniff = [decoder](std::string_view head) { return imaging::sniff_format(head) == decoder; };
  format.preview = [decoder](const std::string& path, const PreviewOptions& options) -> PreviewOutcome {
    imaging::DecodeOptions decode_options;
    decode_options.reduce_for_bound = options.bound;
    auto decoded = imaging::decode_file(path, decoder, decode_options);
    if (!decoded) return PreviewOutcome::failure(decoded.error());
    Preview preview;
    // The size the header declares, not that of `image`, which is smaller when a JPEG was decoded
    // at a reduced scale.
    preview.about.width = decoded.value().full_width;
    preview.about.height = decoded.value().full_height;
    preview.image = std::move(decoded.value().image);
    // Success here carries a picture in `image` with `stored` empty; the "keeps no picture" answer
    // does not arise.
    return std::optional<Preview>(std::move(preview));
  };
  // Reading the orientation never fails.
  if (spec.oriented) {
    // Fills in the orientation alone; width and height stay 0, meaning unknown.
    format.metadata = [](const std::string& path) -> MetadataOutcome {
      Metadata metadata;
      metadata.orientation = imaging::read_jpeg_orientation(path);
      return metadata;
    };
  }
  return format;
}

}  // namespace

void register_images(FormatTable& table) {
  const ImageFormat kImages[] = {
      {"png", imaging::Format::Png, {"png", "apng"}, false},
      {"jpeg", imaging::Format::Jpeg, {"jpg", "jpeg"}, true},
      // JFIF files decode as JPEG, but their thumbnails keep the stored
      // orientation.
      {"jfif", imaging::Format::Jpeg, {"jfif"}, false},
      {"gif", imaging::Format::Gif, {"gif"}, false},
      {"webp", imaging::Format::WebP, {"webp"}, false},
      {"bmp", imaging::Format::Bmp, {"bmp"}, false},
      {"ico", imaging::Format::Ico, {"ico"}, false},
  };
  for (const ImageFormat& spec : kImages) table.add(image_format(spec));
}

}  // namespace formats
