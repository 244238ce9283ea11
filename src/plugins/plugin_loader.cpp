#include "plugins/plugin_loader.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "base/utf8.h"

namespace bm::plugins {
namespace {

constexpr const char* kLoadFailed = "플러그인 로드 실패 (64비트 플러그인인지 확인하세요): ";

// Keyed by the exact path: file names here are case-sensitive, so two
// spellings are two files.
struct LibraryCache {
  std::mutex mutex;
  std::map<std::string, void*> handles;
};

LibraryCache& cache() {
  static LibraryCache* libraries = new LibraryCache;  // never destroyed: libraries outlive exit work
  return *libraries;
}

// The path as the loader's C string, or the reason it cannot be one.
Result<std::string> c_path(std::string path) {
  size_t nul = path.find('\0');
  if (nul != std::string::npos) {
    if (nul + 1 != path.size()) {
      bool trailing = path.back() == '\0';
      return Error::msg(trailing ? "could not create a C string from bytes with trailing null"
                                 : "could not create a C string from bytes");
    }
    path.pop_back();
  }
  // dlopen searches the system's library folders for a bare name.
  if (path.find('/') == std::string::npos) path = "./" + path;
  return path;
}

}  // namespace

Result<void*> load_plugin_library(const std::string& path) {
  LibraryCache& libraries = cache();
  std::lock_guard lock(libraries.mutex);
  if (auto it = libraries.handles.find(path); it != libraries.handles.end()) return it->second;
  auto name = c_path(path);
  if (!name) return Error::msg(kLoadFailed + name.message());
  ::dlerror();
  void* handle = ::dlopen(name.value().c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    return Error::msg(std::string(kLoadFailed) +
                      (reason != nullptr ? utf8_lossy(reason) : "dlopen failed, but system did not report the error"));
  }
  libraries.handles.emplace(path, handle);
  return handle;
}

void* plugin_symbol(void* library, const char* name) { return ::dlsym(library, name); }

}  // namespace bm::plugins
