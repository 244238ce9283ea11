// The listing command's answer written straight from a folder listing: no
// record is built per entry, and a name is re-encoded only when it is not
// plain ASCII (it then may need escapes, see base/path_codec.h).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_codec.h"
#include "fsops/fsops_list.h"
#include "fsops/fsops_records.h"

namespace bm::fsops {

namespace {

bool is_ascii(std::string_view text) {
  unsigned char any = 0;
  for (unsigned char c : text) any |= c;
  return any < 0x80;
}

// A folder listing as the text writers read it. Encoded texts equal the
// encoding of the raw ones: the escapes never hold '.' or '/', so extension
// and path are cut from the encoded name as from the raw one.
class ListingRecords {
 public:
  static constexpr bool derived_only = true;

  explicit ListingRecords(const FolderListing& listing)
      : listing_(listing), count_(listing.present_count()), prefix_(encode_path(listing.prefix)) {
    for (const auto& batch : listing.batches) ascii_.push_back(is_ascii(batch->names.bytes));
  }

  size_t size() const { return count_; }
  // The folder part every path shares (none when there is no record).
  std::string_view dir() const { return count_ ? std::string_view(prefix_) : std::string_view(); }

  template <class F>
  void each(F f) const {
    each_brief([&](RecordView& r) {
      r.path_head = prefix_;
      r.path_tail = r.name;
      if (!r.is_dir) r.ext = name_ext(r.name);
      f(r);
    });
  }

  template <class F>
  void each_brief(F f) const {
    std::string encoded;
    RecordView r;
    for (size_t b = 0; b < listing_.batches.size(); ++b) {
      const ListedBatch& batch = *listing_.batches[b];
      for (size_t i = 0; i < batch.metas.size(); ++i) {
        const EntryMeta& meta = batch.metas[i];
        if (!meta.present) continue;
        std::string_view raw = batch.names.name(i);
        if (ascii_[b] || is_ascii(raw)) {
          r.name = raw;
        } else {
          encoded = encode_path(raw);
          r.name = encoded;
        }
        r.is_dir = meta.is_dir;
        r.hidden = raw[0] == '.';  // the hidden marker of one name
        r.readonly = meta.readonly;
        r.size = meta.size;
        r.modified = meta.modified;
        f(r);
      }
    }
  }

  size_t name_bytes() const {
    size_t bytes = 0;
    for (const auto& batch : listing_.batches) bytes += batch->names.bytes.size();
    return bytes;
  }

 private:
  const FolderListing& listing_;
  const size_t count_;
  const std::string prefix_;
  std::vector<char> ascii_;  // per batch: every name plain ASCII
};

class ListingReplyRecords final : public ReplyRecords {
 public:
  explicit ListingReplyRecords(FolderListing listing) : listing_(std::move(listing)) {}

  std::string json_text() const override {
    ListingRecords records(listing_);
    // About 110 bytes of keys and values beside the name (twice) and the folder.
    size_t guess = 2 + 2 * records.name_bytes() + records.size() * (records.dir().size() + 160);
    return records_json_text(records, guess);
  }
  std::string packed_text() const override {
    ListingRecords records(listing_);
    // Room to spare: pages never touched cost nothing, a text moved while it
    // grows costs a copy.
    size_t guess = 256 + records.dir().size() + records.name_bytes() + records.size() * 64;
    return records_packed_text(records, records.dir(), guess);
  }

 private:
  FolderListing listing_;
};

}  // namespace

Reply listing_reply(FolderListing listing) {
  return Reply::ok_records(std::make_shared<const ListingReplyRecords>(std::move(listing)));
}

}  // namespace bm::fsops
