#pragma once
// Plug-in packages: a ZIP archive holding plug-in libraries (and perhaps an
// install descriptor pluginst.inf), or a bare library. Inspected without
// unpacking; installed into a folder of their own below the application
// data folder's `plugins`, then registered.
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "plugins/plugin_registry.h"

namespace bm::plugins {

struct PluginZipInfo {
  std::optional<std::string> kind;
  std::optional<std::string> name;
};

Result<PluginZipInfo> inspect_plugin_zip(const std::string& path);

// Unpacks (or copies) the package and registers the library of `kind`.
Result<PluginDef> install_plugin_from_file(PluginRegistry& registry, const std::string& path, const std::string& kind,
                                           const std::vector<std::string>& extensions, const std::string& name);
// Downloading is not part of this platform's build: prepares the download
// folder and answers "Windows 전용 기능입니다".
Status install_plugin_from_url(const std::string& kind, const std::string& name);

// Letters, digits, ' ', '-', '.', '_' kept, others '_'; trimmed; "plugin"
// when empty; at most 64 characters.
std::string sanitize_plugin_name(const std::string& name);

// A package entry's name when it stays inside the package's root: no NUL,
// not rooted, never climbing above the root with "..".
std::optional<std::string> safe_entry_name(const std::string& name);

// The most a package may unpack to, in all.
inline constexpr uint64_t kMaxPackageBytes = 512ull << 20;

}  // namespace bm::plugins
