#pragma once
// One command call from a page, as the shell hands it to the command handler.
#include <functional>
#include <string>

#include "base/json.h"
#include "base/reply.h"

namespace bm {

class AppHandle;

struct Invocation {
  std::string window;  // label of the calling window ("main", "viewerwin-…")
  std::string name;    // command name, snake_case
  bm::Json args;       // the payload exactly as sent (any JSON value)
  // Delivers the one reply. Callable from any thread; later calls are ignored.
  std::function<void(Reply)> respond;
};

using InvokeHandler = std::function<void(AppHandle&, Invocation)>;

}  // namespace bm
