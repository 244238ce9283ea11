#pragma once
// Open terminal sessions by the id the page chose.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/result.h"

namespace bm {

// One running shell on a pseudo-terminal, as the table keeps it: the master
// side (for the window size), the writer of the shell's input and the
// handle that signals the shell. Releasing it never signals the shell.
class TermSession {
 public:
  virtual ~TermSession() = default;
  // Queues `data` for the shell's input; a write that has to wait never
  // holds the caller. Answers the error of an earlier write that failed.
  virtual Status write(std::string_view data) = 0;
  virtual void resize(uint16_t cols, uint16_t rows) = 0;
  virtual void hang_up() = 0;
};

struct TermState {
  static constexpr std::string_view state_name = "TermState";

  struct Entry {
    uint64_t serial = 0;  // tells a terminal from a later one under its id
    std::shared_ptr<TermSession> session;
  };

  std::mutex mutex;
  std::map<uint32_t, Entry> sessions;
  uint64_t next_serial = 1;
};

}  // namespace bm
