#pragma once
// What the whole-tree engines share: message templates filled with values,
// the depth that counts as a loop, and the hooks handed to single verbs.
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/job_hooks.h"

namespace bm::vfs {

// Deeper than this is a link loop or a hostile listing.
inline constexpr int kMaxDepth = 256;

// "{}" takes the next value in order, "{0}" … "{9}" the value of that index
// (a family whose text leaves out the item's path names only the reason).
std::string fill(const std::string& text, std::initializer_list<std::string_view> values);

// Verbs see the job's cancel flag; their byte progress stays inside, as the
// job counts files.
class VerbHooks final : public JobHooks {
 public:
  explicit VerbHooks(const JobHooks& job) : job_(job) {}
  bool cancelled() const override { return job_.cancelled(); }
  void progress(std::string_view, uint64_t, uint64_t) const override {}

 private:
  const JobHooks& job_;
};

}  // namespace bm::vfs
