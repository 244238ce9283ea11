// The canvas document of a folder: the page's board of that folder, kept as
// opaque text in one hidden file beside the things it shows.
#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "base/os_error.h"
#include "base/utf8.h"
#include "base/write_atomically.h"
#include "board/pur_commands.h"
#include "board/regular_file.h"

namespace bm {
namespace {

constexpr const char* kCanvasName = ".brindlemoss.vcanvas";

std::string canvas_path(const std::string& dir) { return (std::filesystem::path(dir) / kCanvasName).string(); }

}  // namespace

// A FIFO or device in the document's place is an error, never a wait.
Reply canvas_load_body(CommandContext&, const Args& args) {
  FileRead file = read_regular_file(canvas_path(args.path("dir")), UINT64_MAX);
  if (file.err == ENOENT) return Reply::ok(nullptr);
  if (file.err != 0) return Reply::fail(os_error_text(file.err));
  if (!is_valid_utf8(file.bytes)) return Reply::fail("stream did not contain valid UTF-8");
  return Reply::ok(std::move(file.bytes));
}

// Written beside the old document and renamed over it, so a save that
// fails (full disk, read-only folder) leaves the old document whole.
Reply canvas_save_body(CommandContext&, const Args& args) {
  auto written = write_atomically(canvas_path(args.path("dir")), args.str("json"));
  if (!written) return Reply::fail(written.message());
  return Reply::ok(nullptr);
}

}  // namespace bm
