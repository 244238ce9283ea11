#pragma once
// The updater add-on's operations as the pages call them: check, download,
// install and download_and_install. Each runs off the main thread and
// answers through `respond`; download progress goes out as the event
// `updater-download`.
#include <functional>
#include <string>

#include "base/reply.h"

namespace bm {

class ShellCore;

inline constexpr const char* kUpdaterProgressEvent = "updater-download";

// False when `op` is not one of the updater's.
bool run_update_op(ShellCore& core, const std::string& op, std::function<void(Reply)> respond);

}  // namespace bm
