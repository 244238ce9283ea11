#include "base/json.h"
#include "zipfs/zipfs.h"
#include "zipfs/zipfs_archive.h"

namespace bm::zipfs {

Result<std::vector<ArchiveEntry>> list_archive(const std::string& archive_path) {
  auto opened = ZipArchive::open(archive_path);
  if (!opened) return opened.error();
  ZipArchive& archive = *opened.value();
  std::vector<ArchiveEntry> listing;
  listing.reserve(archive.entries().size());
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    // A damaged local header fails the whole listing with the reader's text.
    if (auto header = archive.local_header(i); !header) return Error::msg(header.message());
    const auto& entry = archive.entries()[i];
    std::string path = entry_path(entry);
    if (path.empty()) continue;
    listing.push_back(ArchiveEntry{std::move(path), entry.size, entry.packed,
                                   zipcd::dos_to_unix_ms(entry.dos_date, entry.dos_time), entry.is_folder()});
  }
  return listing;
}

std::string listing_json(const std::vector<ArchiveEntry>& entries) {
  std::string out = "[";
  for (const auto& entry : entries) {
    if (out.size() > 1) out += ',';
    out += "{\"path\":";
    out += bm::Json(entry.path).dump();
    out += ",\"size\":" + std::to_string(entry.size);
    out += ",\"packed\":" + std::to_string(entry.packed);
    out += ",\"modified\":" + std::to_string(entry.modified);
    out += entry.is_dir ? ",\"isDir\":true}" : ",\"isDir\":false}";
  }
  out += ']';
  return out;
}

}  // namespace bm::zipfs
