#include "clipboard/clipboard.h"

#include <sys/stat.h>

#include <filesystem>

#include "base/base64.h"
#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/utf8.h"
#include "base/write_atomically.h"
#include "clipboard/clipboard_state.h"
#include "convert/convert_encode.h"

namespace bm {
namespace {

constexpr std::string_view kForbiddenInNames = "\\/:*?\"<>|";

std::string forbidden_characters_message() {
  std::string message = "파일명에 ";
  for (char c : kForbiddenInNames) {
    message += c;
    message += ' ';
  }
  return message + "는 쓸 수 없습니다";
}


// This platform's clipboard is not read: it is always empty.
Reply read_clipboard(CommandContext& ctx, const Args&) {
  auto state = ctx.state<ClipboardState>();
  {
    std::lock_guard lock(state->mutex);
    state->stash.reset();
  }
  bm::Json answer = bm::Json::object();
  answer["kind"] = "empty";
  answer["text"] = nullptr;
  return Reply::ok(std::move(answer));
}

// The page reads the system clipboard itself (its paste access is the one
// this platform offers) and hands the content over here, so a save goes
// through the same checks and the same atomic write as any other.
Reply stash_clipboard(CommandContext& ctx, const Args& args) {
  const std::string kind = args.str("kind");
  if (kind != "text" && kind != "image") return Reply::fail("알 수 없는 클립보드 종류: " + kind);
  auto bytes = base64_decode(args.str("data"));
  if (!bytes) return Reply::fail("클립보드 내용을 읽을 수 없습니다");
  auto state = ctx.state<ClipboardState>();
  std::lock_guard lock(state->mutex);
  state->stash = ClipStash{kind, std::move(*bytes)};
  return Reply::ok();
}

// Writes the stash under `name` in `parent`. The checks come in the order
// name, stash, conversion, target; any failure keeps the stash so the page
// can ask again (with overwrite after "EXISTS").
Reply save_clip_file(CommandContext& ctx, const Args& args) {
  const std::string parent = args.path("parent");
  const std::string raw_name = args.path("name");
  const bool overwrite = args.boolean("overwrite");
  const std::string name(trim_space(raw_name));
  if (name.empty()) return Reply::fail("파일명이 비어 있습니다");
  if (name.find_first_of(kForbiddenInNames) != std::string::npos) return Reply::fail(forbidden_characters_message());

  auto state = ctx.state<ClipboardState>();
  std::string bytes;
  {
    std::lock_guard lock(state->mutex);
    if (!state->stash) return Reply::fail("클립보드 내용이 없습니다");
    bytes = state->stash->bytes;
  }
  auto converted = clip_bytes_for_name(name, std::move(bytes));
  if (!converted) return Reply::fail(converted.error());

  const std::filesystem::path target = parent.empty() ? std::filesystem::path(name) : std::filesystem::path(parent) / name;
  if (has_nul(target.native())) return Reply::fail("파일 저장 실패: " + os_error_text(EINVAL));
  struct stat st;
  if (!overwrite && ::stat(target.c_str(), &st) == 0) return Reply::fail("EXISTS", "EXISTS");
  auto written = write_atomically(target, converted.value());
  if (!written) return Reply::fail("파일 저장 실패: " + written.message());
  {
    std::lock_guard lock(state->mutex);
    state->stash.reset();
  }
  return Reply::ok(encode_path(target.native()));
}

}  // namespace

Result<std::string> clip_bytes_for_name(std::string_view name, std::string bytes) {
  return encode_for_extension(std::move(bytes), name);
}

void register_clipboard(ModuleSetup& setup) {
  setup.state<ClipboardState>();
  setup.add("clipboard_seq", [](CommandContext&, const Args&) { return Reply::ok(0); });
  setup.add("read_clipboard", read_clipboard);
  setup.add("save_clip_file", save_clip_file);
  setup.add("stash_clipboard", stash_clipboard);
}

}  // namespace bm
