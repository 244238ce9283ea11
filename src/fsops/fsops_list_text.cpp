// The listing command's answer written straight from a folder listing: no
// record is built per entry, and a name is re-encoded only when it is not
// plain ASCII (it then may need escapes, see base/path_codec.h).
#include <algorithm>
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

// What the records of a listing share: the folder as page text, and which
// batches hold plain ASCII names only.
struct ListingShared {
  explicit ListingShared(const FolderListing& l) : listing(l), prefix(encode_path(l.prefix)) {
    for (const auto& batch : l.batches) ascii.push_back(is_ascii(batch->names.bytes));
  }
  const FolderListing& listing;
  const std::string prefix;
  std::vector<char> ascii;
};

// Some consecutive batches of a folder listing as the text writers read
// them. Encoded texts equal the encoding of the raw ones: the escapes never
// hold '.' or '/', so extension and path are cut from the encoded name as
// from the raw one.
class ListingRecords {
 public:
  static constexpr bool derived_only = true;

  ListingRecords(const ListingShared& shared, size_t first, size_t end) : shared_(&shared), first_(first), end_(end) {
    for (size_t b = first_; b < end_; ++b) {
      for (const auto& meta : batch(b).metas) count_ += meta.present;
    }
  }

  size_t size() const { return count_; }

  template <class F>
  void each(F f) const {
    each_brief([&](RecordView& r) {
      r.path_head = shared_->prefix;
      r.path_tail = r.name;
      if (!r.is_dir) r.ext = name_ext(r.name);
      f(r);
    });
  }

  template <class F>
  void each_brief(F f) const {
    std::string encoded;
    for (size_t b = first_; b < end_; ++b) {
      const ListedBatch& listed = batch(b);
      for (size_t i = 0; i < listed.metas.size(); ++i) {
        const EntryMeta& meta = listed.metas[i];
        if (!meta.present) continue;
        RecordView r;  // fresh: nothing carried over from the record before
        std::string_view raw = listed.names.name(i);
        r.name = page_name(b, raw, encoded);
        r.is_dir = meta.is_dir;
        r.hidden = raw[0] == '.';  // the hidden marker of one name
        r.readonly = meta.readonly;
        r.size = meta.size;
        r.modified = meta.modified;
        f(r);
      }
    }
  }

  template <class F>
  void each_numbers(F f) const {
    for (size_t b = first_; b < end_; ++b) {
      for (const EntryMeta& meta : batch(b).metas) {
        if (meta.present) f(meta.size, meta.modified);
      }
    }
  }

  // Twice as many parts as there are threads to write them: a thread held up
  // elsewhere then leaves less for the others to wait for.
  std::vector<ListingRecords> parts() const {
    constexpr size_t smallest_part = 4096;
    const size_t wanted = std::clamp<size_t>(count_ / smallest_part, 1, 2 * (HelperThreads::shared().count() + 1));
    const size_t per_part = (count_ + wanted - 1) / wanted;
    std::vector<ListingRecords> out;
    size_t from = first_, in_part = 0;
    for (size_t b = first_; b < end_; ++b) {
      in_part += batch(b).metas.size();
      if (in_part >= per_part || b + 1 == end_) {
        out.emplace_back(*shared_, from, b + 1);
        from = b + 1;
        in_part = 0;
      }
    }
    if (out.empty()) out.emplace_back(*shared_, first_, end_);
    return out;
  }
  std::string name_before() const {
    std::string encoded;
    for (size_t b = first_; b-- > 0;) {
      const ListedBatch& listed = batch(b);
      for (size_t i = listed.metas.size(); i-- > 0;) {
        if (listed.metas[i].present) return std::string(page_name(b, listed.names.name(i), encoded));
      }
    }
    return {};
  }
  template <class F>
  void run_parts(size_t n, F task) const {
    if (n == 1) return task(0);
    run_on_helpers(n, task);
  }

  size_t name_bytes() const {
    size_t bytes = 0;
    for (size_t b = first_; b < end_; ++b) bytes += batch(b).names.bytes.size();
    return bytes;
  }

 private:
  const ListedBatch& batch(size_t b) const { return *shared_->listing.batches[b]; }

  // A raw name of batch `b` as page text: itself when plain ASCII, else
  // encoded into `scratch`.
  std::string_view page_name(size_t b, std::string_view raw, std::string& scratch) const {
    if (shared_->ascii[b] || is_ascii(raw)) return raw;
    scratch = encode_path(raw);
    return scratch;
  }

  const ListingShared* shared_;
  size_t first_, end_;
  size_t count_ = 0;
};

class ListingReplyRecords final : public ReplyRecords {
 public:
  explicit ListingReplyRecords(FolderListing listing) : listing_(std::move(listing)) {}

  std::string json_text() const override {
    ListingShared shared(listing_);
    ListingRecords records(shared, 0, listing_.batches.size());
    // About 110 bytes of keys and values beside the name (twice) and the folder.
    size_t guess = 2 + 2 * records.name_bytes() + records.size() * (shared.prefix.size() + 160);
    return records_json_text(records, guess);
  }
  std::string packed_text() const override {
    ListingShared shared(listing_);
    ListingRecords records(shared, 0, listing_.batches.size());
    // The folder part every path shares (none when there is no record).
    std::string_view dir = records.size() ? std::string_view(shared.prefix) : std::string_view();
    return records_packed_text(records, dir, records.name_bytes());
  }

 private:
  FolderListing listing_;
};

// A part of a listing sent in parts: the records and whether more follow.
class ListingPartRecords final : public ReplyRecords {
 public:
  ListingPartRecords(FolderListing part, bool more, std::optional<uint64_t> news)
      : records_(std::move(part)), more_(more), news_(news) {}

  std::string json_text() const override {
    std::string text = "{\"entries\":" + records_.json_text();
    text += tail();
    return text;
  }
  // The packed object, with "more" (and "news") as fields more.
  std::string packed_text() const override {
    std::string text = records_.packed_text();
    text.pop_back();
    text += tail();
    return text;
  }

 private:
  std::string tail() const {
    std::string text = more_ ? ",\"more\":true" : ",\"more\":false";
    if (news_) text += ",\"news\":" + std::to_string(*news_);
    return text + "}";
  }

  ListingReplyRecords records_;
  bool more_;
  std::optional<uint64_t> news_;
};

}  // namespace

Reply listing_reply(FolderListing listing) {
  return Reply::ok_records(std::make_shared<const ListingReplyRecords>(std::move(listing)));
}

Reply listing_part_reply(FolderListing part, bool more, std::optional<uint64_t> news) {
  return Reply::ok_records(std::make_shared<const ListingPartRecords>(std::move(part), more, news));
}

}  // namespace bm::fsops
