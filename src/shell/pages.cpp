#include "shell/pages.h"

#include "shell/local_files.h"

namespace bm {

PageAnswer answer_page_request(const AssetTable& assets, std::string_view url_path) {
  std::string key = assets.resolve(url_path);
  auto bytes = assets.get(key);
  if (!bytes) return {500, "text/plain", "damaged page asset " + key};
  std::string type = mime_for_path(key);
  if (type.rfind("text/", 0) == 0) type += "; charset=utf-8";
  return {200, type, std::move(*bytes)};
}

std::string content_security_policy() {
  return "default-src 'self'; "
         "script-src 'self' 'wasm-unsafe-eval'; "
         "object-src 'none'; "
         "base-uri 'self'; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src * data: blob: bmfile: purimg:; "
         "media-src 'self' data: blob: bmfile: http://127.0.0.1:*; "
         "font-src 'self' data:; "
         "connect-src * data: blob: bmfile: purimg:; "
         "frame-src 'self' blob: bmfile:; "
         "worker-src 'self' blob:";
}

}  // namespace bm
