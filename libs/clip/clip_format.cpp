#include "clip/clip_format.h"

#include <cerrno>
#include <cstring>

#include "regfile/regular_file.h"

#include "clip/clip_file.h"
#include "clip/clip_image.h"
#include "clip/clip_preview.h"
#include "clip/clip_render.h"

namespace formats {

namespace {

// The painting program keeps documents far below this.
constexpr uint64_t kMaxClipFileBytes = 4ull << 30;

// The whole document: the container is walked from memory.
imaging::Outcome<clip::ClipFile> open_document(const std::string& path) {
  regfile::FileRead read = regfile::read_regular_file(path, kMaxClipFileBytes);
  if (read.err != 0) return imaging::Outcome<clip::ClipFile>::failure(imaging::system_error_text(read.err));
  auto file = clip::open_clip(read.bytes);
  if (!file) return imaging::Outcome<clip::ClipFile>::failure(file.error().display());
  return std::move(*file);
}

MetadataOutcome read_metadata(const std::string& path) {
  auto file = open_document(path);
  if (!file) return MetadataOutcome::failure(file.error());
  auto canvas = clip::read_canvas(file.value());
  if (!canvas) return MetadataOutcome::failure(canvas.error().display());
  Metadata about;
  about.width = canvas->width;
  about.height = canvas->height;
  return about;
}

// The stored PNG with the canvas size; none when the document keeps no
// usable preview (its preview row cannot be read, or holds no bytes).
PreviewOutcome read_preview(const std::string& path) {
  auto file = open_document(path);
  if (!file) return PreviewOutcome::failure(file.error());
  auto canvas = clip::read_canvas(file.value());
  if (!canvas) return PreviewOutcome::failure(canvas.error().display());
  auto stored = clip::read_preview(file.value());
  if (!stored || !*stored) return std::optional<Preview>{};
  Preview preview;
  preview.stored = std::move((*stored)->png);
  preview.about.width = canvas->width;
  preview.about.height = canvas->height;
  return std::optional<Preview>(std::move(preview));
}

// ---- the whole picture, for a conversion --------------------------------------

// Failures below carry the whole text a user is shown as their message; the
// kind only tells a cancel from the rest.
using Picture = clip::ClipResult<clip::RgbaImage>;
clip::ClipError shown(std::string text) { return {clip::ClipErrorKind::Malformed, std::move(text)}; }

clip::ClipResult<clip::ClipFile> open_for_picture(const std::string& path) {
  regfile::FileRead read = regfile::read_regular_file(path, kMaxClipFileBytes);
  if (read.err != 0) {
    return shown(".clip 열기 실패: " + clip::ClipError{clip::ClipErrorKind::Io, imaging::system_error_text(read.err)}.display());
  }
  auto file = clip::open_clip(read.bytes);
  if (!file) return shown(".clip 열기 실패: " + file.error().display());
  return std::move(file.value());
}

// The render asks about a cancel on every tile, so a cancel stops even a
// document of thousands of layers within moments.
Picture rendered(const clip::ClipFile& file, const PictureOptions& options) {
  clip::RenderControl control;
  control.cancelled = options.cancelled;
  auto render = clip::render_clip(file, control);
  if (!render && render.error().kind == clip::ClipErrorKind::Cancelled) return render.error();
  if (!render) return shown("합성 실패: " + render.error().display());
  return std::move(render.value());
}

// The preview when it has the canvas size; else the render when it agrees
// with the preview, else the preview at its own size. No preview: the render.
Picture whole_picture(const clip::ClipFile& file, const PictureOptions& options) {
  auto canvas = clip::read_canvas(file);
  if (!canvas) return shown(canvas.error().display());
  auto stored = clip::read_preview(file);
  if (!stored) return shown(stored.error().display());
  if (!stored.value()) return rendered(file, options);
  auto preview = clip::decode_png_rgba(stored.value()->png);
  if (!preview) return shown("프리뷰 디코드 실패: " + preview.error().display());
  if (preview->width == canvas->width && preview->height == canvas->height) return std::move(preview.value());
  auto render = rendered(file, options);
  if (!render) return render.error();
  if (clip::render_matches_preview(render.value(), preview.value())) return std::move(render.value());
  return std::move(preview.value());
}

PictureOutcome as_outcome(Picture picture) {
  PictureOutcome out;
  if (!picture) {
    out.cancelled = picture.error().kind == clip::ClipErrorKind::Cancelled;
    out.error = picture.error().message;
    return out;
  }
  clip::RgbaImage& rgba = picture.value();
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(uint64_t(rgba.width), uint64_t(rgba.height), &bytes) ||
      __builtin_mul_overflow(bytes, uint64_t(4), &bytes) || rgba.pixels.size() < bytes) {
    out.error = "이미지 버퍼 크기가 맞지 않습니다";
    return out;
  }
  rgba.pixels.resize(bytes);
  imaging::Image image;
  image.width = rgba.width;
  image.height = rgba.height;
  image.format = imaging::PixelFormat::Rgba8;
  image.pixels = std::move(rgba.pixels);
  out.image = std::move(image);
  return out;
}

PictureOutcome read_picture(const std::string& path, const PictureOptions& options) {
  auto file = open_for_picture(path);
  if (!file) return as_outcome(file.error());
  return as_outcome(whole_picture(file.value(), options));
}

}  // namespace

void register_clip(FormatTable& table) {
  Format format;
  format.name = "clip";
  format.family = "paint";
  format.extensions = {"clip"};
  format.sniff = [](std::string_view head) { return head.substr(0, 8) == "CSFCHUNK"; };
  format.preview = [](const std::string& path, const PreviewOptions&) { return read_preview(path); };
  format.metadata = read_metadata;
  format.picture = read_picture;
  table.add(std::move(format));
}

}  // namespace formats
