#pragma once
// A board read from disk turned into what the board views draw: one record
// per item, in document order, and the pictures to serve under its token.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "board/pur_state.h"
#include "pur_reader.h"

namespace bm {

// The bytes of a linked picture, or null when it may not or cannot be read.
using LinkedReader = std::function<SharedBytes(const std::string& path)>;

struct ConvertedBoard {
  std::string format_version;
  std::string app_version;
  bm::Json items = bm::Json::array();
  std::optional<purefile::QRectF> scene_rect;
  BoardImages images;
};

// The pictures stay shared with `doc`.
ConvertedBoard convert_board(purefile::PurDocument& doc, const LinkedReader& read_linked);
// The reply of open_pur, keys in the order the views expect.
bm::Json board_reply(uint32_t token, ConvertedBoard& board);

// SVG path data of one stroke, every number with three decimals.
std::string stroke_path_data(const std::vector<purefile::PathElement>& elements);
bm::Json stroke_json(const purefile::PurStroke& stroke);

// The board file itself, refused ("io error: …") when it is not a regular
// file or larger than the reader takes.
Result<std::string> read_board_file(const std::string& path);

// A linked picture from disk: only a regular file of at most `cap` bytes,
// opened without waiting on a FIFO or device.
std::optional<std::string> read_linked_file(const std::string& path, uint64_t cap);
inline constexpr uint64_t kMaxLinkedImageBytes = 256ull << 20;

// The linked pictures of one board, each file read once however many items
// show it (and a file that cannot be read tried once).
LinkedReader linked_pictures_read_once();

// The stored bytes of a picture row, shared with the row (never copied).
SharedBytes stored_bytes(const std::shared_ptr<const purefile::PurImage>& image);

}  // namespace bm
