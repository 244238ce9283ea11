/*
 * Decides whether a window may call a shell operation. A `PermissionSet` holds grants, each
 * pairing label patterns with "family|op" strings, and `allows` says yes when a single grant
 * covers both the window and the operation. Whatever no grant names is refused, so an empty set
 * allows nothing. `application_default` builds the set the application starts with.
 */
#include "webui/permissions.h"

#include <initializer_list>
#include <set>

namespace bm {

// Walks both strings once and, on a mismatch, goes back to the latest '*' to let it take one more
// character. For "*ab" on "aab" the star first takes nothing, fails at the second 'a', then takes
// one 'a' and the rest matches.
bool glob_match(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // Tested before the literal comparison, so a '*' in the pattern stays a wildcard even when the
    // text has a '*' there.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Going back to the latest star is enough: whatever an earlier star could take instead, the
      // later one can absorb.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so anything but trailing stars left in the pattern means no match.
  // "viewerwin-*" therefore accepts "viewerwin-" too.
  return p == pattern.size();
}

bool PermissionSet::allows(std::string_view window, std::string_view family,
                           std::string_view op) const {
  // Joined exactly as `add_family` joins them; the two must stay alike or no operation would be
  // found. Operations are compared whole, without wildcards.
  std::string wanted = std::string(family) + "|" + std::string(op);
  for (const auto& grant : grants_) {
    bool listed = false;
    for (const auto& o : grant.operations) listed = listed || o == wanted;
    // Window patterns count only within the grant that lists the operation; one grant's windows
    // never gain another grant's operations.
    if (!listed) continue;
    for (const auto& pattern : grant.windows) {
      if (glob_match(pattern, window)) return true;
    }
  }
  return false;
}

size_t PermissionSet::operation_count() const {
  // A set, so an operation named in several grants counts once.
  std::set<std::string> all;
  for (const auto& grant : grants_) all.insert(grant.operations.begin(), grant.operations.end());
  return all.size();
}

namespace {

void add_family(std::vector<std::string>& out, const char* family,
                std::initializer_list<const char*> ops) {
  for (const char* op : ops) out.push_back(std::string(family) + "|" + op);
}

}  // namespace

// All the families go into one list, so an operation added here opens to every window the grant
// names.
PermissionSet PermissionSet::application_default() {
  std::vector<std::string> ops;
  add_family(ops, "app",
             {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
              "supports_multiple_windows", "version", "shell_version"});
  add_family(ops, "dialog", {"message", "open", "save"});
  add_family(ops, "drag", {"start_drag"});
  add_family(ops, "event", {"emit", "emit_to", "listen", "unlisten"});
  add_family(ops, "image", {"from_bytes", "from_path", "new", "rgba", "size"});
  add_family(ops, "menu",
             {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
              "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
              "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
              "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"});
  add_family(ops, "path",
             {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
              "resolve_directory"});
  add_family(ops, "process", {"exit", "restart"});
  add_family(ops, "resources", {"close"});
  add_family(ops, "tray",
             {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
              "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
              "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
  add_family(ops, "updater", {"check", "download", "download_and_install", "install"});
  add_family(ops, "webview",
             {"create_webview_window", "get_all_webviews", "internal_toggle_devtools",
              "set_webview_zoom", "webview_position", "webview_size"});
  add_family(ops, "window",
             {"activity_name", "available_monitors", "center", "close", "current_monitor",
              "cursor_position", "get_all_windows", "hide", "inner_position", "inner_size",
              "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
              "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
              "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize",
              "minimize", "monitor_from_point", "outer_position", "outer_size",
              "primary_monitor", "scale_factor", "scene_identifier", "set_effects", "set_focus",
              "set_position", "set_size", "show", "start_dragging", "theme", "title",
              "toggle_maximize", "unmaximize"});
  PermissionSet set;
  // "main" and "viewer" match only those exact labels. `ops` is moved from here, so families must
  // be added before this point.
  set.add({{"main", "viewer", "viewerwin-*"}, std::move(ops)});
  return set;
}

}  // namespace bm
