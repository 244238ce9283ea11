// open_pur and close_pur: a board read into its item records, its pictures
// held under a fresh token until the page lets them go.
#include <memory>
#include <unordered_map>

#include "base/os_error.h"
#include "base/result.h"
#include "board/pur_board.h"
#include "board/pur_commands.h"
#include "regfile/regular_file.h"

namespace bm {
namespace {

// The database image and the prelude in front of it.
constexpr uint64_t kMaxBoardFileBytes = purefile::kMaxDatabaseBytes + (64u << 20);

}  // namespace

Result<std::string> read_board_file(const std::string& path) {
  regfile::FileRead file = regfile::read_regular_file(path, kMaxBoardFileBytes);
  if (file.err != 0) return Error::msg("io error: " + os_error_text(file.err));
  return std::move(file.bytes);
}

std::optional<std::string> read_linked_file(const std::string& path, uint64_t cap) {
  if (path.empty()) return std::nullopt;
  regfile::FileRead file = regfile::read_regular_file(path, cap);
  if (file.err != 0) return std::nullopt;
  return std::move(file.bytes);
}

LinkedReader linked_pictures_read_once() {
  auto read = std::make_shared<std::unordered_map<std::string, SharedBytes>>();
  return [read](const std::string& path) -> SharedBytes {
    auto [at, fresh] = read->try_emplace(path);
    if (fresh) {
      if (auto bytes = read_linked_file(path, kMaxLinkedImageBytes)) {
        at->second = std::make_shared<const std::string>(std::move(*bytes));
      }
    }
    return at->second;
  };
}

SharedBytes stored_bytes(const std::shared_ptr<const purefile::PurImage>& image) {
  return SharedBytes(image, &image->data);
}

namespace {

Result<ConvertedBoard> read_board(const std::string& path) {
  auto file = read_board_file(path);
  if (!file) return Error::msg(file.message());
  auto doc = purefile::read_pur(file.value());
  if (auto* e = std::get_if<purefile::PurError>(&doc)) return Error::msg(e->text());
  std::string().swap(file.value());  // the document owns its own copies
  return convert_board(std::get<purefile::PurDocument>(doc), linked_pictures_read_once());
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
