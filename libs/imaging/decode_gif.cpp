// GIF through giflib: the first frame drawn on a transparent canvas of the
// logical screen's size (the frame's own size when the screen declares none).
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "decode.h"

namespace imaging {
namespace {

// The read position in the bytes in memory. `at` never passes `bytes.size()`, which keeps the
// subtraction in `read_from` from wrapping.
struct Source {
  std::string_view bytes;
  size_t at = 0;
};

// The callback giflib pulls its input through. Near the end it returns fewer bytes than wanted:
// with 10 left and 255 wanted it gives 10, then 0. A negative `wanted` counts as 0 rather than
// becoming a huge size.
int read_from(GifFileType* gif, GifByteType* out, int wanted) {
  auto* source = static_cast<Source*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(wanted, 0)), source->bytes.size() - source->at);
  std::memcpy(out, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

// Closes the handle on each way out of `decode_gif`; `gif` is null when opening failed.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

Outcome<Decoded> fail(int code) { return Outcome<Decoded>::failure(std::string("gif: ") + GifErrorString(code)); }

// Rows of an interlaced frame come in four passes.
std::vector<int> row_order(int height, bool interlaced) {
  // Entry n is the frame row that the n-th decoded line belongs to. For an interlaced height of 10
  // the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9.
  std::vector<int> order;
  order.reserve(height);
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  const int start[] = {0, 4, 2, 1};
  const int step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
  }
  return order;
}

// An LZW code of at most twelve bits stands for at most 4096 pixels; a
// canvas much larger than its frames is refused as well, as the frames are
// all the file holds of it.
constexpr uint64_t kLzwMostPixelsPerByte = 4096;

std::string check_holds(uint64_t width, uint64_t height, size_t file_bytes) {
  // Rounds down: 4096 x 4096 pixels need at least 4096 bytes, while a canvas under 4096 pixels
  // needs 0.
  const uint64_t least = width * height / kLzwMostPixelsPerByte;
  return check_file_holds(width, height, least, file_bytes);
}

}  // namespace

Outcome<Decoded> decode_gif(std::string_view bytes, const DecodeOptions& options) {
  Source source{bytes};
  int error = 0;
  // giflib keeps the pointer to `source`, so `source` is declared first and is destroyed after the
  // handle is closed.
  GifCloser closer{DGifOpen(&source, read_from, &error)};
  GifFileType* gif = closer.gif;
  if (!gif) return fail(error);
  // -1 matches no pixel index, so nothing is transparent until an extension says so.
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return fail(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return Outcome<Decoded>::failure("gif: no image in the file");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return fail(gif->Error);
      // `ext[0]` is the block's length, tested before `ext[4]` is read. Bit 0 of `ext[1]` says
      // whether `ext[4]` names a transparent index; a later block with the bit clear resets it.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
      // The remaining sub-blocks have to be consumed before the next record type can be read.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return fail(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return fail(gif->Error);
    const GifImageDesc& desc = gif->Image;
    // A frame's own colour table takes precedence over the shared one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) return Outcome<Decoded>::failure("gif: no colour table");
    uint32_t width = gif->SWidth > 0 ? gif->SWidth : desc.Width;
    uint32_t height = gif->SHeight > 0 ? gif->SHeight : desc.Height;
    if (auto e = check_image_size(width, height, PixelFormat::Rgba8, options.max_bytes); !e.empty()) {
      return Outcome<Decoded>::failure("gif: " + e);
    }
    if (desc.Width <= 0 || desc.Height <= 0) return Outcome<Decoded>::failure("gif: empty frame");
    if (auto e = check_holds(width, height, bytes.size()); !e.empty()) return Outcome<Decoded>::failure("gif: " + e);
    Decoded out{blank_image(width, height, PixelFormat::Rgba8), width, height};
    std::vector<GifPixelType> line(desc.Width);
    for (int y : row_order(desc.Height, desc.Interlace)) {
      // Lines come out of one compressed stream, so a row outside the canvas is still decoded
      // before it is skipped.
      if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return fail(gif->Error);
      const int64_t cy = int64_t(desc.Top) + y;
      if (cy < 0 || cy >= height) continue;
      uint8_t* row = out.image.row(uint32_t(cy));
      for (int x = 0; x < desc.Width; ++x) {
        const int64_t cx = int64_t(desc.Left) + x;
        const int index = line[x];
        // Skipped pixels keep the blank canvas. A frame 20 wide at Left 90 on a canvas 100 wide
        // draws x 0 to 9 and drops the rest. The `ColorCount` test keeps the lookup inside the
        // colour table.
        if (cx < 0 || cx >= width || index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        uint8_t* px = row + cx * 4;
        px[0] = c.Red;
        px[1] = c.Green;
        px[2] = c.Blue;
        px[3] = 255;
      }
    }
    // Returning inside the loop ends the work at the first frame; later records are not read.
    return out;
  }
}

}  // namespace imaging
