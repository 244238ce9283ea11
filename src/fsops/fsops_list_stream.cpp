#include "fsops/fsops_list_stream.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "base/jobs.h"
#include "base/json_text.h"
#include "fsops/fsops_stat_work.h"

namespace bm::fsops {

Result<std::unique_ptr<FolderParts>> FolderParts::open(const std::string& path, PartSizes sizes) {
  auto fd = open_listed_folder(path);
  if (!fd.ok()) return fd.error();
  return std::unique_ptr<FolderParts>(new FolderParts(std::move(fd.value()), join_path(path, ""), sizes));
}

FolderParts::FolderParts(UniqueFd fd, std::string prefix, PartSizes sizes)
    : fd_(std::move(fd)),
      prefix_(std::move(prefix)),
      sizes_(sizes),
      next_size_(sizes.first),
      work_(std::make_shared<StatWork>(fd_.get())) {}

// Nothing may read the folder's entries once they and the folder are gone.
FolderParts::~FolderParts() { work_->stop(); }

void FolderParts::read_ahead() {
  Ahead part{FolderListing{prefix_, {}}, parts_read_++};
  for (size_t names = 0; names < next_size_;) {
    auto batch = std::make_unique<ListedBatch>();
    if (!reader_.read_batch(fd_.get(), batch->names)) {
      ended_ = true;
      break;
    }
    batch->metas.resize(batch->names.size());
    names += batch->metas.size();
    work_->add(*batch, part.number);
    part.listing.batches.push_back(std::move(batch));
  }
  next_size_ = std::min(sizes_.largest, 2 * next_size_);
  ahead_.push_back(std::move(part));
}

FolderParts::Part FolderParts::next() {
  Part part;
  part.listing.prefix = prefix_;
  // The first part answers at once; after it, the names of the next two
  // parts are read before waiting for this one's metadata, so the helpers
  // have work while this one is written out.
  const size_t wanted = parts_read_ == 0 ? 1 : 3;
  while (ahead_.size() < wanted && !ended_) read_ahead();
  if (ahead_.empty()) return part;
  Ahead taken = std::move(ahead_.front());
  ahead_.pop_front();
  work_->wait_part(taken.number);
  part.listing = std::move(taken.listing);
  part.more = !(ended_ && ahead_.empty());
  if (!part.more) {
    work_->stop();
    fd_.reset();
  }
  return part;
}

namespace {

// The rest of a listing in parts, registered as the job `id` while it runs:
// one task reads the parts, another writes each out and sends it, in order,
// so the folder goes on being read while a part is written.
class RestOfListing {
 public:
  RestOfListing(AppHandle& app, std::string window, std::string id, std::unique_ptr<FolderParts> parts)
      : app_(app),
        window_(std::move(window)),
        id_(std::move(id)),
        parts_(std::move(parts)),
        jobs_(app.states().get<JobRegistry>()) {
    if (jobs_) job_.emplace(*jobs_, id_);
  }
  RestOfListing(const RestOfListing&) = delete;
  RestOfListing& operator=(const RestOfListing&) = delete;

  void read_all() {
    for (bool more = true; more && !cancelled();) {
      FolderParts::Part part = parts_->next();
      more = part.more;
      std::unique_lock lock(mutex_);
      room_.wait(lock, [&] { return read_.size() < most_waiting || sending_ended_; });
      if (sending_ended_) break;
      read_.push_back(std::move(part));
      ready_.notify_all();
    }
    side_ended(true);
  }

  void send_all() {
    for (int index = 1;; ++index) {
      FolderParts::Part part;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !read_.empty() || reading_ended_; });
        if (read_.empty()) break;
        part = std::move(read_.front());
        read_.pop_front();
        room_.notify_all();
      }
      if (cancelled()) break;
      const bool more = part.more;
      send(index, std::move(part.listing), more);
      if (!more) break;
    }
    side_ended(false);
  }

  // Either task is done: the other never waits for it again.
  void side_ended(bool reader) {
    std::lock_guard lock(mutex_);
    if (reader) {
      reading_ended_ = true;
      ready_.notify_all();
    } else {
      sending_ended_ = true;
      room_.notify_all();
    }
  }

 private:
  // Parts read and not yet taken by the sender, at most.
  static constexpr size_t most_waiting = 2;

  bool cancelled() const { return job_ && job_->cancelled(); }

  void send(int index, FolderListing listing, bool more) {
    Reply packed = listing_part_reply(std::move(listing), more);
    // The packed text goes out as written: no tree is built from it.
    std::string text = packed.records->packed_text();
    std::string payload;
    payload.reserve(text.size() + id_.size() + 48);
    payload += "{\"listId\":";
    append_json_string(payload, id_);
    payload += ",\"index\":" + std::to_string(index) + ",\"part\":";
    payload += text;
    payload += '}';
    app_.emit_text_to(window_, listing_part_event, payload);
  }

  AppHandle& app_;
  const std::string window_;
  const std::string id_;
  std::unique_ptr<FolderParts> parts_;
  std::shared_ptr<JobRegistry> jobs_;  // null where the application has none (tests)
  std::optional<JobGuard> job_;        // registered while the rest is sent
  std::mutex mutex_;
  std::condition_variable ready_;  // a part was read, or reading ended
  std::condition_variable room_;   // the sender took a part, or ended
  std::deque<FolderParts::Part> read_;
  bool reading_ended_ = false;
  bool sending_ended_ = false;
};

// Ends its side of a listing when its task is gone, run or dropped unrun (a
// runtime shutting down drops the tasks it has queued).
class ListingSide {
 public:
  ListingSide(std::shared_ptr<RestOfListing> rest, bool reader) : rest_(std::move(rest)), reader_(reader) {}
  ~ListingSide() { rest_->side_ended(reader_); }
  ListingSide(const ListingSide&) = delete;
  ListingSide& operator=(const ListingSide&) = delete;

  void run() {
    if (reader_) {
      rest_->read_all();
    } else {
      rest_->send_all();
    }
  }

 private:
  const std::shared_ptr<RestOfListing> rest_;
  const bool reader_;
};

}  // namespace

Reply list_in_parts(AppHandle& app, const std::string& window, const std::string& list_id,
                    const std::string& path, PartSizes sizes, std::optional<uint64_t> news) {
  auto opened = FolderParts::open(path, sizes);
  if (!opened.ok()) return Reply::fail(opened.error());
  std::unique_ptr<FolderParts> parts = std::move(opened.value());
  FolderParts::Part first = parts->next();
  if (!first.more) return listing_part_reply(std::move(first.listing), false, news);

  auto rest = std::make_shared<RestOfListing>(app, window, list_id, std::move(parts));
  auto reading = std::make_shared<ListingSide>(rest, true);
  auto sending = std::make_shared<ListingSide>(rest, false);
  app.runtime().spawn_blocking([reading] { reading->run(); });
  app.runtime().spawn_blocking([sending] { sending->run(); });
  return listing_part_reply(std::move(first.listing), true, news);
}

}  // namespace bm::fsops
