/*
 * Turns a library path into a registry entry in two stages. The first works without the registry
 * lock: it checks the file and the kind, then opens the library to see that it exports what its
 * kind needs and, for a content plug-in, to collect its fields. The second holds the lock from the
 * duplicate check through naming, id, append and save, so two registrations can't settle on the
 * same name or id. An error in either stage returns before the list is touched.
 */
#include "plugins/plugin_register.h"

#include <sys/stat.h>

#include <chrono>

#include "base/text_case.h"
#include "base/utf8.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_loader.h"
#include "plugins/wcx.h"
#include "plugins/wdx.h"
#include "plugins/wfx_host.h"

namespace bm::plugins {
namespace {

Status wdx_probe(const std::string& path) {
  auto library = load_plugin_library(path);
  if (!library) return library.error();
  if (plugin_export<ContentGetSupportedFieldFn>(library.value(), "ContentGetSupportedField") == nullptr) {
    return Error::msg("WDX 플러그인이 아닙니다 (ContentGetSupportedField 없음)");
  }
  return {};
}

// FsFindClose has to be there together with one complete pair of find functions. A library with
// FsFindFirstW and only the ANSI FsFindNext is refused, because halves of the two pairs don't add
// up to one.
Status wfx_probe(const std::string& path) {
  auto library = load_plugin_library(path);
  if (!library) return library.error();
  void* lib = library.value();
  if (plugin_symbol(lib, "FsFindClose") == nullptr) return Error::msg("WFX 플러그인이 아닙니다 (FsFindClose 없음)");
  bool wide = plugin_symbol(lib, "FsFindFirstW") != nullptr && plugin_symbol(lib, "FsFindNextW") != nullptr;
  bool ansi = plugin_symbol(lib, "FsFindFirst") != nullptr && plugin_symbol(lib, "FsFindNext") != nullptr;
  if (!wide && !ansi) return Error::msg("WFX 필수 함수(FsFindFirst/FsFindNext)를 찾을 수 없습니다");
  return {};
}

// Probes the library for its kind; the fields of a content plug-in.
Result<std::vector<WdxField>> probe(const std::string& path, const std::string& kind) {
  // Answered before anything is loaded, so a lister library is never opened here.
  if (kind == "wlx") return Error::msg(kListerUnsupported);
  if (kind == "wcx") {
    if (auto api = wcx_load_api(path); !api) return api.error();
    return std::vector<WdxField>{};
  }
  if (kind == "wdx") {
    // Runs ahead of the field listing so that a library of another kind gets the message about the
    // absent export.
    if (auto probed = wdx_probe(path); !probed) return probed.error();
    return wdx_list_fields(path);
  }
  // What is left is taken to be "wfx": plugin_register has already refused unknown kinds. A new
  // kind needs its own branch above this line.
  if (auto probed = wfx_probe(path); !probed) return probed.error();
  return std::vector<WdxField>{};
}

// Tries the base name, then numbered ones, rescanning the list for each candidate. With "ftp" and
// "FTP (2)" registered, base "FTP" clashes, "FTP (2)" clashes, and "FTP (3)" is returned. The
// number is always added to the base, so suffixes don't pile up.
std::string unique_wfx_name(const std::vector<PluginDef>& plugins, const std::string& base) {
  std::string name = base;
  for (int n = 2;; ++n) {
    bool clash = false;
    for (const auto& def : plugins) {
      if (def.kind == "wfx" && equals_ignore_ascii_case(def.name, name)) clash = true;
    }
    if (!clash) return name;
    name = base + " (" + std::to_string(n) + ")";
  }
}

int64_t now_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  // A clock set before 1970 would give a negative count and an id with two hyphens; it becomes 0
  // instead.
  return std::max<int64_t>(0, ms.count());
}

// "<kind>-<milliseconds>", one higher when a plug-in added in the same
// millisecond holds that id already: removal goes by id, so ids never repeat.
std::string unused_id(const std::vector<PluginDef>& plugins, const std::string& kind) {
  // If "wcx-5000" is taken at stamp 5000, the result is "wcx-5001". The answer holds only while
  // the caller keeps the registry locked until the entry is appended.
  for (int64_t stamp = now_ms();; ++stamp) {
    std::string id = kind + "-" + std::to_string(stamp);
    bool taken = false;
    for (const auto& def : plugins) taken = taken || def.id == id;
    if (!taken) return id;
  }
}

}  // namespace

bool is_plugin_kind(const std::string& kind) {
  return kind == "wcx" || kind == "wlx" || kind == "wdx" || kind == "wfx";
}

std::optional<std::string> plugin_file_stem(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // "/opt/ftp.wfx/" has lost its final slash by now and yields "ftp"; "a.tar.gz" yields "a.tar".
  // The path "/" keeps its one character, so the name comes out empty and nothing is returned.
  size_t cut = trimmed.rfind('/');
  std::string name = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) name.resize(dot);
  return utf8_lossy(name);
}

Result<PluginDef> plugin_register(PluginRegistry& registry, const std::string& path, const std::string& kind,
                                  const std::vector<std::string>& extensions) {
  struct stat st;
  // The NUL test comes first because stat reads a C string and would check only the part before
  // the NUL. stat follows symbolic links, so a link to a regular file passes.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Error::msg(kPluginFileMissing);
  }
  if (!is_plugin_kind(kind)) return Error::msg(kUnsupportedKind);
  auto fields = probe(path, kind);
  if (!fields) return fields.error();

  // Held to the end of the function: the checks below are worth nothing if the list can change
  // before push_back, and registry_save requires the lock.
  std::lock_guard lock(registry.mutex);
  for (const auto& def : registry.plugins) {
    if (equals_ignore_ascii_case(def.path, path)) return Error::msg("이미 등록된 플러그인입니다");
  }
  PluginDef def;
  def.name = plugin_file_stem(path).value_or("plugin");
  if (kind == "wfx") {
    // The root name takes precedence over the file stem; whichever is used then goes through the
    // uniqueness check.
    if (auto root = wfx_default_root_name(path)) def.name = *root;
    def.name = unique_wfx_name(registry.plugins, def.name);
  }
  def.id = unused_id(registry.plugins, kind);
  def.path = path;
  def.kind = kind;
  def.extensions = normalize_extensions(extensions);
  def.enabled = true;
  if (kind == "wdx") def.fields = std::move(fields.value());
  registry.plugins.push_back(def);
  registry_save(registry.plugins);
  return def;
}

}  // namespace bm::plugins
