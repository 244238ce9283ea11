/*
 * Registers the thumbnail commands by name and connects them to the functions that do the work. A
 * cache command first passes through with_cache, which checks the path, finds the folder and hands
 * it to the command's body with the arguments. The body unpacks the arguments and turns the
 * outcome into a Reply. blend_preview and find_front_thumb report a missing picture as null inside
 * Reply::ok, so that is an ordinary answer and not a failure. read_ai_meta stands apart, since it
 * needs no folder.
 */
#include "thumbs/thumbs.h"

#include <cerrno>

#include "base/os_error.h"
#include "base/reply_of.h"
#include "thumbs/thumbs_aimeta.h"
#include "thumbs/thumbs_cache.h"
#include "thumbs/thumbs_front.h"
#include "thumbs/thumbs_image.h"
#include "thumbs/thumbs_previews.h"
#include "thumbs/thumbs_url.h"

namespace bm {

namespace {

// Every command that uses the cache resolves its folder first; the folder's
// error is the command's.
using CacheBody = std::function<Reply(const std::filesystem::path& dir, const Args& args)>;

CommandBody with_cache(CacheBody body, const char* path_key = nullptr) {
  return [body = std::move(body), path_key](CommandContext&, const Args& args) {
    // A NUL would end the path early in C calls such as stat, which would then act on a different
    // file. The check comes before thumb_cache_dir, so a refused call creates no folder. path_key
    // is kept as a bare pointer and has to outlive the registration, as the string literals below
    // do.
    if (path_key != nullptr && has_nul(args.path(path_key))) return Reply::fail(os_error_text(EINVAL));
    auto dir = thumb_cache_dir();
    if (!dir) return Reply::fail(dir.error());
    return body(dir.value(), args);
  };
}

Reply thumb_get(const std::filesystem::path& dir, const Args& args) {
  ThumbRequest request{args.str("path"), args.path("path"), args.i64("mtime"), args.u64("size"), args.u32("maxDim")};
  return reply_of(image_thumbnail(dir, request));
}

Reply thumb_put(const std::filesystem::path& dir, const Args& args) {
  return reply_of(put_front_thumb(dir, args.str("key"), args.str("dataUrl"), args.opt_str("meta")));
}

Reply psd_thumb(const std::filesystem::path& dir, const Args& args) {
  PreviewRequest request{args.str("path"), args.path("path"), args.i64("mtime"), args.u64("size")};
  return Reply::ok(paint_preview(dir, request));
}

}  // namespace

void register_thumbs(ModuleSetup& setup) {
  setup.add("thumb_get", with_cache(thumb_get, "path"));
  setup.add("thumb_put", with_cache(thumb_put));
  setup.add("thumb_find", with_cache([](const auto& dir, const Args& args) {
    return Reply::ok(find_front_thumb(dir, args.str("key")));
  }));
  setup.add("thumb_cache_info", with_cache([](const auto& dir, const Args&) {
    auto info = measure_cache(dir);
    if (!info) return Reply::fail(info.error());
    return Reply::ok(Json{{"files", info.value().files}, {"bytes", info.value().bytes}});
  }));
  setup.add("thumb_cache_clear", with_cache([](const auto& dir, const Args&) { return reply_of(clear_cache(dir)); }));
  setup.add("thumb_cache_prune", with_cache([](const auto& dir, const Args& args) {
    return reply_of(prune_cache(dir, args.u64("maxBytes")));
  }));
  setup.add("psd_thumb", with_cache(psd_thumb, "path"));
  setup.add("blend_thumb", with_cache([](const auto& dir, const Args& args) {
    return Reply::ok(blend_preview(dir, args.str("path"), args.path("path")));
  }, "path"));
  setup.add("skp_thumb", with_cache([](const auto& dir, const Args& args) {
    return Reply::ok(skp_preview(dir, args.str("path"), args.path("path")));
  }, "path"));
  setup.add("url_thumb", with_cache([](const auto& dir, const Args& args) {
    return Reply::ok(url_preview(dir, args.path("path"), args.i64("mtime")));
  }, "path"));
  setup.add("read_ai_meta", [](CommandContext&, const Args& args) {
    const std::string path = args.path("path");
    // Without with_cache the NUL check has to be made here; the text matches the one read_ai_meta
    // gives when stat fails.
    if (has_nul(path)) return Reply::fail("파일 정보를 읽을 수 없습니다: " + os_error_text(EINVAL));
    return reply_of(read_ai_meta(path));
  });
}

}  // namespace bm
