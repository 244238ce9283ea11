/*
 * Turns a parsed board into the JSON the page draws and gathers the pictures it can ask for later.
 * convert_board walks the items in order; each becomes one record through item_json, which hands
 * pictures to add_image and strokes to stroke_json. Picture bytes never enter the JSON: they go
 * into the board's images under the item's id, and the record says only whether they are there.
 * board_reply then wraps the records with the token given by the caller.
 */
#include <cmath>
#include <cstdio>
#include <limits>

#include "board/pur_board.h"

namespace bm {
namespace {

using purefile::PathElement;
using purefile::PurDocItem;
using purefile::PurStroke;

// Three decimals, with the texts "NaN", "inf" and "-inf" for the values
// that have no digits.
std::string fixed3(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // The largest double prints 309 digits before the point, so sign, point, decimals and NUL still
  // fit.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

void append_point(std::string& out, const PathElement& e) {
  out += fixed3(e.x);
  out += ' ';
  out += fixed3(e.y);
}

bm::Json transform_mat(const std::optional<purefile::QTransform>& t) {
  // No transform means the identity; otherwise the translation comes last, as in an SVG matrix.
  if (!t) return bm::Json::array({1.0, 0.0, 0.0, 1.0, 0.0, 0.0});
  return bm::Json::array({t->m11, t->m12, t->m21, t->m22, t->m31, t->m32});
}

const char* kind_name(const purefile::PurItemKind& kind) {
  // Indexed by the variant's active alternative, so the names must stay in the order of
  // PurItemKind's alternatives.
  static constexpr const char* kNames[] = {"bare", "image", "note", "drawing", "group"};
  return kNames[kind.index()];
}

void put_colour(bm::Json& out, const char* key, const std::optional<std::string>& colour) {
  if (colour && !colour->empty()) out[key] = *colour;
}

// The part of the picture the item shows, when it is not the whole picture.
std::optional<bm::Json> crop_of(const purefile::PurImageItem& item) {
  if (!item.image_transform || !item.image_bounds) return std::nullopt;
  const auto& b = *item.image_bounds;
  double w = item.image ? double(item.image->width) : 0.0;
  double h = item.image ? double(item.image->height) : 0.0;
  double bw = b.max_x - b.min_x, bh = b.max_y - b.min_y;
  double ox = item.image_transform->m31 - b.min_x, oy = item.image_transform->m32 - b.min_y;
  // Differences under half a unit count as the whole picture. For an 800x600 picture with bounds
  // 100..500 by 50..350 and no translation, the crop is w 400, h 300, ox -100, oy -50. Without a
  // picture row the size is 0, so it never counts as whole.
  bool whole = w > 0 && h > 0 && std::abs(ox) < 0.5 && std::abs(oy) < 0.5 && std::abs(bw - w) < 0.5 &&
               std::abs(bh - h) < 0.5;
  // Written as negations so that NaN sizes are refused along with zero and negative ones.
  if (whole || !(bw > 0) || !(bh > 0)) return std::nullopt;
  return bm::Json{{"w", bw}, {"h", bh}, {"ox", ox}, {"oy", oy}};
}

void add_image(bm::Json& out, int64_t id, purefile::PurImageItem& item, BoardImages& images,
               const LinkedReader& read_linked) {
  bool has_image = false;
  if (item.image) {
    const purefile::PurImage& row = *item.image;
    out["width"] = row.width;
    out["height"] = row.height;
    std::string mime = purefile::image_mime(row.format);
    // Embedded bytes win over a linked source. An entry is made only with bytes in hand, since
    // answer_board_image dereferences them.
    if (!row.data.empty()) {
      images[id] = BoardImage{std::move(mime), stored_bytes(item.image)};
      has_image = true;
    } else if (row.source && !row.source->empty()) {
      if (purefile::is_image_path(*row.source)) {
        if (auto bytes = read_linked(*row.source)) {
          images[id] = BoardImage{std::move(mime), std::move(bytes)};
          has_image = true;
        }
      }
      out["has_image"] = has_image;
      if (row.source_type == 2) out["linked"] = true;
      out["source"] = *row.source;
    }
  }
  out["has_image"] = has_image;
  if (auto crop = crop_of(item)) out["crop"] = std::move(*crop);
}

bm::Json item_json(PurDocItem& item, BoardImages& images, const LinkedReader& read_linked) {
  bm::Json out = bm::Json::object();
  out["id"] = item.id;
  out["parent"] = item.parent;
  out["z"] = item.z;
  out["kind"] = kind_name(item.kind);
  out["mat"] = transform_mat(item.transform);
  if (auto* note = std::get_if<purefile::PurNote>(&item.kind)) {
    out["text"] = note->text;
    put_colour(out, "background_color", note->background_color);
    put_colour(out, "text_color", note->text_color);
    if (note->fixed_size) out["fixed_size"] = bm::Json::array({note->fixed_size->width, note->fixed_size->height});
  } else if (auto* group = std::get_if<purefile::PurGroup>(&item.kind)) {
    put_colour(out, "background_color", group->background_color);
  }
  if (auto* image = std::get_if<purefile::PurImageItem>(&item.kind)) {
    add_image(out, item.id, *image, images, read_linked);
  } else {
    out["has_image"] = false;
  }
  if (auto* drawing = std::get_if<purefile::PurDrawing>(&item.kind); drawing && !drawing->strokes.empty()) {
    bm::Json strokes = bm::Json::array();
    for (const auto& s : drawing->strokes) strokes.push_back(stroke_json(s));
    out["strokes"] = std::move(strokes);
  }
  return out;
}

}  // namespace

std::string stroke_path_data(const std::vector<PathElement>& e) {
  std::string d;
  for (size_t i = 0; i < e.size();) {
    switch (e[i].kind) {
      case 0:
        d += 'M';
        append_point(d, e[i]);
        ++i;
        break;
      case 1:
        d += 'L';
        append_point(d, e[i]);
        ++i;
        break;
      case 2:
        // A curve needs both of its data points after it: kinds 2, 3, 3 give one C with three
        // points. If either is missing, the curve's first point becomes a line and a stray kind 3
        // is skipped.
        if (i + 2 < e.size() && e[i + 1].kind == 3 && e[i + 2].kind == 3) {
          d += 'C';
          for (size_t k = 0; k < 3; ++k) {
            if (k > 0) d += ' ';
            append_point(d, e[i + k]);
          }
          i += 3;
        } else {
          d += 'L';
          append_point(d, e[i]);
          ++i;
        }
        break;
      default: ++i;  // curve data without its curve-to
    }
  }
  return d;
}

bm::Json stroke_json(const PurStroke& s) {
  char colour[64];
  std::snprintf(colour, sizeof colour, "rgba(%u,%u,%u,%s)", s.red, s.green, s.blue,
                fixed3(s.alpha / 255.0).c_str());
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Starting from inverted infinities lets the first number set both ends. Curve control points
  // count too, so the box may be larger than the drawn curve.
  double min_x = kInf, min_y = kInf, max_x = -kInf, max_y = -kInf;
  for (const auto& e : s.elements) {
    if (!std::isnan(e.x)) {
      min_x = std::min(min_x, e.x);
      max_x = std::max(max_x, e.x);
    }
    if (!std::isnan(e.y)) {
      min_y = std::min(min_y, e.y);
      max_y = std::max(max_y, e.y);
    }
  }
  if (!std::isfinite(min_x)) min_x = min_y = max_x = max_y = 0;
  // A stroke reaches half its width to either side: x from 10 to 30 with width 4 gives 8 to 32.
  double half = s.width / 2;
  return bm::Json{{"color", colour},
                  {"width", s.width},
                  {"d", stroke_path_data(s.elements)},
                  {"bbox", bm::Json::array({min_x - half, min_y - half, max_x + half, max_y + half})}};
}

ConvertedBoard convert_board(purefile::PurDocument& doc, const LinkedReader& read_linked) {
  ConvertedBoard board;
  // The version texts are moved out of the document, so it should be converted only once.
  board.format_version = std::move(doc.format_version);
  board.app_version = std::move(doc.app_version);
  board.scene_rect = doc.metadata.scene_rect;
  for (auto& item : doc.items) board.items.push_back(item_json(item, board.images, read_linked));
  return board;
}

bm::Json board_reply(uint32_t token, ConvertedBoard& board) {
  bm::Json out = bm::Json::object();
  out["token"] = token;
  out["format_version"] = board.format_version;
  out["app_version"] = board.app_version;
  // Takes the records out of the board, so a board is good for one reply.
  out["items"] = std::move(board.items);
  if (const auto& r = board.scene_rect) out["scene_rect"] = bm::Json::array({r->x, r->y, r->width, r->height});
  return out;
}

}  // namespace bm
