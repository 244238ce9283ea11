#pragma once
#include <functional>
#include <memory>
#include <string>

#include "base/module_setup.h"
#include "base/result.h"
#include "base/watch_registry.h"

namespace bm {

// Folder watching: watch_dir, unwatch and the watch registry.
void register_watcher(ModuleSetup& setup);

// Watches the entries directly inside `folder` (bytes for the system; a
// link is watched at its target) on a thread of its own, calling
// `on_change` once for every creation, removal or change noticed there, and
// once when the system's queue of notices overflowed. Changes deeper down
// are not noticed. Releasing the watcher stops it: its thread has ended and
// `on_change` is never called again. The error is the system's text.
Result<std::shared_ptr<FolderWatcher>> watch_folder(const std::string& folder, std::function<void()> on_change);

}  // namespace bm
