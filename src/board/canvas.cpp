// The canvas document of a folder: the page's board of that folder, kept as
// opaque text in one hidden file beside the things it shows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/os_error.h"
#include "base/utf8.h"
#include "base/write_atomically.h"
#include "board/pur_commands.h"

namespace bm {
namespace {

constexpr const char* kCanvasName = ".brindlemoss.vcanvas";

std::filesystem::path canvas_path(const std::string& dir) { return std::filesystem::path(dir) / kCanvasName; }

struct Loaded {
  bool missing = false;
  std::string text;
};

Result<Loaded> read_canvas(const std::filesystem::path& path) {
  if (has_nul(path.native())) return Error::msg(os_error_text(EINVAL));
  // O_NONBLOCK: a FIFO in the document's place must not hang the load.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return Loaded{true, {}};
    return Error::msg(os_error_text(errno));
  }
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
  }
  Loaded loaded;
  if (err == 0) loaded.text.reserve(size_t(st.st_size));
  char buf[64 * 1024];
  while (err == 0) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    loaded.text.append(buf, size_t(n));
  }
  ::close(fd);
  if (err != 0) return Error::msg(os_error_text(err));
  return loaded;
}

}  // namespace

Reply canvas_load_body(CommandContext&, const Args& args) {
  auto loaded = read_canvas(canvas_path(args.path("dir")));
  if (!loaded) return Reply::fail(loaded.message());
  if (loaded.value().missing) return Reply::ok(nullptr);
  if (!is_valid_utf8(loaded.value().text)) return Reply::fail("stream did not contain valid UTF-8");
  return Reply::ok(std::move(loaded.value().text));
}

// Written beside the old document and renamed over it, so a save that
// fails (full disk, read-only folder) leaves the old document whole.
Reply canvas_save_body(CommandContext&, const Args& args) {
  auto written = write_atomically(canvas_path(args.path("dir")), args.str("json"));
  if (!written) return Reply::fail(written.message());
  return Reply::ok(nullptr);
}

}  // namespace bm
