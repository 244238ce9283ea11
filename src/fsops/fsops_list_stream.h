#pragma once
// Folders listed in parts: the first part answers as soon as its entries are
// read, so a page draws the first rows of a huge folder while the rest is
// still being read. Each part is read when it is asked for (the page asks for
// the next one as the last arrives, so reading and drawing overlap), and a
// listing left unasked for a while is dropped.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/jobs.h"
#include "base/reply.h"

namespace bm::fsops {

// The sizes of the parts in entries: the first one small, each next one
// twice the one before, up to the largest. A part holds whole batches of the
// folder reader, so it may hold a few hundred entries more.
struct PartSizes {
  size_t first = 2048;
  size_t largest = 32768;
};

class ListingStreams {
 public:
  static constexpr std::string_view state_name = "ListingStreams";

  ListingStreams() : ListingStreams(PartSizes{}) {}
  explicit ListingStreams(PartSizes sizes) : sizes_(sizes) {}
  ~ListingStreams();

  // Opens `path` and answers its first part ({"entries", "more"}); with more
  // to come the listing stays open under `id`, cancellable through `jobs`
  // (when given) by the same id. Opening fails with the listing's own text.
  Reply start(std::shared_ptr<JobRegistry> jobs, const std::string& id, const std::string& path);
  // The next part of the listing `id`. A listing that ended, was cancelled
  // or was dropped answers an error: a page never takes a cut listing for a
  // whole one.
  Reply more(const std::string& id);

  // Listings still open (tests).
  size_t open_count() const;

  // How long a listing nobody asks for is kept.
  static constexpr std::chrono::seconds idle_limit{120};

 private:
  struct Stream;
  using Clock = std::chrono::steady_clock;

  Reply next_part(const std::string& id, Stream& stream);
  std::shared_ptr<Stream> find(const std::string& id);
  void drop(const std::string& id, const Stream* stream);
  void drop_idle(Clock::time_point now);

  const PartSizes sizes_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Stream>> streams_;
};

}  // namespace bm::fsops
