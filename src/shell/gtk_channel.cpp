// The command channel of each page (the WebKit message handler `bm`, open
// only to the top frame holding the run's key) and the events every window
// hears.
#include "shell/gtk_host_parts.h"

#include <chrono>

#include "base/path_codec.h"
#include "shell/respond_once.h"
#include "shell/secret.h"
#include "shell/wire.h"
#include "shell/wire_args.h"

namespace bm {

namespace {

// The top frame of an application page, and only it, receives the run's
// command key before any page script runs. The key is handed over once
// through a function that removes itself, so the bridge can keep it in a
// closure; it is never a global that another frame could read later.
std::string top_frame_script(const std::string& label, const std::string& key) {
  return "(() => {\n"
         "  const key = " + bm::Json(key).dump() + ";\n"
         "  window.__bmWindowLabel = " + bm::Json(label).dump() + ";\n" +
         (shell_trace_enabled() ? "  window.__bmTrace = true;\n" : "") +
         "  Object.defineProperty(window, '__bmTakeCommandKey', {\n"
         "    configurable: true,\n"
         "    value: () => { delete window.__bmTakeCommandKey; return key; },\n"
         "  });\n"
         "})();\n";
}

void trace_answer(const std::string& name, std::chrono::steady_clock::time_point asked, size_t bytes) {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - asked).count();
  shell_trace("answer " + name + " after " + std::to_string(us / 1000.0) + " ms, " + std::to_string(bytes) + " bytes");
}

// The message a page posted: {key, cmd, args} as JSON text, or a discarded
// value when it is anything else.
bm::Json parse_message(JSCValue* value, std::string& text) {
  if (!jsc_value_is_string(value)) return bm::Json(bm::Json::value_t::discarded);
  char* chars = jsc_value_to_string(value);
  text = chars;
  g_free(chars);
  return bm::Json::parse(text, nullptr, false);
}

bool carries_key(const bm::Json& message, const std::string& key) {
  if (!message.is_object()) return false;
  auto given = message.find("key");
  return given != message.end() && given->is_string() && same_secret(given->get<std::string>(), key);
}

// The window's own command: the address a player reads a local file from
// ({path} → address), since the players cannot read the file scheme.
constexpr const char* kMediaAddressCommand = "media_address";

Reply media_address(MediaServer& media, const bm::Json& args) {
  auto path = args.is_object() ? args.find("path") : args.end();
  if (!args.is_object() || path == args.end() || !path->is_string()) return Reply::fail("media_address needs a path");
  std::string error;
  std::string address = media.address_for(decode_path(path->get<std::string>()), error);
  return address.empty() ? Reply::fail(error) : Reply::ok(address);
}

}  // namespace

// The content manager of a window's view: the top-frame script that hands
// over the command key, and the message channel `bm` with its replies.
WebKitUserContentManager* GtkHost::Impl::channel_for(Window& win) {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  std::string app_pattern = page_origin() + "/*";
  const gchar* const app_pages[] = {app_pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(
      top_frame_script(win.label, command_key).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "bm", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::bm", G_CALLBACK(&Impl::on_message), &win);
  return ucm;
}

// A page posted {key, cmd, args, wire?}; the reply is a JSON text (see wire.h).
// Every frame of a page can post here, so only the run's command key,
// which only the top frame of an application page holds, lets a command
// through.
gboolean GtkHost::Impl::on_message(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer data) {
  auto* win = static_cast<Window*>(data);
  auto answer = [reply, value](const std::string& text) {
    JSCValue* v = jsc_value_new_string(jsc_value_get_context(value), text.c_str());
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
  };
  std::string text;
  bm::Json message = parse_message(value, text);
  if (!is_app_uri(webkit_web_view_get_uri(win->view)) || !carries_key(message, win->host->command_key)) {
    shell_trace("command refused in " + win->label + ": not from the application's top frame");
    answer(wire_reply(Reply::fail("commands are accepted only from the application's pages")));
    return TRUE;
  }
  if (!message["cmd"].is_string()) {
    answer(wire_reply(Reply::fail("malformed command message")));
    return TRUE;
  }
  // The arguments sit under "args" of the message.
  if (auto duplicate = duplicate_field_error(text, message["cmd"].get<std::string>(), 1)) {
    answer(wire_reply(Reply::fail(*duplicate)));
    return TRUE;
  }
  webkit_script_message_reply_ref(reply);
  g_object_ref(value);
  ShellCore& core = win->host->core;
  std::string name = message["cmd"].get<std::string>();
  auto asked = std::chrono::steady_clock::now();
  WireForm form = message.contains("wire") && message["wire"] == "packed" ? WireForm::Packed : WireForm::Plain;
  auto deliver = [&core, reply, value, name, asked, form](Reply r) {
    std::string text = wire_reply(std::move(r), form);
    if (shell_trace_enabled()) trace_answer(name, asked, text.size());
    core.run_on_main([reply, value, text = std::move(text)] {
      JSCValue* v = jsc_value_new_string(jsc_value_get_context(value), text.c_str());
      webkit_script_message_reply_return_value(reply, v);
      g_object_unref(v);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
    });
  };
  bm::Json args = message.contains("args") ? message["args"] : bm::Json::object();
  if (name == kMediaAddressCommand) {
    shell_trace("command " + name + " from " + win->label);
    deliver(media_address(win->host->media, args));
    return TRUE;
  }
  core.invoke({win->label, name, std::move(args), respond_once(name, deliver)});
  return TRUE;
}

// Runs in each window's top frame only.
void GtkHost::Impl::deliver_event(const std::string& target, const std::string& script) {
  for (auto& [label, w] : windows) {
    if (!target.empty() && label != target) continue;
    if (!core.context().permissions.allows(label, "event", "listen")) continue;
    if (!is_app_uri(webkit_web_view_get_uri(w->view))) continue;
    webkit_web_view_evaluate_javascript(w->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

}  // namespace bm
