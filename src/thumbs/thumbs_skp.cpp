/*
 * Copies the preview picture stored in a SketchUp file into the cache and answers the copy's path.
 * skp_preview builds a key from the path text, modification time and size, looks for a cached
 * picture, then for a "none" mark, and reads the document only when both are missing.
 */
#include "thumbs/thumbs_skp.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "imaging/encode.h"
#include "skp/skp_preview.h"
#include "thumbs/thumbs_cache.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

Json skp_preview(const fs::path& dir, const std::string& path_text, const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  // Times before 1970 count as 0 in the key.
  const int64_t seconds = st.st_mtim.tv_sec > 0 ? st.st_mtim.tv_sec : 0;
  const std::string stem = thumb_cache_key("skp|" + key_text(path_text) + "|" + std::to_string(seconds) + "|" +
                                           std::to_string(uint64_t(st.st_size)));
  const fs::path png = dir / ("s" + stem + ".png");
  const fs::path jpg = dir / ("s" + stem + ".jpg");
  const fs::path meta = dir / ("s" + stem + ".meta");
  for (const fs::path* cached : {&png, &jpg}) {
    if (is_cached_file(*cached)) {
      touch_cache_file(*cached);
      return page_path(*cached);
    }
  }
  if (read_utf8_file(meta) == std::optional<std::string>("none")) {
    touch_cache_file(meta);
    return nullptr;
  }
  auto bytes = read_whole(path);
  // A failed read is not remembered, unlike a file without a preview, so the next request tries
  // again.
  if (!bytes) return nullptr;
  auto preview = skp::find_skp_preview(std::move(*bytes));
  if (!preview) {
    write_text_file(meta, "none");
    return nullptr;
  }
  // The picture's kind is known only now, which is why both names were probed above.
  const fs::path& target = preview->kind == skp::PictureKind::Png ? png : jpg;
  if (!imaging::write_bytes(target, preview->bytes).empty()) return nullptr;
  return page_path(target);
}

}  // namespace bm
