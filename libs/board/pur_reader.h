#pragma once
// A PureRef 2.x board (.pur): a short QDataStream prelude, then the image of
// an SQLite database holding the board's items and pictures. read_pur reads
// the whole board from bytes in memory; nothing touches the disk.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pur_values.h"

namespace purefile {

// The largest database image (page size × page count, padding included)
// and the largest board file the reader takes.
inline constexpr uint64_t kMaxDatabaseBytes = 2ull << 30;

struct PurMetadata {
  std::optional<std::string> application_version;
  std::optional<QRectF> scene_rect;
  std::optional<QTransform> view_transform;
  std::optional<int64_t> horizontal_scroll;
  std::optional<int64_t> vertical_scroll;
  std::optional<std::string> last_save_path;
  std::optional<std::string> last_load_path;
  std::optional<std::string> last_load_checksum;
  std::optional<int64_t> saved;
};

struct PurImage {
  int64_t id = 0;
  int64_t source_type = 0;
  std::optional<std::string> origin;
  std::optional<std::string> source;  // a linked picture's file path
  std::optional<std::string> format;  // "PNG", "JPEG", …
  std::optional<std::string> checksum;
  std::string data;  // empty when the picture is not embedded
  int64_t width = 0;
  int64_t height = 0;
};

struct PurImageItem {
  int64_t image_id = -1;
  std::shared_ptr<const PurImage> image;  // one row, shared by every item that shows it
  double playback_speed = 0;
  int64_t playback_state = 0;
  std::optional<QTransform> image_transform;
  std::optional<PathBounds> image_bounds;
  int64_t playback_frame = 0;
  int64_t flags = 0;
};

struct PurNote {
  std::optional<std::string> text_color;
  std::optional<QSizeF> fixed_size;
  std::optional<std::string> background_color;
  std::string text;
  int64_t style = 0;
};

struct PurDrawing {
  std::vector<PurStroke> strokes;
};

struct PurGroup {
  std::optional<std::string> background_color;
  int64_t lock_mode = 0;
};

struct PurBare {};

using PurItemKind = std::variant<PurBare, PurImageItem, PurNote, PurDrawing, PurGroup>;

struct PurDocItem {
  int64_t id = 0;
  int64_t parent = -1;
  std::optional<std::string> name;
  std::optional<QTransform> transform;
  double z = 0;
  double opacity = 0;
  bool locked = false;
  std::optional<uint32_t> sort_order;
  std::optional<int64_t> comment;
  PurItemKind kind;
};

struct PurDocument {
  std::string format_version;
  std::string app_version;
  std::string prelude_text;
  std::optional<std::string> prelude_blob;
  PurMetadata metadata;
  std::vector<PurDocItem> items;
};

// `max_database_bytes` bounds the database image, padding included.
PurOutcome<PurDocument> read_pur(std::string_view file, uint64_t max_database_bytes = kMaxDatabaseBytes);

// Whether a linked picture's path names an image file by its extension.
bool is_image_path(std::string_view path);
// The content type of a picture by its stored format name.
std::string image_mime(const std::optional<std::string>& format);

}  // namespace purefile
