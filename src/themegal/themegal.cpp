/*
 * Fetches the theme gallery's index or one style sheet over HTTP and replies with its text or a
 * message for the user. Both commands build an address from gallery_base and pass it to
 * fetch_gallery_text, which uses one shared client and checks size before and after decoding. The
 * style sheet command checks the file name first.
 */
#include "themegal/themegal.h"

#include <algorithm>

#include "base/reply_of.h"

namespace bm {
namespace {

std::string gallery_base() {
  // File names are appended directly, so the base has to end in a slash.
  return service_base("BM_THEME_GALLERY_BASE", "https://brindlemoss.app/themes/brindlemoss/");
}

}  // namespace

bool is_gallery_file_name(std::string_view file) {
  if (file.size() < 4 || file.size() > 80) return false;
  if (!file.ends_with(".css") || file.find("..") != std::string_view::npos) return false;
  // Without '/', '?' or '%' a name cannot reach another folder or add a query: dark.css passes,
  // a/b.css does not.
  return std::all_of(file.begin(), file.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

Result<std::string> fetch_gallery_text(const std::string& url) {
  auto client = gallery_http_client().get();
  if (!client) return client.error();
  HttpLimits limits;
  limits.announced = kGalleryTextLimit;
  // Decoding can shrink a body at most fourfold (UTF-32 to UTF-8), so more
  // raw bytes than this can never make an acceptable text.
  limits.read = 4 * kGalleryTextLimit;
  limits.skip_error_bodies = true;
  HttpResponse response = client.value()->get(url, {}, limits);
  switch (response.failure) {
    case HttpFailure::None:
      break;
    case HttpFailure::NotSent:
    case HttpFailure::NoResponse:
      return Error::msg("테마 갤러리에 연결할 수 없습니다");
    // With an error status this falls through, so an oversized 404 page is reported as HTTP 404,
    // not as too large.
    case HttpFailure::TooLarge:
      if (response.status >= 200 && response.status <= 299) return Error::msg("응답이 너무 큽니다");
      break;
    case HttpFailure::BodyUnread:
      if (response.status >= 200 && response.status <= 299) return Error::msg("응답을 읽지 못했습니다");
      break;
  }
  if (response.status < 200 || response.status > 299) {
    return Error::msg("테마 갤러리를 읽지 못했습니다 (HTTP " + std::to_string(response.status) + ")");
  }
  std::string text = decode_body_text(response.body, response.content_type);
  // The raw body may have been up to 2,097,152 bytes, so the real limit of 524,288 is applied to
  // the decoded text.
  if (text.size() > kGalleryTextLimit) return Error::msg("응답이 너무 큽니다");
  return text;
}

SharedHttpClient& gallery_http_client() {
  static SharedHttpClient client(kUserAgent, std::chrono::seconds(10));
  return client;
}

void register_themegal(ModuleSetup& table) {
  table.add("theme_gallery_index", [](CommandContext&, const Args&) {
    return reply_of(fetch_gallery_text(gallery_base() + "themes.json"));
  });
  table.add("theme_gallery_css", [](CommandContext&, const Args& args) {
    std::string file = args.str("file");
    if (!is_gallery_file_name(file)) return Reply::fail("테마 파일 이름이 올바르지 않습니다");
    return reply_of(fetch_gallery_text(gallery_base() + file));
  });
}

}  // namespace bm
