#include "thumbs/thumbs_previews.h"

#include <sys/stat.h>

#include <optional>

#include "imaging/decode.h"
#include "imaging/encode.h"
#include "thumbs/thumbs_cache.h"
#include "readers/format_table.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPictureExtensions[] = {"jpg", "png"};

// The stored picture "<name>.jpg" or "<name>.png", when the cache has one.
std::optional<fs::path> find_picture(const fs::path& dir, const std::string& name) {
  for (const char* extension : kPictureExtensions) {
    fs::path picture = dir / (name + "." + extension);
    if (is_cached_file(picture)) return picture;
  }
  return std::nullopt;
}

struct Picture {
  std::string bytes;
  const char* extension;
};

// A picture kept in the document goes to the cache byte for byte; decoded
// pixels become a PNG. None when neither is possible.
std::optional<Picture> picture_of(const formats::Preview& preview) {
  if (!preview.stored.empty()) {
    if (imaging::sniff_format(preview.stored) == imaging::Format::Jpeg) return Picture{preview.stored, "jpg"};
    if (imaging::sniff_format(preview.stored) == imaging::Format::Png) return Picture{preview.stored, "png"};
    return std::nullopt;
  }
  auto png = imaging::encode_png(preview.image);
  if (!png) return std::nullopt;
  return Picture{std::move(png.value()), "png"};
}

// The preview of the document as the table's format reads it; none when the
// file keeps no picture (remembered), a failure when it cannot be read.
formats::PreviewOutcome read_preview(std::string_view family, const std::string& path) {
  const formats::Format* format = format_table().identify(family, path);
  if (format == nullptr || !format->preview) return formats::PreviewOutcome::failure("no reader for this document");
  return format->preview(path, {});
}

}  // namespace

Json paint_preview(const fs::path& dir, const PreviewRequest& request) {
  const std::string stem = thumb_cache_key("psd|" + key_text(request.path_text) + "|" + std::to_string(request.mtime) +
                                           "|" + std::to_string(request.size));
  const std::string name = "p" + stem;
  const fs::path meta = dir / (name + ".meta");
  if (auto text = read_utf8_file(meta)) {
    if (*text == "none") {
      touch_cache_file(meta);
      return nullptr;
    }
    auto tokens = split_white_space(*text);
    const uint32_t w = tokens.size() > 0 ? meta_number(tokens[0]) : 0;
    const uint32_t h = tokens.size() > 1 ? meta_number(tokens[1]) : 0;
    if (auto picture = find_picture(dir, name); w != 0 && picture) {
      touch_cache_file(*picture);
      touch_cache_file(meta);
      return thumb_result(picture, w, h);
    }
  }
  // A document no reader of the table reads (or that does not read as its
  // format) answers nothing and is not remembered: a later reader may.
  auto preview = read_preview("paint", request.path);
  if (!preview) return nullptr;
  if (!preview.value()) {
    write_text_file(meta, "none");
    return nullptr;
  }
  const formats::Preview& found = *preview.value();
  auto picture = picture_of(found);
  if (!picture) return nullptr;
  const fs::path file = dir / (name + "." + picture->extension);
  if (!imaging::write_bytes(file, picture->bytes).empty()) return nullptr;
  write_text_file(meta, std::to_string(found.about.width) + " " + std::to_string(found.about.height));
  return thumb_result(file, found.about.width, found.about.height);
}

namespace {

// A document's own picture copied into the cache under kind letter `kind`,
// keyed by "<prefix>|path|seconds|size". Files without a picture are
// remembered with a "none" meta file; so are files the reader fails on when
// `remember_failures` (a file that cannot be read at all never is).
struct StoredPreview {
  const char* kind;
  const char* prefix;
  const char* family;
  bool remember_failures;
};

Json stored_preview(const fs::path& dir, const StoredPreview& form, const std::string& path_text,
                    const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  const int64_t seconds = st.st_mtim.tv_sec > 0 ? st.st_mtim.tv_sec : 0;
  const std::string stem = thumb_cache_key(std::string(form.prefix) + "|" + key_text(path_text) + "|" +
                                           std::to_string(seconds) + "|" + std::to_string(uint64_t(st.st_size)));
  const std::string name = form.kind + stem;
  const fs::path meta = dir / (name + ".meta");
  if (auto picture = find_picture(dir, name)) {
    touch_cache_file(*picture);
    return page_path(*picture);
  }
  if (read_utf8_file(meta) == std::optional<std::string>("none")) {
    touch_cache_file(meta);
    return nullptr;
  }
  auto preview = read_preview(form.family, path);
  if (!preview && !form.remember_failures) return nullptr;
  std::optional<Picture> picture;
  if (preview && preview.value()) picture = picture_of(*preview.value());
  if (!picture) {
    write_text_file(meta, "none");
    return nullptr;
  }
  const fs::path file = dir / (name + "." + picture->extension);
  if (!imaging::write_bytes(file, picture->bytes).empty()) return nullptr;
  return page_path(file);
}

}  // namespace

Json blend_preview(const fs::path& dir, const std::string& path_text, const std::string& path) {
  // Every failure is remembered: the file stays as it is until it changes,
  // and its key changes with it.
  return stored_preview(dir, {"t", "blendthumb", "blend", true}, path_text, path);
}

Json skp_preview(const fs::path& dir, const std::string& path_text, const std::string& path) {
  return stored_preview(dir, {"s", "skp", "skp", false}, path_text, path);
}

}  // namespace bm
