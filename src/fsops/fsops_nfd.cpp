/*
 * Walks a folder, and on request its subfolders, for names with a code point in the ranges below,
 * and turns the result into JSON. A stack of pending folders drives the walk: each scan adds its
 * hits to the shared result and pushes the subfolders it met, so the last one found is read next.
 * One entry count runs across all folders; passing the limit ends the walk and keeps what was
 * found.
 */
#include "fsops/fsops_nfd.h"

#include <algorithm>
#include <cerrno>

#include "base/text_encoding.h"
#include "fsops/fsops_write_util.h"
#include "fsops/fsops_walk.h"
#include "base/os_error.h"

namespace bm::fsops {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Both ends are included. Composed Hangul syllables (from U+AC00) lie outside, so U+AC00 is no hit
// while its decomposed form U+1100 U+1161 is.
constexpr Range kDecomposedRanges[] = {
    {0x0300, 0x036F},  // Combining Diacritical Marks
    {0x1AB0, 0x1AFF},  // Combining Diacritical Marks Extended
    {0x1DC0, 0x1DFF},  // Combining Diacritical Marks Supplement
    {0x20D0, 0x20FF},  // Combining Diacritical Marks for Symbols
    {0xFE20, 0xFE2F},  // Combining Half Marks
    {0x1100, 0x11FF},  // Hangul Jamo
    {0xA960, 0xA97F},  // Hangul Jamo Extended-A
    {0xD7B0, 0xD7FF},  // Hangul Jamo Extended-B
    {0x3099, 0x309A},  // combining kana voiced and semi-voiced sound marks
};

bool in_decomposed_range(char32_t c) {
  return std::any_of(std::begin(kDecomposedRanges), std::end(kDecomposedRanges),
                     [c](const Range& r) { return c >= r.first && c <= r.last; });
}

bool is_ascii_only(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// `depth` is that of the entries inside: 0 for the start folder, 1 for its direct subfolders.
struct PendingFolder {
  std::string path;  // bytes, as the system takes them
  uint32_t depth;
};

class NfdWalk {
 public:
  NfdWalk(bool recursive, uint64_t limit) : recursive_(recursive), limit_(limit) {}

  Result<NfdScan> run(const std::string& start) {
    UniqueFd root = open_folder(start.c_str(), true);
    if (!root.valid()) return Error::msg("폴더를 열 수 없습니다: " + os_error_text(errno));
    std::vector<PendingFolder> stack;
    bool whole = scan_folder(root, PendingFolder{start, 0}, stack);
    while (whole && !stack.empty()) {
      PendingFolder folder = std::move(stack.back());
      stack.pop_back();
      UniqueFd fd = open_folder(folder.path.c_str(), false);
      // Only the start folder failing to open is an error; a subfolder that fails is passed over.
      if (fd.valid()) whole = scan_folder(fd, folder, stack);
    }
    scan_.truncated = !whole;
    return std::move(scan_);
  }

 private:
  // False once the entry limit stopped the walk.
  bool scan_folder(const UniqueFd& fd, const PendingFolder& folder, std::vector<PendingFolder>& stack) {
    names_.clear();
    reader_.read_all(fd.get(), names_);
    std::string folder_text = path_text(folder.path);
    std::vector<std::string> non_ascii;
    bool has_hit = false;
    bool whole = true;
    for (size_t i = 0; i < names_.size(); ++i) {
      // ASCII names count too. With a limit of 2, two entries still make a whole scan; the third
      // stops it before being looked at.
      if (++counted_ > limit_) {
        whole = false;
        break;
      }
      std::string_view name = names_.name(i);
      bool is_dir = entry_kind(fd.get(), names_, i) == kind_dir;
      std::string child = join_path(folder.path, name);
      // Comes before the ASCII check, since a folder with a plain name may hold hits.
      if (is_dir && recursive_) stack.push_back({child, folder.depth + 1});
      if (is_ascii_only(name)) continue;
      std::string name_text = path_text(name);
      if (is_decomposed_name(name_text)) {
        scan_.items.push_back({path_text(child), folder_text, name_text, is_dir, folder.depth});
        has_hit = true;
      }
      non_ascii.push_back(std::move(name_text));
    }
    // Also reached when the limit stopped the loop; the list then holds only the names seen so
    // far.
    if (has_hit) scan_.siblings.emplace_back(std::move(folder_text), std::move(non_ascii));
    return whole;
  }

  bool recursive_;
  uint64_t limit_;
  uint64_t counted_ = 0;
  FolderReader reader_;
  FolderNames names_;
  NfdScan scan_;
};

}  // namespace

bool is_decomposed_name(std::string_view utf8_name) {
  // No range starts below U+0300, so ASCII names need no decoding.
  if (is_ascii_only(utf8_name)) return false;
  std::u32string chars = code_points(utf8_name);
  return std::any_of(chars.begin(), chars.end(), in_decomposed_range);
}

Result<NfdScan> scan_nfd(const std::string& path, bool recursive, uint64_t entry_limit) {
  if (has_nul(path)) return Error::msg("폴더를 열 수 없습니다: " + os_error_text(EINVAL));
  return NfdWalk(recursive, entry_limit).run(path);
}

bm::Json nfd_scan_json(const NfdScan& scan) {
  bm::Json items = bm::Json::array();
  for (const auto& hit : scan.items) {
    bm::Json item = bm::Json::object();
    item["path"] = hit.path;
    item["parent"] = hit.parent;
    item["name"] = hit.name;
    item["isDir"] = hit.is_dir;
    item["depth"] = hit.depth;
    items.push_back(std::move(item));
  }
  bm::Json siblings = bm::Json::object();
  // The key is the same text as "parent" in the folder's hits, so the two can be matched.
  for (const auto& [folder, names] : scan.siblings) siblings[folder] = names;
  bm::Json out = bm::Json::object();
  out["items"] = std::move(items);
  out["siblings"] = std::move(siblings);
  out["truncated"] = scan.truncated;
  return out;
}

}  // namespace bm::fsops
