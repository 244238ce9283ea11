#pragma once
// The table of file formats the application reads pictures from. Each reader
// enters its format once, through its own `register_<format>`: the extensions
// it claims, a sniff of the first bytes, its preview, its metadata and, for a
// document the image decoders cannot read, its whole picture. The thumbnail
// commands and the picture conversion look formats up here and never name a
// reader.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/decode.h"
#include "imaging/image.h"

namespace formats {

// What a reader learns of a document without decoding its content.
struct Metadata {
  uint32_t width = 0, height = 0;  // the document's own size; 0 when unknown
  int orientation = 1;             // Exif orientation (1-8) where the format stores one
  std::vector<std::pair<std::string, std::string>> fields;  // further facts, e.g. {"version", "PSB"}
};

// A picture of the document: one the file keeps as it is (JPEG or PNG bytes)
// or pixels the reader decoded.
struct Preview {
  std::string stored;
  imaging::Image image;
  Metadata about;  // what reading the preview learnt of the document on the way
};

struct PreviewOptions {
  // Pictures that can decode smaller may stop at the smallest size that
  // still covers bound x bound.
  std::optional<uint32_t> bound;
};

// A preview; none when the file is readable but keeps no picture (worth
// remembering); a failure when the file cannot be read as this format.
using PreviewOutcome = imaging::Outcome<std::optional<Preview>>;
using MetadataOutcome = imaging::Outcome<Metadata>;

struct PictureOptions {
  // Asked as the work goes on; true stops it. Empty: never stopped.
  std::function<bool()> cancelled;
};

// A document's whole picture (8-bit RGBA), or the text of why there is none;
// `cancelled` when the work stopped because PictureOptions::cancelled said so.
struct PictureOutcome {
  std::optional<imaging::Image> image;
  std::string error;
  bool cancelled = false;
};

struct Format {
  std::string name;    // "psd", "blend", "png"
  std::string family;  // formats served by one command: "image", "paint", "blend"
  std::vector<std::string> extensions;  // lower case, without the dot
  std::function<bool(std::string_view head)> sniff;  // the first kSniffBytes of a file (fewer when shorter)
  std::function<PreviewOutcome(const std::string& path, const PreviewOptions& options)> preview;
  std::function<MetadataOutcome(const std::string& path)> metadata;  // empty when the reader has none
  // The image decoder that reads files of this format (formats of the image
  // layer); a conversion decodes such a file by it when its bytes are not
  // recognised.
  std::optional<imaging::Format> decoder;
  // The whole picture a conversion starts from; empty where the image
  // decoders read the file themselves.
  std::function<PictureOutcome(const std::string& path, const PictureOptions& options)> picture;
};

inline constexpr size_t kSniffBytes = 64;

class FormatTable {
 public:
  void add(Format format);

  // The format of `family` that claims the extension (any letter case).
  const Format* by_extension(std::string_view family, std::string_view extension) const;
  // The first format of `family` whose sniff accepts these bytes.
  const Format* by_content(std::string_view family, std::string_view head) const;
  // By the extension of the path's file name, else by the file's first bytes.
  const Format* identify(std::string_view family, const std::string& path) const;
  // The format, of any family, that gives a conversion the whole picture of
  // files with this extension (any letter case); null when none does.
  const Format* picture_source(std::string_view extension) const;

  const std::vector<Format>& formats() const { return formats_; }

 private:
  std::vector<Format> formats_;
};

// The text after the last dot of the last path component, as it is written;
// empty for ".name", "..", and names without a dot.
std::string extension_of(std::string_view path);

// Up to `count` bytes from the start of the file; empty when it cannot be read.
std::string read_head(const std::string& path, size_t count = kSniffBytes);

}  // namespace formats
