/*
 * Carries out the launch commands: opening a file, running a program or command line, showing an
 * item in the file manager, and naming the home, temporary and notes folders. Each handler reads
 * its arguments from Args, hands the work to GIO, the session bus or spawn_detached, and turns the
 * outcome into a Reply. Revealing tries the bus first and falls back to
 * open_with_default_application, which open_path and edit_file use as well.
 */
#include "desktop/launch.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/spawn.h"
#include "base/utf8.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTerminalProgram = "x-terminal-emulator";
constexpr int kBusTimeoutMs = 3000;

template <class T>
struct GFree {
  void operator()(T* p) const { g_object_unref(p); }
};
template <class T>
using GPtr = std::unique_ptr<T, GFree<T>>;

// Takes over the error and frees it, so a caller must not touch it afterwards; the text is copied
// first because it belongs to the error.
std::string take_message(GError* error) {
  std::string message = error != nullptr && error->message != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return message;
}

std::string uri_of(const std::string& path) {
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  char* uri = g_file_get_uri(file.get());
  std::string out = uri != nullptr ? uri : "";
  g_free(uri);
  return out;
}

Status path_exists(const std::string& path) {
  // A NUL inside the path would end it early at c_str() and test another name, so it is refused as
  // EINVAL.
  if (path.empty() || has_nul(path)) return Error::msg(os_error_text(path.empty() ? ENOENT : EINVAL));
  struct stat st;
  // lstat looks at the link itself, so a symbolic link whose target is gone still counts as
  // existing.
  if (::lstat(path.c_str(), &st) != 0) return Error::msg(os_error_text(errno));
  return {};
}

Status show_items_over_bus(const std::string& uri) {
  GError* error = nullptr;
  GPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus) return Error::msg(take_message(error));
  const char* uris[] = {uri.c_str(), nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
  if (reply == nullptr) return Error::msg(take_message(error));
  g_variant_unref(reply);
  return {};
}

Reply temp_dir(CommandContext&, const Args&) {
  auto dir = private_temp_dir();
  // Cleared so that a value left by an earlier call is not reported as the cause.
  errno = 0;
  if (!ensure_private_dir(dir)) return Reply::fail(os_error_text(errno != 0 ? errno : ENOTDIR));
  return Reply::ok(encode_path(dir.native()));
}

Reply notes_dir(CommandContext&, const Args& args) {
  std::string custom = args.opt_path("custom").value_or("");
  std::string_view trimmed = trim_space(custom);
  // A blank custom path such as "  " trims to nothing and selects the notes folder under
  // app_data_dir().
  fs::path dir = trimmed.empty() ? app_data_dir() / "notes" : fs::path(std::string(trimmed));
  if (has_nul(dir.native())) return Reply::fail(os_error_text(EINVAL));
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Reply::fail(os_error_text(ec.value()));
  return Reply::ok(encode_path(dir.native()));
}

Reply open_path(CommandContext&, const Args& args) {
  if (!open_with_default_application(args.path("path"))) return Reply::fail("파일을 열 수 없습니다");
  return Reply::ok();
}

// A named editor is started with the path; without one the default
// application opens it, and "notepad" is the last resort, as on the system
// the page was made for (here it is normally missing).
Reply edit_file(CommandContext&, const Args& args) {
  const std::string path = args.path("path");
  const std::string editor(trim_space(args.opt_path("editor").value_or("")));
  if (!editor.empty()) {
    auto started = spawn_detached(editor, {path});
    if (!started) return Reply::fail("편집기 실행 실패 (" + encode_path(editor) + "): " + started.message());
    return Reply::ok();
  }
  if (open_with_default_application(path)) return Reply::ok();
  auto started = spawn_detached("notepad", {path});
  if (!started) return Reply::fail("편집기 실행 실패: " + started.message());
  return Reply::ok();
}

Reply reveal_in_explorer(CommandContext&, const Args& args) {
  auto shown = reveal_in_file_manager(args.path("path"));
  if (!shown) return Reply::fail(shown.error());
  return Reply::ok();
}

// The command line runs in the system's terminal emulator, in `dir`, and the
// window stays open with a shell afterwards. The line reaches `sh` as an
// argument of its own, never pasted into a script.
Reply run_command(CommandContext&, const Args& args) {
  const std::string dir = args.path("dir");
  const std::string command(trim_space(args.path("command")));
  if (command.empty()) return Reply::fail("빈 명령입니다");
  // The word "sh" after the script becomes $0, which makes the command $1. The exec then replaces
  // the script's shell with the user's, or with /bin/sh when SHELL is unset or empty.
  auto started = spawn_detached(
      kTerminalProgram, {"-e", "sh", "-c", "eval \"$1\"; exec \"${SHELL:-/bin/sh}\"", "sh", command}, dir);
  if (!started) return Reply::fail("명령 실행 실패: " + started.message());
  return Reply::ok();
}

Reply run_exec(CommandContext&, const Args& args) {
  const std::string program = args.path("path");
  const std::vector<std::string> params = split_params(args.opt_path("params").value_or(""));
  std::string dir = args.opt_path("dir").value_or("");
  // Without a folder the program starts in its own: /opt/a/run gives /opt/a, while a bare name has
  // no parent and leaves dir empty.
  if (dir.empty()) dir = fs::path(program).parent_path().native();
  if (!spawn_detached(program, params, dir)) return Reply::fail("실행할 수 없습니다");
  return Reply::ok();
}

Reply no_icon(CommandContext&, const Args&) { return Reply::ok(); }

}  // namespace

Status open_with_default_application(const std::string& path) {
  if (auto exists = path_exists(path); !exists) return exists;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri_of(path).c_str(), nullptr, &error)) {
    return Error::msg(take_message(error));
  }
  return {};
}

Status reveal_in_file_manager(const std::string& path) {
  if (auto exists = path_exists(path); !exists) return exists;
  if (show_items_over_bus(uri_of(path))) return {};
  fs::path folder = fs::path(path).parent_path();
  // A bare file name has no parent part, so the current directory is opened.
  return open_with_default_application(folder.empty() ? std::string(".") : folder.native());
}

std::vector<std::string> split_params(const std::string& params) {
  std::vector<std::string> out;
  std::string current;
  bool in_word = false;  // a quoted empty text is still an argument
  char quote = 0;
  for (size_t i = 0; i < params.size();) {
    size_t n = utf8_sequence_length(params, i);
    // A length of zero is taken as one byte, so the loop still moves on.
    if (n == 0) n = 1;
    std::string_view piece(params.data() + i, n);
    i += n;
    // Longer characters get 0 here and so match no quote or backslash; they are copied whole.
    const char c = piece.size() == 1 ? piece[0] : 0;
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else current.append(piece);
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i < params.size() && std::string_view("\\\"$`").find(params[i]) != std::string_view::npos) {
        // Within double quotes a backslash is dropped only before a backslash, a double quote, $
        // or a backtick; otherwise both characters stay.
        current.push_back(params[i++]);
      } else {
        current.append(piece);
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_word = true;
    } else if (c == '\\') {
      // Outside quotes a backslash takes the next character literally, so an escaped space does
      // not end the word.
      in_word = true;
      if (i < params.size()) {
        size_t m = utf8_sequence_length(params, i);
        if (m == 0) m = 1;
        current.append(params, i, m);
        i += m;
      }
    } else if (trim_space(piece).empty()) {
      if (in_word) out.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next word.
      current.clear();
      in_word = false;
    } else {
      current.append(piece);
      in_word = true;
    }
  }
  if (in_word) out.push_back(std::move(current));
  return out;
}

void register_launch_commands(ModuleSetup& table) {
  table.add("home_dir", [](CommandContext&, const Args&) { return Reply::ok(home_dir()); });
  table.add("temp_dir", temp_dir);
  table.add("notes_dir", notes_dir);
  // These wait for the system (the default application's start, the file
  // manager's answer on the bus): off the main thread, same answers.
  table.add_off_main("open_path", open_path);
  table.add_off_main("edit_file", edit_file);
  table.add_off_main("reveal_in_explorer", reveal_in_explorer);
  table.add("run_command", run_command);
  table.add("run_exec", run_exec);
  // No system icons or context menu here: the page draws its own.
  table.add("shell_icon", no_icon);
  table.add("folder_icon", no_icon);
  table.add("shell_context_menu", no_icon);
}

}  // namespace bm
