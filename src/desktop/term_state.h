#pragma once
// Open terminal sessions by their id.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace bm {

class TermSession {
 public:
  virtual ~TermSession() = default;
};

struct TermState {
  static constexpr std::string_view state_name = "TermState";

  std::mutex mutex;
  std::map<uint32_t, std::shared_ptr<TermSession>> sessions;
};

}  // namespace bm
