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
  // `target` is a window label, or empty for every window. A sink gets the
  // payload as compact JSON text, written once for all sinks.
  using Sink = std::function<void(const std::string& target, const std::string& event,
                                  const std::string& payload_json)>;

  int add_sink(Sink sink);
  void remove_sink(int id);
  void emit(const std::string& event, const bm::Json& payload, const std::string& target = {});
  // The same with the payload already written as JSON text (valid UTF-8):
  // a large payload written straight by its maker is never parsed again.
  void emit_text(const std::string& event, const std::string& payload_json, const std::string& target = {});

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, Sink>> sinks_;
  int next_id_ = 1;
};

}  // namespace bm
