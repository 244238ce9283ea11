#pragma once
// The fixed configuration the desktop shell is built from: identity, the
// window `main`, the permission set of the shell's built-in operations, the
// updater settings and the embedded page assets. Everything is compiled in.
#include <optional>
#include <string>
#include <vector>

#include "webui/assets.h"
#include "webui/permissions.h"

namespace bm {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string description;
};

struct WindowConfig {
  std::string label;
  std::string page;  // asset path, "index.html"
  std::string title;
  int width = 800;   // inner size, logical pixels
  int height = 600;
  int min_width = 0;  // 0: no minimum
  int min_height = 0;
  bool center = false;
  bool decorations = true;
  bool transparent = false;  // honoured only where the screen has an alpha visual
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focused = true;
  bool focusable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool drag_drop = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool shadow = true;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string public_key;    // base64 text of the signing key file
  std::string install_mode;  // used only by other platforms' installers
};

// The default window icon: 32 × 32 pixels, 8-bit RGBA in packed rows.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::string rgba;
};

struct AppContext {
  Identity identity;
  WindowIcon icon;
  std::vector<WindowConfig> windows;  // only `main`; others are made at run time
  PermissionSet permissions;
  UpdaterSettings updater;
  std::string file_scope;  // pattern of local paths the file scheme may serve
  const AssetTable* assets = nullptr;
};

struct ContextOutcome {
  std::optional<AppContext> context;
  std::string error;  // set when context is empty
};

// Builds the whole context. Fails only when its compiled-in parts are broken
// (or when a test asks for the failure path).
ContextOutcome create_app_context();

// The update endpoint; a build may point it elsewhere with
// -DBM_UPDATE_ENDPOINT=... .
std::string default_update_endpoint();

}  // namespace bm
