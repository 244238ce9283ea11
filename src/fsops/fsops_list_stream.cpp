#include "fsops/fsops_list_stream.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/jobs.h"
#include "base/json_text.h"

namespace bm::fsops {

Result<std::unique_ptr<FolderParts>> FolderParts::open(const std::string& path, PartSizes sizes) {
  auto fd = open_listed_folder(path);
  if (!fd.ok()) return fd.error();
  return std::unique_ptr<FolderParts>(new FolderParts(std::move(fd.value()), join_path(path, ""), sizes));
}

FolderParts::Part FolderParts::next() {
  Part part;
  part.listing.prefix = prefix_;
  if (!fd_.valid()) return part;
  part.more = read_folder_part(fd_.get(), reader_, part.listing, next_size_);
  next_size_ = std::min(sizes_.largest, 2 * next_size_);
  if (!part.more) fd_.reset();
  return part;
}

namespace {

// The rest of a listing in parts, read and sent one part after the other,
// registered as the job `id` while it runs.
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

  void send_all() {
    for (int index = 1;; ++index) {
      if (job_ && job_->cancelled()) return;
      FolderParts::Part part = parts_->next();
      const bool more = part.more;
      Reply packed = listing_part_reply(std::move(part.listing), more);
      // The packed text goes out as written: no tree is built from it.
      std::string payload = "{\"listId\":";
      append_json_string(payload, id_);
      payload += ",\"index\":" + std::to_string(index) + ",\"part\":";
      payload += packed.records->packed_text();
      payload += '}';
      app_.emit_text_to(window_, listing_part_event, payload);
      if (!more) return;
    }
  }

 private:
  AppHandle& app_;
  const std::string window_;
  const std::string id_;
  std::unique_ptr<FolderParts> parts_;
  std::shared_ptr<JobRegistry> jobs_;  // null where the application has none (tests)
  std::optional<JobGuard> job_;        // registered while the rest is sent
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
  app.runtime().spawn_blocking([rest] { rest->send_all(); });
  return listing_part_reply(std::move(first.listing), true, news);
}

}  // namespace bm::fsops
