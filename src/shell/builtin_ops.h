#pragma once
// The shell's own operations, invoked by pages as "plugin:<family>|<op>" and
// allowed per calling window by the context's permission set.
//
// Arguments (JSON object) and answers, sizes and positions in physical
// pixels unless `logical` is true:
//   window|*          optional `label` names the target window (default: the
//                     caller); inner_size/outer_size → {width,height};
//                     inner_position/outer_position/cursor_position → {x,y};
//                     is_* → bool; title → string; scale_factor → number;
//                     available_monitors → [monitor]; current_monitor,
//                     primary_monitor, monitor_from_point {x,y} → monitor|null
//                     where monitor = {name, position{x,y}, size{width,height},
//                     scaleFactor}; set_size {width,height,logical?};
//                     set_position {x,y,logical?}; get_all_windows → [label]
//   webview|create_webview_window {label,url,title,width,height,center}
//                     (also nested under `options`); url is a page of the
//                     application ("viewerwin.html?path=…"); set_webview_zoom
//                     {value}; get_all_webviews → [label]
//   event|emit {event,payload}; emit_to {target,event,payload}; listen
//                     {event} → id; unlisten → null
//   app|version, name, identifier, shell_version → string
//   dialog|open {title,defaultPath,directory,multiple,filters:[{name,
//                     extensions}]} → null|path|[path]; save → null|path;
//                     message {message,title,kind,okLabel,cancelLabel} → bool
//   drag|start_drag {item: path | [path], image?: image path} → {result:
//                     "dropped" | "cancelled"} when the drag ends
//   process|exit {code}; restart
//   path|basename, dirname, extname, is_absolute {path}; join {paths};
//                     normalize, resolve {path}
//
// Events the shell sends to one window of its own: `window-moved` {label,x,y}
// and `window-resized` {label,width,height} (physical pixels), `window-file-drop`
// {paths, position{x,y}} when files are dropped on its web view.
#include <string_view>

#include "base/invocation.h"

namespace bm {

class ShellCore;

bool is_builtin_op(std::string_view command);
// Runs on the main thread.
void run_builtin_op(ShellCore& core, Invocation inv);

}  // namespace bm
