#include <charconv>

#include "base/json_text.h"
#include "zipfs/zipfs.h"
#include "zipfs/zipfs_archive.h"

namespace bm::zipfs {

namespace {

template <class Number>
void append_number(std::string& out, Number value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// One listing record, keys in record order.
void append_record(std::string& out, std::string_view path, uint64_t size, uint64_t packed, int64_t modified,
                   bool is_dir) {
  out += out.size() > 1 ? ",{\"path\":" : "{\"path\":";
  append_json_string(out, path);
  out += ",\"size\":";
  append_number(out, size);
  out += ",\"packed\":";
  append_number(out, packed);
  out += ",\"modified\":";
  append_number(out, modified);
  out += is_dir ? ",\"isDir\":true}" : ",\"isDir\":false}";
}

// The archive path of a decoded name without a copy, when it has no '\'.
std::optional<std::string_view> plain_archive_path(std::string_view name) {
  if (name.find('\\') != std::string_view::npos) return std::nullopt;
  size_t first = name.find_first_not_of('/');
  if (first == std::string_view::npos) return std::string_view();
  return name.substr(first, name.find_last_not_of('/') - first + 1);
}

// Calls `visit(index, archive path)` for every listable entry in
// central-directory order; a damaged local header fails the whole listing
// with the reader's text.
template <class Visit>
Status each_listed_entry(ZipArchive& archive, Visit&& visit) {
  std::string converted;
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    const auto& entry = archive.entries()[i];
    if (auto header = zipcd::read_local_header(archive.source(), entry); !header.ok()) return Error::msg(header.error);
    std::optional<std::string_view> path = plain_archive_path(entry.name);
    if (!path) path = converted = entry_path(entry);
    if (!path->empty()) visit(entry, *path);
  }
  return {};
}

}  // namespace

Result<std::vector<ArchiveEntry>> list_archive(const std::string& archive_path) {
  auto opened = ZipArchive::open(archive_path);
  if (!opened) return opened.error();
  std::vector<ArchiveEntry> listing;
  listing.reserve(opened.value()->entries().size());
  auto listed = each_listed_entry(*opened.value(), [&](const zipcd::CentralEntry& entry, std::string_view path) {
    listing.push_back(ArchiveEntry{std::string(path), entry.size, entry.packed,
                                   zipcd::dos_to_unix_ms(entry.dos_date, entry.dos_time), entry.is_folder()});
  });
  if (!listed) return listed.error();
  return listing;
}

Result<std::string> list_archive_json(const std::string& archive_path) {
  auto opened = ZipArchive::open(archive_path);
  if (!opened) return opened.error();
  std::string out = "[";
  out.reserve(opened.value()->entries().size() * 96);
  auto listed = each_listed_entry(*opened.value(), [&](const zipcd::CentralEntry& entry, std::string_view path) {
    append_record(out, path, entry.size, entry.packed, zipcd::dos_to_unix_ms(entry.dos_date, entry.dos_time),
                  entry.is_folder());
  });
  if (!listed) return listed.error();
  out += ']';
  return out;
}

std::string listing_json(const std::vector<ArchiveEntry>& entries) {
  std::string out = "[";
  for (const auto& entry : entries) append_record(out, entry.path, entry.size, entry.packed, entry.modified, entry.is_dir);
  out += ']';
  return out;
}

}  // namespace bm::zipfs
