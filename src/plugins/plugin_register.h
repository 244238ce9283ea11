#pragma once
// Turning a plug-in library on disk into an entry of the registry.
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "plugins/plugin_registry.h"

namespace bm::plugins {

// Checks the file and the kind, probes the library's entry points, then,
// under the registry lock, refuses a path already registered (ASCII case
// ignored), names the entry (a file-system plug-in by its root name, made
// unique among file-system entries as "FTP (2)"), appends and saves it.
Result<PluginDef> plugin_register(PluginRegistry& registry, const std::string& path, const std::string& kind,
                                  const std::vector<std::string>& extensions);

// The kind is one of "wcx", "wlx", "wdx", "wfx", exactly.
bool is_plugin_kind(const std::string& kind);
inline constexpr const char* kUnsupportedKind = "지원하지 않는 플러그인 종류입니다 (wcx/wlx/wdx/wfx)";
inline constexpr const char* kPluginFileMissing = "플러그인 파일을 찾을 수 없습니다";
inline constexpr const char* kListerUnsupported = "WLX 플러그인은 Windows에서만 지원됩니다";

// The last name of `path` without its last extension (a leading dot is
// kept); nothing when the path ends in no plain name.
std::optional<std::string> plugin_file_stem(const std::string& path);

}  // namespace bm::plugins
