#pragma once
// Running searches: searchId to the search's cancel flag. The state is held
// by shared reference, so a search worker keeps it alive and removes its own
// entry when it ends.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/jobs.h"

namespace bm {

struct SearchRegistry {
  static constexpr std::string_view state_name = "SearchRegistry";

  std::mutex mutex;
  std::unordered_map<std::string, CancelFlag> searches;
};

}  // namespace bm
