// Hostile pictures must not make the decoders allocate what the file cannot
// hold: a set of small files declaring huge pictures, cut short or with bits
// flipped, decoded one after another in a child, grows the child's peak
// resident memory by no more than a bound well under the pixel limit. Large
// pictures that small files really do hold still decode.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <sstream>

#include "imaging/decode.h"
#include "psd/psd.h"
#include "support/child_process.h"
#include "thumbs/image_fixtures.h"
#include "formats/psd_fixture.h"

namespace bm::test {
namespace {

using imaging::Format;

// Just under the 512 MiB pixel limit as RGBA: 11000 × 11000 × 4 bytes.
constexpr uint32_t kHuge = 11000;
constexpr long kAllowedGrowthKib = 128 * 1024;

struct Sample {
  std::string name;
  Format format;
  std::string bytes;
};

// A PNG declaring width × height RGBA whose data holds only a few rows.
std::string png_declaring(uint32_t width, uint32_t height) {
  PngSpec spec{width, height, 8, 6, std::string()};
  return make_png(spec);
}

// A lossless picture of noise: every pixel costs bits, unlike one colour,
// which lossless WebP codes in no bits at all.
std::string noisy_lossless_webp() {
  std::vector<uint8_t> rgba(16 * 16 * 4);
  uint32_t state = 12345;
  for (auto& b : rgba) b = uint8_t((state = state * 1103515245u + 12345u) >> 24);
  uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(rgba.data(), 16, 16, 16 * 4, &out);
  std::string webp(reinterpret_cast<char*>(out), size);
  WebPFree(out);
  return webp;
}

// The VP8L header keeps width − 1 and height − 1 in 14 bits each from byte 21.
std::string lossless_webp_declaring(uint32_t width, uint32_t height) {
  std::string webp = noisy_lossless_webp();
  uint32_t bits = (width - 1) | (height - 1) << 14 | 1u << 28;
  for (int i = 0; i < 4; ++i) webp[21 + i] = char(bits >> (8 * i));
  return webp;
}

// The VP8 key frame keeps its 14-bit sizes after the start code at byte 23.
std::string lossy_webp_declaring(uint32_t width, uint32_t height) {
  std::string webp = make_webp(16, 16, false);
  webp[26] = char(width & 255), webp[27] = char(width >> 8);
  webp[28] = char(height & 255), webp[29] = char(height >> 8);
  return webp;
}

std::string rle8_bmp_declaring(uint32_t width, uint32_t height) {
  Dib dib{int32_t(width), int32_t(height), 8, 1, std::string(8, '\x40'), std::string("\x04\x01\x00\x01", 4)};
  return make_bmp(dib);
}

std::string icon_holding(const std::string& entry) {
  std::string ico;
  put_le16(ico, 0), put_le16(ico, 1), put_le16(ico, 1);
  ico += std::string("\0\0\0\0", 4);
  put_le16(ico, 1), put_le16(ico, 32);
  put_le32(ico, uint32_t(entry.size())), put_le32(ico, 22);
  return ico + entry;
}

// A PSD whose image resources claim almost 32 MiB that the file does not have.
std::string psd_claiming_resources() {
  std::string psd = psd_with_thumbnail(1, 30000, 30000);
  const size_t at = 26 + 4 + 3;  // header, colour-mode length and data
  const uint32_t claimed = (32u << 20) - 2;
  for (int i = 0; i < 4; ++i) psd[at + i] = char(claimed >> (24 - 8 * i));
  return psd;
}

std::vector<Sample> declared_huge() {
  return {
      {"png", Format::Png, png_declaring(kHuge, kHuge)},
      {"jpeg", Format::Jpeg, with_declared_size(make_jpeg(16, 16), kHuge, kHuge)},
      {"progressive jpeg", Format::Jpeg, with_declared_size(make_jpeg(16, 16, false, 90, TJFLAG_PROGRESSIVE), kHuge, kHuge)},
      {"gif", Format::Gif, make_gif(int(kHuge), int(kHuge), 0, 0, 4, 4, -1, false)},
      {"bmp rle8", Format::Bmp, rle8_bmp_declaring(kHuge, kHuge)},
      {"ico png", Format::Ico, icon_holding(png_declaring(kHuge, kHuge))},
      {"webp lossless", Format::WebP, lossless_webp_declaring(kHuge, kHuge)},
      {"webp lossy", Format::WebP, lossy_webp_declaring(kHuge - 1, kHuge - 1)},
  };
}

std::vector<Sample> well_formed() {
  return {
      {"png", Format::Png, make_png({64, 64, 8, 2, std::string(64 * 64 * 3, char(90))})},
      {"jpeg", Format::Jpeg, make_jpeg(64, 64)},
      {"gif", Format::Gif, make_gif(64, 64, 0, 0, 64, 64, 2, true)},
      {"bmp", Format::Bmp, make_bmp({64, 64, 24, 0, "", std::string(64 * 64 * 3, 'x')})},
      {"bmp rle8", Format::Bmp, rle8_bmp_declaring(64, 64)},
      {"ico", Format::Ico, icon_holding(make_png({32, 32, 8, 6, std::string(32 * 32 * 4, char(7))}))},
      {"webp lossless", Format::WebP, noisy_lossless_webp()},
      {"webp lossy", Format::WebP, make_webp(64, 64, false)},
  };
}

// Every well-formed file cut at a few lengths and with a few bits flipped,
// the flips drawn from a fixed sequence so that a failure repeats.
std::vector<Sample> damaged(const std::vector<Sample>& sources) {
  std::vector<Sample> out;
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (const auto& s : sources) {
    for (size_t cut : {size_t(8), s.bytes.size() / 4, s.bytes.size() / 2, s.bytes.size() - 1}) {
      out.push_back({s.name + " cut at " + std::to_string(cut), s.format, s.bytes.substr(0, cut)});
    }
    for (int round = 0; round < 40; ++round) {
      std::string bytes = s.bytes;
      // Half of the rounds hit the headers, where the sizes are.
      const size_t span = round % 2 ? bytes.size() : std::min<size_t>(bytes.size(), 64);
      for (uint64_t flips = 1 + next() % 4; flips > 0; --flips) {
        const uint64_t r = next();
        bytes[r % span] = char(uint8_t(bytes[r % span]) ^ (1u << (r >> 32) % 8));
      }
      out.push_back({s.name + " flipped " + std::to_string(round), s.format, bytes});
    }
  }
  return out;
}

long peak_resident_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ImagingHostileMemory, HostilePicturesStayWithinABoundOfPeakMemory) {
  std::vector<Sample> samples = declared_huge();
  auto more = damaged(well_formed());
  samples.insert(samples.end(), more.begin(), more.end());
  const std::string psd = psd_claiming_resources();

  // The address space may grow by a good deal more than the bound, so that
  // a decoder that allocates too much shows in the peak, not as a crash.
  auto run = run_capped([&] {
    const long before = peak_resident_kib();
    long worst = 0;
    std::string worst_name;
    for (const auto& s : samples) {
      (void)imaging::decode(s.format, s.bytes);
      const long grown = peak_resident_kib() - before;
      if (grown > worst) worst = grown, worst_name = s.name;
      if (grown > kAllowedGrowthKib) {
        std::fprintf(stderr, "peak memory grew by %ld KiB after \"%s\"\n", grown, s.name.c_str());
        return 1;
      }
    }
    std::istringstream in(psd);
    auto preview = psd::read_preview(in);
    if (preview && preview.value()) (void)imaging::decode_jpeg(preview.value()->stored);
    const long grown = peak_resident_kib() - before;
    if (grown > kAllowedGrowthKib) {
      std::fprintf(stderr, "peak memory grew by %ld KiB after the PSD\n", grown);
      return 1;
    }
    std::fprintf(stderr, "peak memory grew by at most %ld KiB (%s)\n", std::max(worst, grown), worst_name.c_str());
    return 0;
  }, 1536, std::chrono::seconds(120));
  EXPECT_TRUE(run.passed()) << run.describe();
}

// Large pictures of one colour are legitimately small files: the bounds
// follow each format's best compression, so these still decode.
TEST(ImagingHostileMemory, SmallFilesHoldingLargePicturesStillDecode) {
  constexpr uint32_t side = 1500;
  std::vector<uint8_t> rgba(size_t(side) * side * 4, 200);
  uint8_t* lossless = nullptr;
  const size_t lossless_size = WebPEncodeLosslessRGBA(rgba.data(), side, side, side * 4, &lossless);
  std::string webp(reinterpret_cast<char*>(lossless), lossless_size);
  WebPFree(lossless);
  uint8_t* lossy = nullptr;
  const size_t lossy_size = WebPEncodeRGBA(rgba.data(), side, side, side * 4, 10, &lossy);
  std::string webp_lossy(reinterpret_cast<char*>(lossy), lossy_size);
  WebPFree(lossy);
  std::string rle;
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; x += 250) rle += std::string{char(std::min<uint32_t>(250, side - x)), '\x01'};
    rle += std::string("\0\0", 2);
  }
  rle += std::string("\0\1", 2);
  const std::vector<Sample> cases = {
      {"png", Format::Png, make_png({side, side, 8, 6, std::string(size_t(side) * side * 4, '\0')})},
      {"jpeg", Format::Jpeg, jpeg_of(rgba.data(), side, side, TJPF_RGBA, TJSAMP_420, 50)},
      {"gif", Format::Gif, make_gif(int(side), int(side), 0, 0, int(side), int(side), -1, false)},
      {"bmp rle8", Format::Bmp, make_bmp({int32_t(side), int32_t(side), 8, 1, std::string(8, '\x40'), rle})},
      {"webp lossless", Format::WebP, webp},
      {"webp lossy", Format::WebP, webp_lossy},
  };
  for (const auto& c : cases) {
    auto decoded = imaging::decode(c.format, c.bytes);
    ASSERT_TRUE(decoded) << c.name << " (" << c.bytes.size() << " bytes): " << decoded.error();
    EXPECT_EQ(decoded.value().image.width, side) << c.name;
    EXPECT_EQ(decoded.value().image.height, side) << c.name;
  }
}

}  // namespace
}  // namespace bm::test
