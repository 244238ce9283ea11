#include "clip/clip_format.h"

#include <cerrno>
#include <cstring>

#include "regfile/regular_file.h"

#include "clip/clip_file.h"
#include "clip/clip_preview.h"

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

}  // namespace

void register_clip(FormatTable& table) {
  Format format;
  format.name = "clip";
  format.family = "paint";
  format.extensions = {"clip"};
  format.sniff = [](std::string_view head) { return head.substr(0, 8) == "CSFCHUNK"; };
  format.preview = [](const std::string& path, const PreviewOptions&) { return read_preview(path); };
  format.metadata = read_metadata;
  table.add(std::move(format));
}

}  // namespace formats
