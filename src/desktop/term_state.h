#pragma once
// Open terminal sessions by their id.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace bm {

class TermSession {
 public:
  virtual ~TermSession() = default;
};

struct TermState {
  std::mutex mutex;
  std::map<uint32_t, std::shared_ptr<TermSession>> sessions;
};

}  // namespace bm
