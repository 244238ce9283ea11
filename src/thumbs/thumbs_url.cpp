/*
 * Finds a picture for a web shortcut by fetching the page it points to. url_preview takes the
 * address from the shortcut's text, answers from the cache if it can, and otherwise downloads the
 * page, gathers candidate addresses from its tags and tries them in order until one decodes. That
 * picture is then fitted, encoded and stored. Failures are not remembered, so the next request
 * starts over.
 */
#include "thumbs/thumbs_url.h"

#include <fstream>
#include <sstream>

#include "base/path_codec.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "http/url.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/resample.h"
#include "thumbs/thumbs_cache.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPreviewBound = 512;
// Shorter bodies are rejected before any decoding.
constexpr size_t kMinImageBytes = 64;
// Bodies are read whole, so each has a ceiling.
constexpr size_t kMaxPageBytes = 8u << 20;
constexpr size_t kMaxImageBytes = 16u << 20;

std::string_view trim_ascii_space(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The search goes on after the inserted text, so one call does not decode its own output:
// "&amp;amp;" becomes "&amp;", not "&". `from` must not be empty, as it would match at every
// position.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The tag text from `start` to the next '>' (or the end).
std::string_view tag_at(std::string_view page, size_t start) {
  const size_t end = page.find('>', start);
  return page.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Each search goes on one character after the end of a tag that did not give
// a candidate.
std::optional<std::string> meta_candidate(std::string_view page, std::string_view lower, std::string_view name) {
  // The closing quote makes the match exact: "og:image" does not match "og:image:width". The
  // quoted name may stand in any attribute, so both property= and name= forms work.
  const std::string quoted = "\"" + std::string(name) + "\"";
  for (size_t at = lower.find("<meta"); at != std::string_view::npos;) {
    const std::string_view tag = tag_at(page, at);
    // `lower` must be the lower-cased `page` with the same offsets; the name is matched there, but
    // the value is read from `page` to keep its case.
    if (lower.substr(at, tag.size()).find(quoted) != std::string_view::npos) {
      auto content = html_attr_value(tag, "content");
      if (content && !content->empty()) return content;
    }
    // After an unclosed last tag the start lies past the end of the text; find then returns npos
    // and the loop stops.
    at = lower.find("<meta", at + tag.size() + 1);
  }
  return std::nullopt;
}

std::optional<std::string> link_candidate(std::string_view page, std::string_view lower, std::string_view word) {
  for (size_t at = lower.find("<link"); at != std::string_view::npos;) {
    const std::string_view tag = tag_at(page, at);
    if (auto rel = html_attr_value(tag, "rel")) {
      // rel is a list of words, compared whole: "shortcut icon" matches "icon", while
      // "apple-touch-icon" does not.
      std::istringstream words(lower_ascii(*rel));
      for (std::string piece; words >> piece;) {
        if (piece != word) continue;
        auto href = html_attr_value(tag, "href");
        if (href && !href->empty()) return href;
        // Without a usable href the scan goes on with the next link tag.
        break;
      }
    }
    at = lower.find("<link", at + tag.size() + 1);
  }
  return std::nullopt;
}

std::optional<imaging::Image> fetch_image(const HttpClient& client, const std::string& url) {
  HttpLimits limits;
  limits.announced = kMaxImageBytes;
  limits.read = kMaxImageBytes;
  limits.skip_error_bodies = true;
  HttpResponse response = client.get(url, {}, limits);
  if (!response.answered() || response.status < 200 || response.status > 299) return std::nullopt;
  if (response.body.size() < kMinImageBytes) return std::nullopt;
  // The bytes decide the format, whatever type the server announced.
  auto format = imaging::sniff_format(response.body);
  if (!format) return std::nullopt;
  auto decoded = imaging::decode(*format, response.body);
  if (!decoded) return std::nullopt;
  return std::move(decoded.value().image);
}

}  // namespace

std::optional<std::string> shortcut_address(std::string_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_space(line);
    if (line.size() > 4 && starts_with_ignore_ascii_case(line, "url=") && utf8_sequence_length(line, 4) != 0) {
      const std::string_view address = trim_space(line.substr(4));
      if ((address.size() >= 7 && address.starts_with("http://")) ||
          (address.size() >= 8 && address.starts_with("https://"))) {
        return std::string(address);
      }
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> html_attr_value(std::string_view tag, std::string_view name) {
  const std::string lower = lower_ascii(tag);
  // Offsets in the lower-cased copy equal those in `tag`, so the value is cut from the original
  // with its case intact.
  const size_t at = lower.find(lower_ascii(name) + "=");
  if (at == std::string::npos) return std::nullopt;
  std::string_view rest = tag.substr(at + name.size() + 1);
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
  if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) return std::nullopt;
  const char quote = rest.front();
  const size_t close = rest.find(quote, 1);
  if (close == std::string_view::npos) return std::nullopt;
  // Both quotes are left out: for "a.png" the closing quote is at 6, so five characters are taken
  // from position 1.
  std::string value(rest.substr(1, close - 1));
  replace_all(value, "&amp;", "&");
  replace_all(value, "&#38;", "&");
  replace_all(value, "&quot;", "\"");
  replace_all(value, "&#39;", "'");
  replace_all(value, "&lt;", "<");
  replace_all(value, "&gt;", ">");
  return value;
}

// The order is the preference, since url_preview stops at the first candidate that decodes. Each
// name adds at most one entry, and the fixed last one keeps the list from being empty.
std::vector<std::string> preview_candidates(std::string_view page) {
  const std::string lower = lower_ascii(page);
  std::vector<std::string> found;
  for (std::string_view name : {"og:image", "twitter:image", "twitter:image:src"}) {
    if (auto c = meta_candidate(page, lower, name)) found.push_back(*c);
  }
  for (std::string_view word : {"apple-touch-icon", "icon"}) {
    if (auto c = link_candidate(page, lower, word)) found.push_back(*c);
  }
  found.push_back("/favicon.ico");
  return found;
}

SharedHttpClient& url_thumb_http_client() {
  // Built on the first call and shared by later ones.
  static SharedHttpClient client("Mozilla/5.0 (compatible; brindlemoss/1.0)", std::chrono::seconds(8));
  return client;
}

Json url_preview(const fs::path& dir, const std::string& path, int64_t mtime) {
  auto text = read_utf8_file(path);
  if (!text) return nullptr;
  auto address = shortcut_address(*text);
  if (!address) return nullptr;
  // The shortcut's own path is not in the key, so two shortcuts with the same address and time
  // share one picture.
  const std::string stem = thumb_cache_key("url|" + key_text(*address) + "|" + std::to_string(mtime));
  for (const char* ext : {".png", ".jpg"}) {
    const fs::path file = dir / ("u" + stem + ext);
    if (is_cached_file(file)) {
      touch_cache_file(file);
      return page_path(file);
    }
  }
  // Only a cache miss reaches the gate; the permit is held through the downloads and the encoding.
  ThumbGate::Permit permit(url_thumb_gate());
  auto page_url = parse_url(*address);
  if (!page_url) return nullptr;
  auto client = url_thumb_http_client().get();
  if (!client) return nullptr;
  HttpLimits page_limits;
  page_limits.read = kMaxPageBytes;
  HttpResponse page = client.value()->get(*page_url, {}, page_limits);
  // The status is not checked here, so an error page still leads to at least /favicon.ico;
  // fetch_image does check it for pictures.
  if (!page.answered()) return nullptr;
  std::optional<imaging::Image> image;
  for (const std::string& candidate : preview_candidates(decode_body_text(page.body, page.content_type))) {
    // Candidates may be relative: "/favicon.ico" resolves against the page's host.
    auto url = resolve_url(*page_url, candidate);
    if (!url) continue;
    image = fetch_image(*client.value(), *url);
    if (image) break;
  }
  if (!image) return nullptr;
  uint32_t w, h;
  imaging::fit_within(image->width, image->height, kPreviewBound, w, h);
  const imaging::Image fitted = imaging::resize_box(*image, w, h);
  const bool alpha = imaging::has_alpha(fitted.format);
  const fs::path file = dir / ("u" + stem + (alpha ? ".png" : ".jpg"));
  const std::string error = alpha ? imaging::write_png_file(fitted, file) : imaging::write_jpeg_file(fitted, file, 85);
  if (!error.empty()) return nullptr;
  return page_path(file);
}

}  // namespace bm
