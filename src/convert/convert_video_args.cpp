/*
 * Builds the ffmpeg arguments that stand between the input and the output path. build_video_args
 * is the entry point: transparent AVIF and GIF need a filter graph of their own and return early,
 * while other targets get an optional -vf chain followed by the encoder settings from target_set.
 * Quality from 1 to 100 is mapped by crf_text onto the scale of each CRF encoder. Nothing is run
 * or stored here.
 */
#include "convert/convert_video_args.h"

#include <cmath>

#include "http/http_client.h"

namespace bm {
namespace {

using Args = std::vector<std::string>;

void append(Args& to, const Args& more) { to.insert(to.end(), more.begin(), more.end()); }

bool is_one_of(const std::string& value, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (value == name) return true;
  }
  return false;
}

// The rate filter comes first, so frames it drops are never scaled. The chain is empty when
// neither option is set, and callers then leave the filter out.
std::string filter_chain(const VideoOpts& opts) {
  std::string chain;
  if (opts.fps > 0) chain = "fps=" + plain_decimal(opts.fps);
  if (opts.width != 0) {
    if (!chain.empty()) chain += ",";
    // A height of -2 keeps the aspect ratio and rounds to an even number, which 4:2:0 video needs:
    // 1920x1080 at width 640 becomes 640x360.
    chain += "scale=" + std::to_string(opts.width) + ":-2:flags=lanczos";
  }
  return chain;
}

Args target_set(const VideoOpts& opts, int q, bool transparent) {
  const std::string pix = transparent ? "yuva420p" : "yuv420p";
  const std::string& f = opts.format;
  if (f == "webm") {
    // libvpx-vp9 treats -crf as constant quality only when the bit rate is 0; otherwise the rate
    // would cap it. Quality 75 gives 75 / -100 * 28 + 48 = 27.
    Args args{"-c:v", "libvpx-vp9", "-crf", crf_text(q, 28, 48), "-b:v", "0", "-row-mt", "1", "-pix_fmt", pix};
    if (opts.audio) append(args, {"-c:a", "libopus", "-b:a", "128k"});
    return args;
  }
  if (f == "webp") return {"-c:v", "libwebp", "-q:v", std::to_string(q), "-loop", "0", "-pix_fmt", pix};
  if (f == "avif") {
    // Only opaque AVIF gets here, because build_video_args handles the transparent kind before
    // calling this.
    Args args = avif_encoder_args(uint8_t(q));
    append(args, {"-pix_fmt", "yuv420p"});
    return args;
  }
  // The H.264 settings below use yuv420p, which has no alpha channel, so a transparent MOV takes
  // ProRes 4444 instead.
  if (f == "mov" && transparent) {
    Args args{"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"};
    if (opts.audio) append(args, {"-c:a", "pcm_s16le"});
    return args;
  }
  if (f == "mp3") return {"-vn", "-c:a", "libmp3lame", "-q:a", "2"};
  if (f == "m4a") return {"-vn", "-c:a", "aac", "-b:a", "192k"};
  if (f == "wav") return {"-vn", "-c:a", "pcm_s16le"};
  // The fallback for mp4, mkv, opaque mov and any format not named above. Quality 75 gives 75 /
  // -100 * 18 + 34 = 20.5, which rounds to the even 20.
  Args args{"-c:v", "libx264", "-crf", crf_text(q, 18, 34), "-preset", "medium", "-pix_fmt", "yuv420p"};
  // Moves the index to the front of the file, so playback can begin before the whole file has
  // arrived.
  if (f == "mp4") append(args, {"-movflags", "+faststart"});
  if (opts.audio) append(args, {"-c:a", "aac", "-b:a", "192k"});
  return args;
}

}  // namespace

VideoOpts video_opts_from_json(const Json& opts) {
  VideoOpts v;
  v.format = opts.at("format").get<std::string>();
  v.quality = opts.at("quality").get<uint8_t>();
  v.width = opts.at("width").get<uint32_t>();
  v.fps = opts.at("fps").get<double>();
  v.alpha = opts.at("alpha").get<bool>();
  v.audio = opts.at("audio").get<bool>();
  v.delete_original = opts.at("deleteOriginal").get<bool>();
  return v;
}

int normalised_quality(uint8_t quality) { return quality == 0 ? 1 : quality > 100 ? 100 : quality; }

// A lower CRF means better quality, hence the negative slope: with k 28 and b 48, quality 100
// gives 20 and quality 1 gives 47.72, so 48.
std::string crf_text(int q, double k, double b) {
  const double value = double(q) / -100.0 * k + b;
  return std::to_string(static_cast<long long>(std::nearbyint(value)));
}

Args avif_encoder_args(uint8_t quality) {
  const int q = normalised_quality(quality);
  return {"-c:v", "libaom-av1", "-crf", crf_text(q, 35, 55), "-b:v", "0", "-cpu-used", "6", "-row-mt", "1"};
}

Args build_video_args(const VideoOpts& opts) {
  const int q = normalised_quality(opts.quality);
  const std::string chain = filter_chain(opts);
  const std::string prefix = chain.empty() ? "" : chain + ",";
  const std::string& f = opts.format;
  const bool transparent = opts.alpha && is_one_of(f, {"webm", "webp", "avif", "mov"});
  if (f == "avif" && transparent) {
    // AVIF carries transparency as a second, grey picture. The frames are split, the alpha of one
    // copy is extracted, and both results are mapped as separate streams with their own pixel
    // formats.
    Args args{"-filter_complex", "[0:v]" + prefix + "format=yuva420p,split[m][t];[t]alphaextract[a]",
              "-map", "[m]", "-map", "[a]"};
    append(args, avif_encoder_args(opts.quality));
    append(args, {"-pix_fmt:v:0", "yuv420p", "-pix_fmt:v:1", "gray", "-an"});
    return args;
  }
  if (f == "gif") {
    // A GIF holds few colours, so one copy of the frames yields a palette and the other is drawn
    // with it. The user's filters run before the split, so both copies see the same frames.
    return {"-filter_complex",
            prefix + "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=bayer:bayer_scale=5:"
                     "diff_mode=rectangle",
            "-loop", "0", "-an"};
  }
  Args args;
  if (!chain.empty()) append(args, {"-vf", chain});
  append(args, target_set(opts, q, transparent));
  const bool keeps_sound = opts.audio && is_one_of(f, {"mp4", "mkv", "mov", "webm"});
  // The sound-only formats must not receive -an, which would drop the one stream they keep.
  // Formats such as webp and opaque avif get it even when audio was asked for.
  if (!keeps_sound && !is_one_of(f, {"mp3", "m4a", "wav"})) args.push_back("-an");
  return args;
}

// Rejecting dots and slashes is what keeps a value like "../x" out of a file name; empty and over
// 16 characters are refused too.
bool is_plain_extension(const std::string& format) {
  if (format.empty() || format.size() > 16) return false;
  for (char c : format) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

}  // namespace bm
