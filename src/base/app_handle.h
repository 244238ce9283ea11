#pragma once
// What commands and callbacks may ask of the running application. The GTK
// host, the loopback host and the test harness each provide one.
#include <cstdint>
#include <functional>
#include <string>

#include "base/json.h"
#include "base/runtime.h"
#include "base/states.h"

namespace bm {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual StateStore& states() = 0;
  virtual Runtime& runtime() = 0;

  // Sends an event to every window (and every loopback client). Safe from
  // any thread; delivery happens on the main loop.
  virtual void emit(const std::string& event, const bm::Json& payload) = 0;
  // Sends an event to the window `window` only (a loopback client counts as
  // the window it names). Without a notion of windows: as emit.
  virtual void emit_to(const std::string& window, const std::string& event,
                       const bm::Json& payload) {
    (void)window;
    emit(event, payload);
  }
  // emit_to with the payload already written as compact JSON text (valid
  // UTF-8), sent as it is: large payloads skip a parse and a second writing.
  virtual void emit_text_to(const std::string& window, const std::string& event, const std::string& payload_json) {
    emit_to(window, event, bm::Json::parse(payload_json));
  }

  // Whether some page is open to hear events now. Work that waits for a
  // page's answer gives up when none is (hosts without pages: always).
  virtual bool has_page() { return true; }
  // How many pages have gone away (window closed, page reloaded or left,
  // event stream dropped) since the start. A change tells work waiting for
  // a page's answer that the page that was asked may be gone.
  virtual uint64_t pages_gone() { return 0; }

  // Runs `fn` on the main thread (the thread of the event loop).
  virtual void run_on_main(std::function<void()> fn) = 0;

  // Ends the event loop; the exit event runs, then the process ends.
  virtual void exit(int code) = 0;
  // As exit, then starts the executable again with the same arguments.
  virtual void restart() = 0;
};

}  // namespace bm
