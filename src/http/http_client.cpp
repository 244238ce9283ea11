/*
 * Each request runs as one blocking libcurl transfer on a handle of its own, and its outcome
 * becomes an HttpResponse. HttpClient::get packs its arguments into an HttpRequest and goes
 * through send, where on_header and on_body fill a Transfer on the stack while curl_easy_perform
 * runs. A callback that stops the transfer makes curl report an error, so send looks at the
 * Transfer's flags before it trusts the result code. SharedHttpClient keeps one client behind a
 * mutex and builds it only after curl_ready has succeeded. The free functions at the end prepare
 * request text and decode answer bodies.
 */
#include "http/http_client.h"

#include <curl/curl.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "base/utf8.h"
#include "base/text_case.h"

namespace bm {
namespace {

// Refuses control bytes other than tab, so a value holding CR or LF cannot end its header line and
// begin another. Bytes from 0x80 up pass, which lets UTF-8 values through.
bool usable_header_value(const std::string& value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7F;
  });
}

// What the two callbacks and send share for one request. The pointers are borrowed from send's
// arguments and its handle, so a Transfer must not outlive that call.
struct Transfer {
  CURL* curl = nullptr;
  const HttpLimits* limits = nullptr;
  const HttpRequest* request = nullptr;
  std::string body;
  std::string content_type;
  // Set at the blank line that ends a head; it lets send tell a body that broke off from a server
  // that gave no answer.
  bool head_done = false;
  // on_body stopped the transfer on purpose, so send must not treat curl's error as a failure.
  bool skipped = false;
  bool too_large = false;

  long status() const {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }
};

bool is_2xx(long status) { return status >= 200 && status <= 299; }

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    t->content_type.clear();  // a new answer (after a redirect or 100)
  } else if (line == "\r\n" || line == "\n") {
    long status = t->status();
    // Another answer can follow a 1xx or 3xx head, so these do not count: with a 301 and then a
    // 200, head_done is set at the second blank line.
    bool interim = (status >= 100 && status < 200) || (status >= 300 && status < 400);
    if (!interim) t->head_done = true;
  } else if (lower_ascii(line.substr(0, 13)) == "content-type:") {
    // The prefix is 13 characters long. "Content-Type: text/html\r\n" leaves " text/html\r\n"; the
    // line end is dropped first, then the leading blank.
    std::string value = line.substr(13);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    size_t start = value.find_first_not_of(" \t");
    t->content_type = start == std::string::npos ? "" : value.substr(start);
  }
  return size * count;
}

// Called once for each piece that arrives. Returning a number other than the piece's size makes
// curl give up, so each return of 0 is preceded by the flag that tells send why.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const HttpLimits& limits = *t->limits;
  // An empty body means nothing has been kept yet, so the status and the announced length are
  // judged before the first piece is stored.
  if (t->body.empty()) {
    long status = t->status();
    if (limits.skip_error_bodies && !is_2xx(status)) {
      t->skipped = true;
      return 0;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // Without a Content-Length the value stays -1 and passes here; such a body is held back only
    // by the read limit below.
    if (limits.announced > 0 && is_2xx(status) && announced > static_cast<curl_off_t>(limits.announced)) {
      t->too_large = true;
      return 0;
    }
  }
  t->body.append(data, size * count);
  // The check follows the append, so the buffer can exceed the limit by part of one piece. A body
  // of exactly the limit passes: with 1000, 1000 bytes are accepted and 1001 are not.
  if (limits.read > 0 && t->body.size() > limits.read) {
    t->too_large = true;
    return 0;
  }
  // Reached only after the limit check, so the piece that breaks the limit is not reported.
  if (t->request->on_piece && is_2xx(t->status())) {
    curl_off_t announced = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    t->request->on_piece(static_cast<long long>(announced), size * count);
  }
  return size * count;
}

HttpResponse failed(HttpFailure failure, std::string error, long status = 0) {
  HttpResponse r;
  r.failure = failure;
  r.error = std::move(error);
  r.status = status;
  return r;
}

}  // namespace

// curl_global_init is not thread-safe and may fail; it is tried again until
// it succeeds once.
bool curl_ready() {
  static std::mutex mutex;
  static bool ready = false;
  std::lock_guard lock(mutex);
  if (!ready) ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

HttpResponse HttpClient::get(const std::string& url, const std::vector<HttpHeader>& headers,
                             const HttpLimits& limits) const {
  HttpRequest request;
  request.url = url;
  request.headers = headers;
  request.limits = limits;
  return send(request);
}

HttpResponse HttpClient::send(const HttpRequest& request) const {
  const std::vector<HttpHeader>& headers = request.headers;
  const HttpLimits& limits = request.limits;
  // Checked before a handle exists, so nothing is sent when one value is bad. The message names
  // the header but leaves its value out.
  for (const HttpHeader& h : headers) {
    if (!usable_header_value(h.value)) {
      return failed(HttpFailure::NotSent, "요청을 보내지 못했습니다: 헤더 '" + h.name +
                                              "'의 값에 쓸 수 없는 문자가 있습니다");
    }
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return failed(HttpFailure::NotSent, "요청을 보내지 못했습니다: HTTP 연결을 준비하지 못했습니다");

  curl_slist* list = nullptr;
  for (const HttpHeader& h : headers) list = curl_slist_append(list, (h.name + ": " + h.value).c_str());
  // curl keeps only the pointer to this list, so it has to live until the transfer is over.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(list, curl_slist_free_all);

  Transfer t;
  t.curl = curl.get();
  t.limits = &limits;
  t.request = &request;
  // Zeroed so that an empty text afterwards means curl wrote no detail, and the general text for
  // the code is used instead.
  char error_text[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  if (request.post) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // curl does not copy the body; it reads from the request, which outlives the transfer. The
    // explicit size below lets a body contain NUL bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  if (!user_agent_.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent_.c_str());
  if (request.basic_auth) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_USERNAME, request.basic_auth->first.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, request.basic_auth->second.c_str());
  }
  if (request.direct) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  // A request can only shorten the wait: with a client time-out of 30 s, 5 s gives 5 s, while 60 s
  // and 0 both give 30 s.
  auto timeout = request.timeout.count() > 0 ? std::min(request.timeout, timeout_) : timeout_;
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  // Keeps libcurl from using signals for time-outs, which is not workable when several threads
  // make requests.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  if (header_list) curl_easy_setopt(c, CURLOPT_HTTPHEADER, header_list.get());

  CURLcode rc = curl_easy_perform(c);
  long status = t.status();
  // Comes before the result code, because stopping an oversized body also leaves an error there
  // that would read as a broken connection.
  if (t.too_large) return failed(HttpFailure::TooLarge, "응답이 너무 큽니다", status);
  if (rc != CURLE_OK && !t.skipped) {
    std::string detail = error_text[0] != 0 ? error_text : curl_easy_strerror(rc);
    if (t.head_done) return failed(HttpFailure::BodyUnread, "응답을 받지 못했습니다: " + detail, status);
    // The status is left at 0 here, even if a redirect had already been answered.
    return failed(HttpFailure::NoResponse, "서버에 연결하지 못했습니다: " + detail);
  }
  HttpResponse r;
  r.status = status;
  r.content_type = std::move(t.content_type);
  r.body = std::move(t.body);
  return r;
}

Result<std::shared_ptr<const HttpClient>> SharedHttpClient::get() {
  std::lock_guard lock(mutex_);
  if (!client_) {
    if (!curl_ready()) return Error::msg("HTTP 클라이언트를 만들지 못했습니다");
    client_ = std::make_shared<const HttpClient>(user_agent_, timeout_);
  }
  return client_;
}

std::chrono::milliseconds SharedHttpClient::timeout() const {
  std::lock_guard lock(mutex_);
  return timeout_;
}

void SharedHttpClient::set_timeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  timeout_ = timeout;
  // The next get() builds a client with the new time-out. Callers still holding the old one keep
  // it alive through their shared_ptr and finish with the old time-out.
  client_.reset();
}

std::string service_base(const char* variable, const char* default_base) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != 0 ? value : default_base;
}

std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
  static const char* hex = "0123456789ABCDEF";
  auto encode = [](const std::string& text, std::string& out) {
    for (char ch : text) {
      // isalnum needs a non-negative value, and the shift below needs an unsigned one. Byte 0xEA
      // gives 14 and 10, hence "%EA".
      auto b = static_cast<unsigned char>(ch);
      if (std::isalnum(b) || b == '*' || b == '-' || b == '.' || b == '_') {
        out += ch;
      } else if (b == ' ') {
        out += '+';
      } else {
        out += '%';
        out += hex[b >> 4];
        out += hex[b & 0xF];
      }
    }
  };
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Each pair adds at least "=", so the text is empty only before the first pair, even when
    // names and values are empty.
    if (!out.empty()) out += '&';
    encode(name, out);
    out += '=';
    encode(value, out);
  }
  return out;
}

std::string plain_decimal(double value) {
  // Without an exponent the largest double takes 309 digits and the tiniest ones somewhat over 320
  // characters, so a finite value fits. 1e-7 becomes "0.0000001" and 5.0 becomes "5".
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string decode_body_text(const std::string& body, const std::string& content_type) {
  std::string charset;
  std::string lowered = lower_ascii(content_type);
  size_t at = lowered.find("charset=");
  if (at != std::string::npos) {
    // "charset=" is 8 characters long. From 'text/html; charset="EUC-KR"; x=1' this takes
    // '"EUC-KR"; x=1', cuts it at the semicolon and drops the quotes, leaving EUC-KR.
    charset = content_type.substr(at + 8);
    charset = charset.substr(0, charset.find_first_of("; \t"));
    charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
  }
  std::string label = lower_ascii(charset);
  if (label.empty() || label == "utf-8" || label == "utf8") return utf8_lossy(body);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(charset.c_str(), &status);
  if (U_FAILURE(status) || converter == nullptr) return utf8_lossy(body);
  icu::UnicodeString text(body.data(), static_cast<int32_t>(body.size()), converter, status);
  // Closed before the status is looked at, so the converter is released on the failing path as
  // well.
  ucnv_close(converter);
  if (U_FAILURE(status)) return utf8_lossy(body);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace bm
