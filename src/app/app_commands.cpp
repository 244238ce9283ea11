/*
 * Answers the shell's own commands. Each body takes the call's context and arguments and returns a
 * Reply, and register_app enters the bodies under the names pages use. The bodies that produce
 * files share one path: get the private temporary folder, write atomically, answer with the
 * encoded file path. A failed step ends the command with Reply::fail and its error text.
 */
#include "app/app_commands.h"

#include "app/app.h"

#include <sys/stat.h>

#include "app/private_files.h"
#include "app/protocol.h"
#include "base/jobs.h"
#include "base/os_error.h"
#include "base/write_atomically.h"

namespace bm {
namespace {

constexpr unsigned char kDragIconPng[] = {
#include "app/drag_icon_png.inc"
};

constexpr const char* kUnsupportedHere = "이 플랫폼에서는 지원하지 않습니다";
constexpr const char* kTerminalProgram = "x-terminal-emulator";

// Replies ok whatever the registry's cancel finds, so the reply does not tell a page whether the
// job was still running.
Reply cancel_job(CommandContext& ctx, const Args& args) {
  ctx.state<JobRegistry>()->cancel(args.str("jobId"));
  return Reply::ok();
}

Reply cli_args(CommandContext&, const Args&) { return Reply::ok(launch_request_json(own_launch_request())); }

// The system's terminal emulator, started in `dir`; the shell and profile
// choices name Windows programs and have no meaning here.
Reply open_terminal(CommandContext&, const Args& args) {
  const std::string dir = args.path("dir");
  // C string interfaces end a path at its first NUL, so such a folder is refused with the text of
  // EINVAL before anything is started.
  if (has_nul(dir)) return Reply::fail("터미널 실행 실패: " + os_error_text(EINVAL));
  auto started = spawn_detached(kTerminalProgram, {}, dir);
  if (!started) return Reply::fail("터미널 실행 실패: " + started.message());
  return Reply::ok();
}

// Puts CR LF between lines and none after the last: "a" and "b" give "a\r\nb". An empty list gives
// an empty text, or the byte order mark alone. The flag only adds that mark; the bytes of the
// lines are not converted.
std::string list_file_text(const std::vector<std::string>& lines, bool utf8_bom) {
  std::string text = utf8_bom ? "\xEF\xBB\xBF" : "";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

Reply make_list_file(CommandContext&, const Args& args) {
  auto dir = private_temp_folder();
  if (!dir) return Reply::fail(dir.error());
  // The time in the name keeps a later call from replacing a list that another program may still
  // be reading.
  auto file = dir.value() / ("bmlist-" + std::to_string(nanos_since_epoch()) + ".txt");
  auto written = write_atomically(file, list_file_text(args.paths("lines"), args.boolean("utf8")));
  if (!written) return Reply::fail(written.error());
  return Reply::ok(encode_path(file.string()));
}

Reply drag_icon(CommandContext&, const Args&) {
  auto dir = private_temp_folder();
  if (!dir) return Reply::fail(dir.error());
  auto file = dir.value() / "drag-icon.png";
  struct stat st {};
  // The icon is written only when lstat finds nothing under this name; later calls just answer the
  // path.
  if (::lstat(file.c_str(), &st) != 0) {
    std::string_view png(reinterpret_cast<const char*>(kDragIconPng), sizeof kDragIconPng);
    auto written = write_atomically(file, png);
    if (!written) return Reply::fail(written.error());
  }
  return Reply::ok(encode_path(file.string()));
}

Reply unsupported_here(CommandContext&, const Args&) { return Reply::fail(kUnsupportedHere); }

Reply transparency_enabled(CommandContext&, const Args&) { return Reply::ok(true); }

}  // namespace

void register_app(ModuleSetup& table) {
  table.state<JobRegistry>();
  table.add("cancel_job", cancel_job);
  table.add("cli_args", cli_args);
  table.add("open_terminal", open_terminal);
  table.add("make_list_file", make_list_file);
  // Entering a failing body gives the page this reason; without a body the dispatcher would answer
  // that the command is not found.
  table.add("copy_png_to_clipboard", unsupported_here);
  table.add("copy_image_to_clipboard", unsupported_here);
  table.add("drag_icon", drag_icon);
  table.add("win_transparency_enabled", transparency_enabled);
}

}  // namespace bm
