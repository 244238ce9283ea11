#pragma once
// The output side of one ffmpeg run per target: filters, encoder and its
// settings, transparency and sound. Depends on the options alone.
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace bm {

struct VideoOpts {
  std::string format;  // also the output's extension
  uint8_t quality = 75;
  uint32_t width = 0;  // 0 keeps the size
  double fps = 0;      // 0 or below keeps the rate
  bool alpha = false;
  bool audio = false;
  bool delete_original = false;
};

VideoOpts video_opts_from_json(const Json& opts);

// 0 counts as 1, above 100 as 100.
int normalised_quality(uint8_t quality);
// q / −100 × k + b, rounded to the nearest whole number, halves to even.
std::string crf_text(int q, double k, double b);

std::vector<std::string> avif_encoder_args(uint8_t quality);
std::vector<std::string> build_video_args(const VideoOpts& opts);

// Letters and digits only: a name that can never leave the folder it
// names a file in.
bool is_plain_extension(const std::string& format);

}  // namespace bm
