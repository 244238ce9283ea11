#pragma once
// Folders listed in parts: the first part answers the command as soon as it
// is read, so a page draws the first rows of a huge folder while the rest is
// still being read; the other parts follow as events, each sent as soon as
// it is read, without waiting for the page.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "base/app_handle.h"
#include "base/reply.h"
#include "base/result.h"
#include "fsops/fsops_list.h"

namespace bm::fsops {

// The sizes of the parts in entries: the first one small, each next one
// twice the one before, up to the largest, which the page reads in a few
// milliseconds, so that taking in a part never holds the window long. A part
// holds whole batches of the folder reader, so it may hold a few hundred
// entries more.
struct PartSizes {
  size_t first = 2048;
  size_t largest = 8192;
};

class StatWork;

// One folder read a part at a time, in the order the system enumerates it.
// While a part after the first is taken out, the names of the two after it
// are already read and their metadata is being read on the helper threads.
class FolderParts {
 public:
  static Result<std::unique_ptr<FolderParts>> open(const std::string& path, PartSizes sizes = {});
  ~FolderParts();
  FolderParts(const FolderParts&) = delete;
  FolderParts& operator=(const FolderParts&) = delete;

  struct Part {
    FolderListing listing;
    bool more = false;  // false with the last part (which may be empty)
  };
  Part next();

 private:
  FolderParts(UniqueFd fd, std::string prefix, PartSizes sizes);
  // Reads the names of the next part and queues their metadata reads.
  void read_ahead();

  struct Ahead {
    FolderListing listing;
    size_t number;  // of the part, from 0
  };
  UniqueFd fd_;
  std::string prefix_;
  FolderReader reader_{64 * 1024};
  const PartSizes sizes_;
  size_t next_size_;
  std::shared_ptr<StatWork> work_;
  std::deque<Ahead> ahead_;  // parts read, their metadata perhaps still being read
  size_t parts_read_ = 0;
  bool ended_ = false;  // every name of the folder is read
};

// The event that carries the parts after the first.
inline constexpr const char* listing_part_event = "listing-part";

// The listing command in parts. Answers the first part of `path`
// ({"entries", "more"}, and "news" when given); while more follow, they are read on the blocking
// pool and sent to `window` only, one event "listing-part" each:
// {"listId", "index" (1, 2, …), "part": the part packed for the pages, its
// "more" false on the last}. The job `list_id` (cancel_job) stops the rest.
Reply list_in_parts(AppHandle& app, const std::string& window, const std::string& list_id,
                    const std::string& path, PartSizes sizes = {}, std::optional<uint64_t> news = std::nullopt);

}  // namespace bm::fsops
