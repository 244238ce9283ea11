#include "webui/context.h"

#include <cmath>
#include <cstdlib>

#ifndef BM_UPDATE_ENDPOINT
#define BM_UPDATE_ENDPOINT "https://download.brindlemoss.app/brindlemoss/latest.json"
#endif
// The signing key's public half (a minisign public-key file, base64). A
// release build sets its own with -DBM_UPDATE_PUBKEY=... .
#ifndef BM_UPDATE_PUBKEY
#define BM_UPDATE_PUBKEY                                                                     \
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDREM0M1RTJEQThENDk4OQpSV1NKU1kzYTRz" \
  "WFQxR3U4OGhzb0RZVFlFOFZKZUk2NHppMXNvT1IvYjRyTWhYZTJGS0VUYnBQNwo="
#endif

namespace bm {
namespace {

Identity product_identity() {
  return {"brindlemoss", "0.186.0", "com.brindlemoss.app", "brindlemoss",
          "A modern dual-panel file manager with plug-in support"};
}

WindowConfig main_window(const Identity& id) {
  WindowConfig w;
  w.label = "main";
  w.page = "index.html";
  w.title = id.product_name;
  w.width = 1320;
  w.height = 840;
  w.min_width = 900;
  w.min_height = 560;
  w.center = true;
  w.decorations = false;
  w.transparent = true;
  return w;
}

// A moss-green disc with a lighter rim, drawn here so that no image file is
// needed at run time.
WindowIcon default_icon() {
  WindowIcon icon{32, 32, std::string(32 * 32 * 4, '\0')};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      double dx = x - 15.5, dy = y - 15.5, d = std::sqrt(dx * dx + dy * dy);
      if (d > 15.5) continue;
      bool rim = d > 13.0;
      unsigned char px[4] = {static_cast<unsigned char>(rim ? 0x9c : 0x4f),
                             static_cast<unsigned char>(rim ? 0xc4 : 0x7a),
                             static_cast<unsigned char>(rim ? 0x6a : 0x3a), 0xff};
      icon.rgba.replace(static_cast<size_t>((y * 32 + x) * 4), 4, reinterpret_cast<char*>(px), 4);
    }
  }
  return icon;
}

// Lets a test show that a failing build ends the process with status 101.
bool failure_requested_by_test() {
  const char* v = std::getenv("BM_TEST_FAIL_CONTEXT");
  return v != nullptr && std::string(v) == "1";
}

}  // namespace

std::string default_update_endpoint() { return BM_UPDATE_ENDPOINT; }

ContextOutcome create_app_context() {
  if (failure_requested_by_test()) return {std::nullopt, "context build refused by test hook"};
  AppContext ctx;
  ctx.identity = product_identity();
  ctx.icon = default_icon();
  ctx.windows.push_back(main_window(ctx.identity));
  ctx.permissions = PermissionSet::application_default();
  ctx.updater = {{default_update_endpoint()}, BM_UPDATE_PUBKEY, "passive"};
  ctx.file_scope = "**";
  ctx.assets = &embedded_assets();
  if (!ctx.assets->contains("/index.html")) return {std::nullopt, "the page assets lack index.html"};
  return {std::move(ctx), {}};
}

}  // namespace bm
