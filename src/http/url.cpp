/*
 * Both functions load an address into a libcurl URL handle and read the whole URL back as text; a
 * failure at any step answers nullopt.
 */
#include "http/url.h"

#include <curl/curl.h>

#include <memory>

namespace bm {

namespace {

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// curl allocates the text, so it is copied into a string and then released with curl_free.
std::optional<std::string> full_text(CURLU* url) {
  char* text = nullptr;
  if (curl_url_get(url, CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace

std::optional<std::string> parse_url(const std::string& address) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  // CURLU_URLENCODE has curl encode characters such as spaces instead of refusing the address.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
    return std::nullopt;
  }
  return full_text(url.get());
}

// With a base path of /a/b, the reference "c" gives /a/c and "/c" gives /c.
std::optional<std::string> resolve_url(const std::string& base, const std::string& reference) {
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), CURLU_URLENCODE) != CURLUE_OK) return std::nullopt;
  // With a base in place, a relative reference is resolved against it.
  if (curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), CURLU_URLENCODE) != CURLUE_OK) return std::nullopt;
  return full_text(url.get());
}

}  // namespace bm
