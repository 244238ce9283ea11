#pragma once
// Pictures ffmpeg writes or reads for the image conversions: still AVIF,
// animated GIF and WebP and WebM made from one input, the first frame of an
// AVIF decoded through a temporary PNG, and which streams of an AVIF carry
// the picture and its alpha plane (ffprobe).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"
#include "convert/convert_image.h"
#include "imaging/image.h"

namespace bm {

// Which streams of the single input make the picture.
struct FfmpegSource {
  std::string label = "0:v:0";              // stream specifier, used as [label]
  std::optional<std::string> alpha_label;  // a grey stream merged in as alpha
  bool has_alpha = false;                   // WebM and WebP keep an alpha plane
};

// The arguments after the head of a still AVIF (alpha as a second plane).
std::vector<std::string> avif_still_args(uint8_t quality, bool alpha);
// The arguments after the head of an animation ("gif", "webp", "webm") of
// `source`, with `extra_filter` chained after the source stage; "-an" last.
Result<std::vector<std::string>> animation_args(std::string_view format, uint8_t quality, const FfmpegSource& source,
                                                const std::optional<std::string>& extra_filter);
// The one-frame WebM of a still picture.
std::vector<std::string> webm_still_args(uint8_t quality, bool alpha);

// ffmpeg's scale filter for a resize: none when the size stays.
std::optional<std::string> scale_filter(const Resize& resize);

// The streams ffprobe lists ("index=…|pix_fmt=…|nb_frames=…" lines) read as
// the picture's source: the longest non-grey stream, and a grey stream of
// as many frames as its alpha.
FfmpegSource parse_probe_streams(std::string_view output);
// ffprobe run on `source`; the default source when it is missing or fails.
FfmpegSource ffprobe_streams(const std::string& source, const JobHooks* hooks);

// Both write `output` (already reserved) from `input`; on failure the output
// is removed and the message is ffmpeg's last error line. `hooks` lets a
// cancel stop ffmpeg.
Status encode_avif_ffmpeg(const std::string& input, const std::string& output, uint8_t quality, bool alpha,
                          const JobHooks* hooks);
Status encode_animation_ffmpeg(const std::string& input, const std::string& output, std::string_view format,
                               uint8_t quality, const FfmpegSource& source,
                               const std::optional<std::string>& extra_filter, const JobHooks* hooks);

// The first frame of an AVIF as a picture, through a hidden temporary PNG
// beside it that is gone when this returns.
Result<imaging::Image> decode_avif_frame(const std::string& source, const JobHooks* hooks);

}  // namespace bm
