#include "fsops/fsops_list_stream.h"

#include <algorithm>
#include <atomic>

#include "base/result.h"
#include "fsops/fsops_list.h"

namespace bm::fsops {

namespace {

Reply cancelled() { return Reply::fail(Error::coded(kCancelledCode, "작업이 취소되었습니다")); }

// Asked for a part of a listing that is no longer open: it ended, or the
// page left it unasked too long.
Reply not_open() { return Reply::fail("폴더 목록을 이어 읽을 수 없습니다: 목록이 이미 닫혔습니다"); }

}  // namespace

struct ListingStreams::Stream {
  Stream(UniqueFd folder, std::string listed_prefix, size_t first_part)
      : fd(std::move(folder)), prefix(std::move(listed_prefix)), next_size(first_part) {}
  ~Stream() {
    if (jobs) jobs->unregister(id, flag);
  }

  std::mutex reading;  // one part at a time
  UniqueFd fd;
  std::string prefix;
  FolderReader reader{64 * 1024};
  size_t next_size;
  bool ended = false;
  std::atomic<Clock::rep> last_used{Clock::now().time_since_epoch().count()};
  std::shared_ptr<JobRegistry> jobs;
  std::string id;
  CancelFlag flag = std::make_shared<std::atomic<bool>>(false);
};

ListingStreams::~ListingStreams() = default;

Reply ListingStreams::start(std::shared_ptr<JobRegistry> jobs, const std::string& id, const std::string& path) {
  auto fd = open_listed_folder(path);
  if (!fd.ok()) return Reply::fail(fd.error());
  auto stream = std::make_shared<Stream>(std::move(fd.value()), join_path(path, ""), sizes_.first);
  if (jobs) {
    stream->flag = jobs->register_job(id);
    stream->jobs = std::move(jobs);
    stream->id = id;
  }
  {
    std::lock_guard lock(mutex_);
    drop_idle(Clock::now());
    // A listing still open under the same id is the page's older one: it goes.
    streams_[id] = stream;
  }
  return next_part(id, *stream);
}

Reply ListingStreams::more(const std::string& id) {
  std::shared_ptr<Stream> stream = find(id);
  if (!stream) return not_open();
  return next_part(id, *stream);
}

Reply ListingStreams::next_part(const std::string& id, Stream& s) {
  std::lock_guard reading(s.reading);
  s.last_used = Clock::now().time_since_epoch().count();
  if (s.flag->load(std::memory_order_relaxed)) {
    drop(id, &s);
    return cancelled();
  }
  if (s.ended) return not_open();
  FolderListing part;
  part.prefix = s.prefix;
  const bool more = read_folder_part(s.fd.get(), s.reader, part, s.next_size);
  s.next_size = std::min(sizes_.largest, 2 * s.next_size);
  s.last_used = Clock::now().time_since_epoch().count();
  if (!more) {
    s.ended = true;
    s.fd.reset();
    drop(id, &s);
  }
  return listing_part_reply(std::move(part), more);
}

std::shared_ptr<ListingStreams::Stream> ListingStreams::find(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(id);
  return it == streams_.end() ? nullptr : it->second;
}

void ListingStreams::drop(const std::string& id, const Stream* stream) {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(id);
  if (it != streams_.end() && it->second.get() == stream) streams_.erase(it);
}

// Called with the lock held.
void ListingStreams::drop_idle(Clock::time_point now) {
  const Clock::rep oldest = (now - idle_limit).time_since_epoch().count();
  std::erase_if(streams_, [oldest](const auto& entry) { return entry.second->last_used.load() < oldest; });
}

size_t ListingStreams::open_count() const {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

}  // namespace bm::fsops
