#pragma once
// The preview picture a SketchUp file carries: an entry of the container's
// ZIP, or in older files a "CDib" record, else the first whole PNG or JPEG
// stream in the bytes. The picture is handed over as stored, never decoded.
#include <optional>
#include <string>
#include <string_view>

namespace skp {

enum class PictureKind { Png, Jpeg };

struct Preview {
  std::string bytes;
  PictureKind kind = PictureKind::Png;
};

// PNG by its signature, JPEG by FF D8 FF; none otherwise.
std::optional<PictureKind> picture_kind(std::string_view bytes);

// The preview of older files (after their header was recognised).
std::optional<Preview> find_legacy_skp_preview(std::string_view bytes);

// The preview of any SketchUp file: the container's entries when it opens
// as one, else the scan of older files when it begins like one.
std::optional<Preview> find_skp_preview(std::string bytes);

}  // namespace skp
