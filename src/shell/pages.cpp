/*
 * Answers page requests from the asset table and holds two content-security policies, one for
 * pages and one for local files. Each policy is a single string joined from adjacent literals, so
 * every directive but the last must end in a semicolon.
 */
#include "shell/pages.h"

#include "shell/local_files.h"

namespace bm {

PageAnswer answer_page_request(const AssetTable& assets, std::string_view url_path) {
  std::string key = assets.resolve(url_path);
  auto bytes = assets.get(key);
  // The key comes from the table's own resolve, so missing bytes count as a damaged asset: 500,
  // not 404.
  if (!bytes) return {500, "text/plain", "damaged page asset " + key};
  std::string type = mime_for_path(key);
  // text/html becomes "text/html; charset=utf-8", while image/png stays as it is.
  if (type.rfind("text/", 0) == 0) type += "; charset=utf-8";
  return {200, type, std::move(*bytes)};
}

std::string content_security_policy() {
  return "default-src 'self'; "
         "script-src 'self' 'wasm-unsafe-eval'; "
         "object-src 'none'; "
         "base-uri 'self'; "
         "form-action 'none'; "
         "style-src 'self' 'unsafe-inline' data: blob: bmfile:; "
         "img-src 'self' data: blob: bmfile: purimg: http: https:; "
         "media-src 'self' data: blob: bmfile: http://127.0.0.1:*; "
         "font-src 'self' data: blob: bmfile:; "
         "connect-src 'self' data: blob: bmfile: purimg:; "
         "frame-src 'self' blob: bmfile:; "
         "worker-src 'self' blob:";
}

std::string local_file_policy() {
  return "sandbox; "
         "default-src 'none'; "
         "img-src 'self' data: blob: bmfile:; "
         "media-src 'self' data: blob: bmfile:; "
         "style-src 'self' 'unsafe-inline' data: bmfile:; "
         "font-src 'self' data: bmfile:";
}

}  // namespace bm
