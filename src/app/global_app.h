#pragma once
// The application handle for callbacks that carry none of their own (plug-in
// callbacks). Filled once by the setup step; never cleared.
#include "base/app_handle.h"

namespace bm {

// Keeps `app` unless a handle is already kept; true when this call kept it.
bool set_global_app_handle(AppHandle& app);
// The kept handle, or nullptr before the setup step ran.
AppHandle* global_app_handle();

}  // namespace bm
