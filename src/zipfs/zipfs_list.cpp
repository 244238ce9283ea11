#include <charconv>
#include <memory>

#include "base/json_text.h"
#include "fsops/fsops_records.h"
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
  // The headers mostly follow each other closely: read through a window, a
  // listing of small files costs a few large reads instead of one per entry.
  zipcd::WindowedSource headers(archive.source(), 64 * 1024);
  for (size_t i = 0; i < archive.entries().size(); ++i) {
    const auto& entry = archive.entries()[i];
    if (auto header = zipcd::read_local_header(headers, entry); !header.ok()) return Error::msg(header.error);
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

namespace {

// A listing kept compactly (every path in one text) until it is sent.
struct ListedEntries {
  struct Item {
    size_t at = 0;
    size_t length = 0;
    uint64_t size = 0;
    uint64_t packed = 0;
    int64_t modified = 0;
    bool is_dir = false;
  };
  std::string paths;
  std::vector<Item> items;

  std::string_view path(const Item& item) const { return std::string_view(paths).substr(item.at, item.length); }
};

// The listing as the packed writer reads records: the archive path is the
// record's name, under no folder; nothing is hidden or read-only.
class ListedRecords {
 public:
  static constexpr bool derived_only = true;
  explicit ListedRecords(const ListedEntries& listed) : listed_(&listed) {}

  size_t size() const { return listed_->items.size(); }
  template <class F>
  void each(F f) const {
    for (const auto& item : listed_->items) {
      fsops::RecordView r;
      r.name = r.path_tail = listed_->path(item);
      r.is_dir = item.is_dir;
      r.size = item.size;
      r.modified = item.modified;
      f(r);
    }
  }
  template <class F>
  void each_brief(F f) const {
    each(f);
  }
  template <class F>
  void each_numbers(F f) const {
    for (const auto& item : listed_->items) f(item.size, item.modified);
  }
  std::vector<ListedRecords> parts() const { return {*this}; }
  std::string name_before() const { return {}; }
  template <class F>
  void run_parts(size_t n, F task) const {
    for (size_t i = 0; i < n; ++i) task(i);
  }

 private:
  const ListedEntries* listed_;
};

class ListingReply final : public ReplyRecords {
 public:
  explicit ListingReply(ListedEntries listed) : listed_(std::move(listed)) {}

  std::string json_text() const override {
    std::string out = "[";
    out.reserve(listed_.items.size() * 96);
    for (const auto& item : listed_.items) {
      append_record(out, listed_.path(item), item.size, item.packed, item.modified, item.is_dir);
    }
    out += ']';
    return out;
  }

  // The packed form of local listings with each path as a name, and the
  // packed sizes beside it: "packs" in digits, "widePacks" [[i,packed]…]
  // where a packed size is 2^53 or more (0 in packs there).
  std::string packed_text() const override {
    std::string out = fsops::records_packed_text(ListedRecords(listed_), {}, listed_.paths.size());
    out.pop_back();
    std::string wide;
    out += ",\"packs\":\"";
    for (size_t i = 0; i < listed_.items.size(); ++i) {
      const uint64_t packed = listed_.items[i].packed;
      const bool exact = packed < fsops::packed::exact_limit;
      fsops::packed::append_digits(out, exact ? packed : 0);
      if (exact) continue;
      wide += wide.empty() ? "[" : ",[";
      append_number(wide, i);
      wide += ',';
      append_number(wide, packed);
      wide += ']';
    }
    out += "\",\"widePacks\":[" + wide + "]}";
    return out;
  }

 private:
  ListedEntries listed_;
};

}  // namespace

Result<Reply> list_archive_reply(const std::string& archive_path) {
  auto opened = ZipArchive::open(archive_path);
  if (!opened) return opened.error();
  ListedEntries listed;
  listed.items.reserve(opened.value()->entries().size());
  auto status = each_listed_entry(*opened.value(), [&](const zipcd::CentralEntry& entry, std::string_view path) {
    listed.items.push_back({listed.paths.size(), path.size(), entry.size, entry.packed,
                            zipcd::dos_to_unix_ms(entry.dos_date, entry.dos_time), entry.is_folder()});
    listed.paths.append(path);
  });
  if (!status) return status.error();
  return Reply::ok_records(std::make_shared<const ListingReply>(std::move(listed)));
}

Result<std::string> list_archive_json(const std::string& archive_path) {
  auto reply = list_archive_reply(archive_path);
  if (!reply) return reply.error();
  return reply.value().records->json_text();
}

std::string listing_json(const std::vector<ArchiveEntry>& entries) {
  std::string out = "[";
  for (const auto& entry : entries) append_record(out, entry.path, entry.size, entry.packed, entry.modified, entry.is_dir);
  out += ']';
  return out;
}

}  // namespace bm::zipfs
