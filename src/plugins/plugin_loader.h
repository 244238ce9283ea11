#pragma once
// The one loader of plug-in libraries: each library is opened once per exact
// path and never closed, so its handle and every export looked up on it stay
// valid for the rest of the process without a lock.
#include <string>

#include "base/result.h"

namespace bm::plugins {

// The library at `path` (opened now, or the handle of an earlier load), or
// "플러그인 로드 실패 (64비트 플러그인인지 확인하세요): " and the reason. A
// path without a '/' is taken relative to the current folder, never looked
// up on the system's library path. A failed load caches nothing.
Result<void*> load_plugin_library(const std::string& path);

// The export `name` of a loaded library, or null when it has none.
template <class Fn>
Fn plugin_export(void* library, const char* name);

// Exports are looked up by plain C name.
void* plugin_symbol(void* library, const char* name);

template <class Fn>
Fn plugin_export(void* library, const char* name) {
  return reinterpret_cast<Fn>(plugin_symbol(library, name));
}

}  // namespace bm::plugins
