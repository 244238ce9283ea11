#include "clipboard/clipboard.h"

#include <sys/stat.h>

#include <filesystem>

#include "base/base64.h"
#include "base/os_error.h"
#include "base/path_codec.h"
#include "base/utf8.h"
#include "base/write_atomically.h"
#include "clipboard/clipboard_state.h"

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

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

// The extension: the text after the last dot of the last path component.
std::string extension_of(std::string_view name) {
  size_t slash = name.find_last_of('/');
  std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string() : ascii_lower(last.substr(dot + 1));
}

bool is_png(std::string_view b) { return b.starts_with("\x89PNG\r\n\x1A\n"); }
bool is_jpeg(std::string_view b) { return b.starts_with("\xFF\xD8\xFF"); }
bool is_webp(std::string_view b) { return b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP"; }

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
  const std::string ext = extension_of(name);
  bool wants_png = ext == "png";
  bool wants_jpeg = ext == "jpg" || ext == "jpeg";
  bool wants_webp = ext == "webp";
  if (!wants_png && !wants_jpeg && !wants_webp) return bytes;
  if ((wants_png && is_png(bytes)) || (wants_jpeg && is_jpeg(bytes)) || (wants_webp && is_webp(bytes))) return bytes;
  // Only image bytes could need re-encoding, and this platform never stashes
  // an image.
  return Error::msg("이미지 디코드 실패: 이 플랫폼에서는 이미지 변환을 지원하지 않습니다");
}

void register_clipboard(ModuleSetup& setup) {
  setup.state<ClipboardState>();
  setup.add("clipboard_seq", [](CommandContext&, const Args&) { return Reply::ok(0); });
  setup.add("read_clipboard", read_clipboard);
  setup.add("save_clip_file", save_clip_file);
  setup.add("stash_clipboard", stash_clipboard);
}

}  // namespace bm
