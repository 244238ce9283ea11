// open_pur and close_pur: a board read into its item records, its pictures
// held under a fresh token until the page lets them go.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"
#include "base/result.h"
#include "board/pur_board.h"
#include "board/pur_commands.h"

namespace bm {
namespace {

// The database image and the prelude in front of it.
constexpr uint64_t kMaxBoardFileBytes = purefile::kMaxDatabaseBytes + (64u << 20);

// Reads at most `cap` bytes of an open descriptor; nothing when it holds more.
std::optional<std::string> read_capped(int fd, uint64_t expected, uint64_t cap) {
  std::string bytes;
  bytes.reserve(expected);
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    if (bytes.size() + uint64_t(n) > cap) {  // grew past the cap while read
      errno = EFBIG;
      return std::nullopt;
    }
    bytes.append(buf, size_t(n));
  }
}

// The board file itself, refused when it is not a regular file or larger
// than the reader takes.
Result<std::string> read_board_file(const std::string& path) {
  if (has_nul(path)) return Error::msg("io error: " + os_error_text(EINVAL));
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Error::msg("io error: " + os_error_text(errno));
  struct stat st {};
  std::optional<std::string> bytes;
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
  } else if (uint64_t(st.st_size) > kMaxBoardFileBytes) {
    err = EFBIG;
  } else {
    bytes = read_capped(fd, uint64_t(st.st_size), kMaxBoardFileBytes);
    if (!bytes) err = errno;
  }
  ::close(fd);
  if (!bytes) return Error::msg("io error: " + os_error_text(err));
  return std::move(*bytes);
}

}  // namespace

std::optional<std::string> read_linked_file(const std::string& path, uint64_t cap) {
  if (path.empty() || has_nul(path)) return std::nullopt;
  // O_NONBLOCK: opening a FIFO with no writer must not wait.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= cap) {
    bytes = read_capped(fd, uint64_t(st.st_size), cap);
  }
  ::close(fd);
  return bytes;
}

namespace {

Result<ConvertedBoard> read_board(const std::string& path) {
  auto file = read_board_file(path);
  if (!file) return Error::msg(file.message());
  auto doc = purefile::read_pur(file.value());
  if (auto* e = std::get_if<purefile::PurError>(&doc)) return Error::msg(e->text());
  std::string().swap(file.value());  // the document owns its own copies
  return convert_board(std::get<purefile::PurDocument>(doc), [](const std::string& linked) {
    return read_linked_file(linked, kMaxLinkedImageBytes);
  });
}

}  // namespace

Reply open_pur_body(CommandContext& ctx, const Args& args) {
  std::optional<Result<ConvertedBoard>> read;
  try {
    read.emplace(read_board(args.path("path")));
  } catch (const std::exception& e) {  // out of memory on a board too large for this machine
    return Reply::fail(std::string("작업 스레드 오류: ") + e.what());
  }
  Result<ConvertedBoard>& board = *read;
  if (!board) return Reply::fail(board.message());
  auto state = ctx.state<PurState>();
  uint32_t token = state->take_token();
  state->hold(token, std::move(board.value().images));
  return Reply::ok(board_reply(token, board.value()));
}

Reply close_pur_body(CommandContext& ctx, const Args& args) {
  ctx.state<PurState>()->release(args.u32("token"));
  return Reply::ok(nullptr);
}

}  // namespace bm
