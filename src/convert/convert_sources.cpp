/*
 * Turns one source path into converted files beside it, or into an error message. convert_file
 * checks the path, then picks a route by extension: a board, a document the format table can read
 * as a picture, or a plain picture. picture_routes then chooses between handing the file to ffmpeg
 * and decoding it here for resizing and encoding. The picture routes end in finish, which moves
 * the source to the Trash once the output is written. convert_images_job applies convert_file to a
 * list through convert_each.
 */
#include "convert/convert_sources.h"

#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/text_case.h"
#include "regfile/regular_file.h"
#include "convert/convert_encode.h"
#include "convert/convert_ffmpeg_image.h"
#include "convert/convert_videos.h"
#include "imaging/decode.h"
#include "readers/format_table.h"

namespace bm {
namespace {

using Paths = std::vector<std::string>;

// A source picture's file; the decoders bound the pixels it may declare.
constexpr uint64_t kMaxSourceBytes = 1ull << 30;

// Borrows everything from convert_file's arguments and locals, so a Source must not outlive that
// call or be kept by a route.
struct Source {
  const std::string& path;
  const std::string& folder;
  std::string_view stem;
  bool avif;
};

// The decoder the table of formats names for the path's extension.
std::optional<imaging::Format> format_by_extension(const std::string& path) {
  const auto extension = file_extension(path);
  if (!extension) return std::nullopt;
  const formats::Format* format = format_table().by_extension("image", *extension);
  // A listed format can lack a decoder, so an empty answer covers both an unknown extension and a
  // known one that cannot be decoded here.
  return format ? format->decoder : std::nullopt;
}

// The source read whole (regular files only, so a FIFO never blocks) and
// decoded by its first bytes, else by its extension.
Result<imaging::Image> decode_source(const std::string& path) {
  regfile::FileRead file = regfile::read_regular_file(path, kMaxSourceBytes);
  if (file.err != 0) return Error::msg(os_error_text(file.err));
  auto format = imaging::sniff_format(file.bytes);
  // The content wins over the name: PNG data in a file called photo.jpg is decoded as PNG. The
  // extension counts only when the first bytes are not recognised.
  if (!format) format = format_by_extension(path);
  if (!format) return Error::msg("디코드 실패: unsupported image format");
  auto decoded = imaging::decode(*format, file.bytes, kConversionDecode);
  if (!decoded) return Error::msg("디코드 실패: " + decoded.error());
  return std::move(decoded.value().image);
}

// Decodes the whole picture just to look at its pixel format. A source that fails to decode counts
// as opaque, so the caller goes on and a later step has to report the failure.
bool source_has_alpha(const std::string& path) {
  auto image = decode_source(path);
  return image && imaging::has_alpha(image.value().format);
}

// The output and, when asked, the source in the Trash.
Result<Paths> finish(const Source& source, const std::string& output, const ImageJobOptions& options) {
  // When the output has the source's own path, trashing the source would take the fresh result
  // with it.
  if (options.delete_original && output != source.path) {
    if (Status trashed = trash_original(source.path); !trashed) return trashed.error();
  }
  return Paths{encode_path(output)};
}

// The route for pictures already decoded into memory. It takes the image by value so that the
// resize can consume it without a copy.
Result<Paths> write_picture(const Source& source, imaging::Image image, const ImageJobOptions& options,
                            const JobHooks& hooks) {
  // An icon target ignores the resize option and passes the decoded picture on at its own size.
  if (options.target.format != "ico") image = apply_resize(options.resize, std::move(image));
  auto output = write_converted(image, source.folder, source.stem, options.target, &hooks);
  if (!output) return output.error();
  return finish(source, output.value(), options);
}

// The extension follows the target format, so the reserved name already shows what the file will
// hold.
Result<std::string> reserve_for(const Source& source, const ImageJobOptions& options) {
  return reserve_output_path(source.folder, source.stem, target_extension(options.target.format));
}

// WebM from anything, GIF and WebP from an AVIF: ffmpeg reads the source.
Result<Paths> ffmpeg_output_route(const Source& source, const ImageJobOptions& options, const JobHooks& hooks) {
  // An AVIF has its streams looked up by ffprobe. For other pictures the first video stream of the
  // input is used, and a decode settles whether there is alpha. Both happen before a name is
  // reserved.
  const FfmpegSource streams = source.avif ? ffprobe_streams(source.path, &hooks)
                                           : FfmpegSource{"0:v:0", std::nullopt, source_has_alpha(source.path)};
  auto output = reserve_for(source, options);
  if (!output) return output.error();
  Status done = encode_animation_ffmpeg(source.path, output.value(), options.target.format, options.target.quality,
                                        streams, scale_filter(options.resize), &hooks);
  if (!done) return done.error();
  return finish(source, output.value(), options);
}

// No scale filter is passed on this route, so it must be taken only when the resize keeps the
// size, as picture_routes checks.
Result<Paths> avif_still_route(const Source& source, const ImageJobOptions& options, const JobHooks& hooks) {
  const bool alpha = source_has_alpha(source.path);
  auto output = reserve_for(source, options);
  if (!output) return output.error();
  Status done = encode_avif_ffmpeg(source.path, output.value(), options.target.quality, alpha, &hooks);
  if (!done) return done.error();
  return finish(source, output.value(), options);
}

// The order of the tests matters. PNG to WebM takes the ffmpeg route, AVIF to GIF does too, but
// PNG to GIF is decoded and goes through write_picture.
Result<Paths> picture_routes(const Source& source, const ImageJobOptions& options, const JobHooks& hooks) {
  const std::string& format = options.target.format;
  if (format == "webm" || (source.avif && (format == "webp" || format == "gif"))) {
    return ffmpeg_output_route(source, options, hooks);
  }
  // AVIF with a real resize falls through to the decoded route, where apply_resize can work on the
  // pixels.
  if (format == "avif" && resize_keeps_size(options.resize)) return avif_still_route(source, options, hooks);
  auto image = source.avif ? decode_avif_frame(source.path, &hooks) : decode_source(source.path);
  if (!image) return image.error();
  return write_picture(source, std::move(image.value()), options, hooks);
}

// Only the path's extension is lowered, so `wanted` must be given in lower case: "A.AVIF" matches
// "avif".
bool has_extension(const std::string& path, std::string_view wanted) {
  const auto extension = file_extension(path);
  return extension && lower_ascii(*extension) == wanted;
}

}  // namespace

// The checks run before any route because the routes rely on them: an absolute path, an existing
// parent folder part and a stem to name the output after. Boards are tested ahead of the format
// table, and whatever neither claims is treated as a picture.
Result<Paths> convert_file(const std::string& source, const ImageJobOptions& options, const JobHooks& hooks,
                           const SourceStep& step) {
  // A NUL byte would end the path early in system calls, which would then act on a different file.
  if (has_nul(source)) return Error::msg(kUnreadableName);
  if (!source.starts_with('/')) return Error::msg(kNotAbsolute);
  const auto folder = parent_folder(source);
  if (!folder) return Error::msg(kNoParentFolder);
  const std::string name = last_component(source);
  const std::string stem = name_stem(name);
  if (stem.empty()) return Error::msg(kUnreadableName);
  if (has_extension(source, "pur")) return export_board(source, *folder, stem, options, hooks, step);
  if (const auto extension = file_extension(source)) {
    if (const formats::Format* format = format_table().picture_source(*extension)) {
      return convert_document(*format, source, *folder, stem, options, hooks);
    }
  }
  // The temporary Source lives until picture_routes returns, which is long enough because the
  // result holds its own strings.
  return picture_routes(Source{source, *folder, stem, has_extension(source, "avif")}, options, hooks);
}

Result<ConvResult> convert_images_job(const std::vector<std::string>& sources, const ImageJobOptions& options,
                                      const JobHooks& hooks) {
  return convert_each(sources, hooks,
                      [&](const std::string& source, const std::string& name, uint64_t index, uint64_t total) {
                        return convert_file(source, options, hooks, SourceStep{name, index, total});
                      });
}

}  // namespace bm
