// The document sources of an image conversion: a document whose reader in the
// table of formats gives its whole picture, and a PureRef board (each picture
// into a new folder named after the board).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "board/pur_board.h"
#include "regfile/regular_file.h"
#include "imaging/decode.h"
#include "convert/convert_sources.h"
#include "convert/convert_videos.h"

namespace bm {
namespace {

using Paths = std::vector<std::string>;

// ---- boards -----------------------------------------------------------------

struct BoardEntry {
  // Empty when the picture has no linked path or the path gives no usable name; export_board then
  // makes a numbered name.
  std::string name;
  double z = 0;
  SharedBytes bytes;  // shared by every item showing the same picture
};

// Used only for trimming, after is_unsafe_in_name has had its turn. Tabs and line breaks have
// already become "_" by then, so a stem of tab plus "cat" ends as "_cat".
bool is_blank(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
         c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// Control characters, path separators and the other characters Windows refuses in file names.
bool is_unsafe_in_name(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
         c == '"' || c == '<' || c == '>' || c == '|';
}

// UTF-8 text as code points; nothing when it is not well-formed.
std::optional<std::u32string> code_points(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_sequence_length(text, i);
    if (n == 0) return std::nullopt;
    // The mask keeps the payload bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t c = n == 1 ? uint8_t(text[i]) : uint8_t(text[i]) & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (uint8_t(text[i + k]) & 0x3f);
    out.push_back(c);
    i += n;
  }
  return out;
}

// The inverse of code_points, choosing the length by the size of the value: 0xAC00 is below
// 0x10000 and becomes EA B0 80. It does not check for surrogates, so its input should come from
// well-formed text.
std::string to_utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out += {char(0xc0 | (c >> 6)), char(0x80 | (c & 0x3f))};
    } else if (c < 0x10000) {
      out += {char(0xe0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3f)), char(0x80 | (c & 0x3f))};
    } else {
      out += {char(0xf0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3f)), char(0x80 | ((c >> 6) & 0x3f)),
              char(0x80 | (c & 0x3f))};
    }
  }
  return out;
}

// Ascending z, equal (or incomparable) values keeping their order. Our own
// merge sort: NaN breaks the ordering std::stable_sort relies on.
void sort_by_z(std::vector<BoardEntry>& entries) {
  // Runs of 1, 2, 4, … entries are merged pairwise into the buffer, which is then swapped with the
  // entries. The right run wins only when its z is strictly smaller, so ties and NaN take the left
  // entry. With z values 2, 1a, 1b the first pass gives 1a, 2, 1b and the second 1a, 1b, 2.
  std::vector<BoardEntry> buffer(entries.size());
  for (size_t width = 1; width < entries.size(); width *= 2) {
    for (size_t lo = 0; lo < entries.size(); lo += 2 * width) {
      const size_t mid = std::min(lo + width, entries.size()), hi = std::min(lo + 2 * width, entries.size());
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) buffer[out++] = std::move(entries[b].z < entries[a].z ? entries[b++] : entries[a++]);
      while (a < mid) buffer[out++] = std::move(entries[a++]);
      while (b < hi) buffer[out++] = std::move(entries[b++]);
    }
    entries.swap(buffer);
  }
}

// Collects the board's pictures in ascending z, which is also the order export_board numbers them
// in. Bytes stored in the board are preferred; the linked file is read only when there are none.
// Items without a picture, and links that are not image paths or cannot be read, are skipped
// without an error.
std::vector<BoardEntry> board_entries(purefile::PurDocument& doc) {
  std::vector<BoardEntry> entries;
  LinkedReader read_linked = linked_pictures_read_once();
  for (auto& item : doc.items) {
    auto* picture = std::get_if<purefile::PurImageItem>(&item.kind);
    if (!picture || !picture->image) continue;
    const purefile::PurImage& image = *picture->image;
    const std::string linked = image.source.value_or("");
    // The linked path names the picture even when its bytes are stored in the board.
    BoardEntry entry{linked.empty() ? std::string() : board_image_name(linked), item.z, nullptr};
    if (!image.data.empty()) {
      entry.bytes = stored_bytes(picture->image);
    } else {
      if (linked.empty() || !purefile::is_image_path(linked)) continue;
      entry.bytes = read_linked(linked);
      if (!entry.bytes) continue;
    }
    entries.push_back(std::move(entry));
  }
  sort_by_z(entries);
  return entries;
}

// "{stem}", else "{stem} (1)", … : the first that did not exist, created.
Result<std::string> make_board_folder(const std::string& folder, std::string_view stem) {
  const std::string base = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + std::string(stem);
  for (uint64_t n = 0;; ++n) {
    const std::string path = n == 0 ? base : base + " (" + std::to_string(n) + ")";
    // mkdir both tests and claims the name, so nobody can take it between a check and the
    // creation. A plain file of that name also gives EEXIST and moves on to the next number; any
    // other error ends the search.
    if (::mkdir(path.c_str(), 0777) == 0) return path;
    if (errno != EEXIST) return Error::msg("폴더 만들기 실패: " + os_error_text(errno));
  }
}

// Pads with zeros to at least three digits, or to as many as the count has, so the names sort in
// board order. Position 2 of 5 gives "stem 002", and of 1200 "stem 0002".
std::string numbered_name(std::string_view stem, size_t position, size_t count) {
  const size_t width = std::max<size_t>(3, std::to_string(count).size());
  std::string number = std::to_string(position);
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return std::string(stem) + " " + number;
}

// The first failures by name, and how many more there were.
std::string failure_list(const std::vector<std::string>& failed) {
  constexpr size_t kNamed = 3;
  std::string text;
  for (size_t i = 0; i < failed.size() && i < kNamed; ++i) text += (i == 0 ? "" : "; ") + failed[i];
  if (failed.size() > kNamed) text += " (외 " + std::to_string(failed.size() - kNamed) + "개)";
  return text;
}

}  // namespace

// Makes a file name stem from a linked path: "/p/ a:b..png" loses folder and extension, leaving "
// a:b.", which becomes "a_b". A dot in first place does not start an extension. The result is
// empty when the stem is not valid UTF-8 or nothing is left after trimming.
std::string board_image_name(std::string_view source_path) {
  const std::string_view file = source_path.substr(source_path.rfind('/') + 1);
  const size_t dot = file.rfind('.');
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
  auto text = code_points(stem);
  if (!text) return {};
  for (char32_t& c : *text) {
    if (is_unsafe_in_name(c)) c = U'_';
  }
  size_t start = 0, end = text->size();
  while (start < end && is_blank((*text)[start])) ++start;
  while (end > start && is_blank((*text)[end - 1])) --end;
  while (start < end && (*text)[start] == U'.') ++start;
  while (end > start && (*text)[end - 1] == U'.') --end;
  return to_utf8(text->substr(start, end - start));
}

// Reads the whole picture through the format's own reader, then resizes, flattens, writes and, if
// asked, trashes the source, in that order. An error from trashing is returned even though the
// output is already there.
Result<Paths> convert_document(const formats::Format& format, const std::string& source, const std::string& folder,
                               std::string_view stem, const ImageJobOptions& options, const JobHooks& hooks) {
  auto picture = format.picture(source, formats::PictureOptions{[&hooks] { return hooks.cancelled(); }});
  if (picture.cancelled) return Error::coded(kCancelledCode, kConversionCancelled);
  if (!picture.image) return Error::msg(picture.error);
  imaging::Image image = std::move(*picture.image);
  const std::string& target = options.target.format;
  // An icon's dimensions come from its own list of sizes, so the general resize does not apply to
  // it.
  if (target != "ico") image = apply_resize(options.resize, std::move(image));
  if (target == "jpeg" || target == "bmp") image = flatten_on_white(image);
  auto output = write_converted(image, folder, stem, options.target, &hooks);
  if (!output) return output.error();
  if (options.delete_original) {
    if (Status trashed = trash_original(source); !trashed) return trashed.error();
  }
  return Paths{encode_path(output.value())};
}

// Writes each picture of the board into a new folder. The folder is made only after the board was
// read and found to hold pictures, so an unreadable or empty board leaves none behind.
Result<Paths> export_board(const std::string& source, const std::string& folder, std::string_view stem,
                           const ImageJobOptions& options, const JobHooks& hooks, const SourceStep& step) {
  auto file = read_board_file(source);
  if (!file) return file.error();
  auto doc = purefile::read_pur(file.value());
  if (auto* e = std::get_if<purefile::PurError>(&doc)) return Error::msg(e->text());
  // Swapping with a temporary gives the file's memory back now, before the pictures are converted;
  // clear() could keep the capacity.
  std::string().swap(file.value());
  std::vector<BoardEntry> entries = board_entries(std::get<purefile::PurDocument>(doc));
  if (entries.empty()) return Error::msg(kBoardWithoutImages);
  auto target = make_board_folder(folder, stem);
  if (!target) return target.error();
  Paths written;
  std::vector<std::string> failed;  // "name: reason", one per picture not written
  Error unreadable = Error::msg(kBoardWithoutImages);
  for (size_t i = 0; i < entries.size() && !hooks.cancelled(); ++i) {
    BoardEntry& entry = entries[i];
    // The number is the place among all entries, named ones included: an unnamed picture after
    // "cat" becomes "stem 002".
    const std::string name = entry.name.empty() ? numbered_name(stem, i + 1, entries.size()) : entry.name;
    auto output = convert_one_image(*entry.bytes, target.value(), name, options.target.format,
                                    options.target.ico_sizes, options.target.quality, options.resize, &hooks);
    // What is no raster picture at all (a board's SVG) is left out; every
    // picture that should have been written and was not is named.
    if (output) written.push_back(std::move(output.value()));
    else if (!imaging::sniff_format(*entry.bytes)) unreadable = output.error();
    else failed.push_back(name + ": " + output.message());
    // Drops this entry's share, so bytes that nothing else holds are freed before the next picture
    // is converted.
    entry.bytes.reset();
    hooks.progress(step.name + " · " + std::to_string(i + 1) + "/" + std::to_string(entries.size()), step.index,
                   step.total);
  }
  // rmdir removes only an empty folder, so files someone else put there meanwhile are not lost.
  if (written.empty()) ::rmdir(target.value().c_str());
  // Cancelling counts as an error only when nothing was written. Otherwise the pictures finished
  // so far are returned, unless one of them failed.
  if (hooks.cancelled() && written.empty()) return Error::coded(kCancelledCode, kConversionCancelled);
  if (written.empty() && failed.empty()) return unreadable;
  // A picture that could not be written fails the board (naming it), and
  // the board is kept: the pictures written stay in their folder.
  if (!failed.empty()) return Error::msg(failure_list(failed));
  // After a cancel some pictures may exist only in the board, so the source stays.
  if (options.delete_original && !hooks.cancelled()) {
    if (Status trashed = trash_original(source); !trashed) return trashed.error();
  }
  return written;
}

}  // namespace bm
