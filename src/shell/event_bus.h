#pragma once
// One bus for every event of the application; each host (the GTK windows,
// the loopback host's event streams) attaches a sink. Emitting is safe from
// any thread; each sink decides how it reaches its pages.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/json.h"

namespace bm {

class EventBus {
 public:
  // `target` is a window label, or empty for every window.
  using Sink = std::function<void(const std::string& target, const std::string& event,
                                  const bm::Json& payload)>;

  int add_sink(Sink sink);
  void remove_sink(int id);
  void emit(const std::string& event, const bm::Json& payload, const std::string& target = {});

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, Sink>> sinks_;
  int next_id_ = 1;
};

}  // namespace bm
