/*
 * Keeps a numbered list of sinks and passes each event to them in the order they were added, on
 * the emitting thread. The mutex guards the list, not the calls.
 */
#include "shell/event_bus.h"

#include <algorithm>

namespace bm {

int EventBus::add_sink(Sink sink) {
  std::lock_guard lock(mutex_);
  sinks_.emplace_back(next_id_, std::move(sink));
  return next_id_++;
}

void EventBus::remove_sink(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [&](const auto& s) { return s.first == id; });
}

void EventBus::emit(const std::string& event, const bm::Json& payload, const std::string& target) {
  // Invalid UTF-8 in a text is replaced rather than failing the event.
  emit_text(event, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), target);
}

void EventBus::emit_text(const std::string& event, const std::string& payload_json, const std::string& target) {
  // Copied so that a sink can emit or change the list without deadlock; one removed meanwhile may
  // still get this event.
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(mutex_);
    for (const auto& s : sinks_) sinks.push_back(s.second);
  }
  for (const auto& sink : sinks) sink(target, event, payload_json);
}

}  // namespace bm
