#pragma once
// What the window tests under Xvfb share: pages compressed as the asset
// table keeps them, a private home for the web process, and a main loop that
// ends when the page reports or a guard runs out.
#include <brotli/encode.h>
#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/gtk_host.h"
#include "shell/shell_core.h"
#include "webui/assets.h"

namespace bm::test {

inline std::string brotli(const std::string& in) {
  size_t size = BrotliEncoderMaxCompressedSize(in.size());
  std::string out(size, '\0');
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                        reinterpret_cast<const uint8_t*>(in.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// A page of one module script, "/index.html" loading `script_name`, in the
// asset table's compressed form; the table lives as long as this.
class ScriptPage {
 public:
  ScriptPage(const std::string& script_name, const std::string& script)
      : keys_{"/index.html", script_name},
        compressed_{brotli("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>"
                           "<script type=\"module\" src=\"" + script_name + "\"></script></body></html>"),
                    brotli(script)} {
    std::vector<AssetEntry> entries;
    for (size_t i = 0; i < keys_.size(); ++i) entries.push_back({keys_[i], compressed_[i]});
    table_ = std::make_unique<AssetTable>(std::move(entries), std::vector<std::string_view>{});
  }
  const AssetTable* table() const { return table_.get(); }

 private:
  const std::vector<std::string> keys_, compressed_;
  std::unique_ptr<AssetTable> table_;
};

// A fresh home under /tmp with the XDG folders pointed into it; empty on failure.
inline std::filesystem::path private_window_home(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  std::filesystem::path home = pattern;
  auto use = [](const char* variable, const std::filesystem::path& path, mode_t mode) {
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), mode);
    ::setenv(variable, path.c_str(), 1);
  };
  use("HOME", home, 0755);
  use("XDG_DATA_HOME", home / "data", 0755);
  use("XDG_CACHE_HOME", home / "cache", 0755);
  use("XDG_CONFIG_HOME", home / "config", 0755);
  use("XDG_RUNTIME_DIR", home / "run", 0700);
  ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);  // the folder goes before the web process does
  return home;
}

// A context of one window "main" showing `page`'s index.html.
inline AppContext window_test_context(const std::string& name, const ScriptPage& page) {
  AppContext context;
  context.identity = {name, "0", "test." + name, name, ""};
  context.permissions = PermissionSet::application_default();
  context.file_scope = "**";
  context.assets = page.table();
  WindowConfig main;
  main.label = "main";
  main.page = "index.html";
  context.windows.push_back(main);
  return context;
}

// Runs the loop until the page's report ends it; true when the guard of
// `seconds` ended it instead. Only a guard: nothing is measured.
inline bool run_until_reported(ShellCore& core, unsigned seconds) {
  bool timed_out = false;
  auto* guard_data = new std::pair<ShellCore*, bool*>(&core, &timed_out);
  guint guard = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, seconds,
      [](gpointer data) {
        auto* pair = static_cast<std::pair<ShellCore*, bool*>*>(data);
        *pair->second = true;
        pair->first->exit(1);
        return G_SOURCE_REMOVE;
      },
      guard_data, [](gpointer data) { delete static_cast<std::pair<ShellCore*, bool*>*>(data); });
  core.run_loop();
  if (!timed_out) g_source_remove(guard);
  return timed_out;
}

// Shows the context's first window under `policy` until the page reports:
// the failure, or empty.
inline std::string show_until_reported(ShellCore& core, const std::string& policy, unsigned seconds = 90) {
  GtkHost host(core, policy);
  core.set_windows(&host);
  core.set_dialogs(&host);
  core.set_drag(&host);
  std::string opened = host.open_window(core.context().windows.front());
  if (!opened.empty()) return "the window did not open: " + opened;
  return run_until_reported(core, seconds) ? "the page never reported" : "";
}

}  // namespace bm::test
