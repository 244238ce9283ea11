// The canvas document of a folder: the page's board of that folder, kept as
// opaque text in one hidden file beside the things it shows.
#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "base/os_error.h"
#include "base/utf8.h"
#include "base/write_atomically.h"
#include "board/pur_commands.h"
#include "regfile/regular_file.h"

namespace bm {
namespace {

constexpr const char* kCanvasName = ".brindlemoss.vcanvas";
// Far above any board a person arranges (tens of thousands of cards and
// drawings stay under a few MiB); the page would parse and hold it all.
constexpr uint64_t kMaxCanvasBytes = 64ull << 20;
constexpr const char* kCanvasTooLarge = "캔버스 문서가 너무 커서 읽지 않았습니다 (64 MiB 초과)";

std::string canvas_path(const std::string& dir) { return (std::filesystem::path(dir) / kCanvasName).string(); }

}  // namespace

// A FIFO or device in the document's place is an error, never a wait.
Reply canvas_load_body(CommandContext&, const Args& args) {
  regfile::FileRead file = regfile::read_regular_file(canvas_path(args.path("dir")), kMaxCanvasBytes);
  if (file.err == ENOENT) return Reply::ok(nullptr);
  if (file.err == EFBIG) return Reply::fail(kCanvasTooLarge);
  if (file.err != 0) return Reply::fail(os_error_text(file.err));
  if (!is_valid_utf8(file.bytes)) return Reply::fail("stream did not contain valid UTF-8");
  return Reply::ok(std::move(file.bytes));
}

// Written beside the old document and renamed over it, so a save that
// fails (full disk, read-only folder) leaves the old document whole. The
// board saves by itself: a link in the document's place that leads out of
// the folder is never written through.
Reply canvas_save_body(CommandContext&, const Args& args) {
  auto written = write_document_in_folder(args.path("dir"), kCanvasName, args.str("json"));
  if (!written) return Reply::fail(written.message());
  return Reply::ok(nullptr);
}

}  // namespace bm
