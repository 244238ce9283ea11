#pragma once
// Finding names stored in decomposed form (combining marks, conjoining
// Hangul jamo), with the other non-ASCII names of each folder where one was
// found, so the repair dialog can tell which composed names would clash.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/json.h"

namespace bm::fsops {

inline constexpr uint64_t kNfdEntryLimit = 300000;

struct NfdHit {
  std::string path;
  std::string parent;
  std::string name;
  bool is_dir = false;
  uint32_t depth = 0;
};

struct NfdScan {
  std::vector<NfdHit> items;
  // folder path -> its non-ASCII names in listing order; only folders with a hit
  std::vector<std::pair<std::string, std::vector<std::string>>> siblings;
  bool truncated = false;
};

// A character of the name lies in a block of combining marks or jamo.
bool is_decomposed_name(std::string_view utf8_name);

Result<NfdScan> scan_nfd(const std::string& path, bool recursive,
                         uint64_t entry_limit = kNfdEntryLimit);
bm::Json nfd_scan_json(const NfdScan& scan);

}  // namespace bm::fsops
