#pragma once
// Wraps a reply channel so that exactly one reply goes out: later replies
// are ignored, and a call whose every copy of the responder is dropped
// unanswered is answered with an error instead of hanging its page.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "base/reply.h"

namespace bm {

inline std::function<void(Reply)> respond_once(std::string command,
                                               std::function<void(Reply)> deliver) {
  struct Once {
    std::string command;
    std::function<void(Reply)> deliver;
    std::atomic<bool> done{false};
    void send(Reply r) {
      if (!done.exchange(true)) deliver(std::move(r));
    }
    ~Once() {
      if (!done.load()) deliver(Reply::fail("Command " + command + " ended without an answer"));
    }
  };
  auto once = std::make_shared<Once>();
  once->command = std::move(command);
  once->deliver = std::move(deliver);
  return [once](Reply r) { once->send(std::move(r)); };
}

}  // namespace bm
