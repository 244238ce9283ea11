#pragma once
// The HTTP client of the online services: GET and POST requests over libcurl
// with a fixed user agent and one time-out for the whole request. TLS certificates
// and host names are always verified; only http and https are spoken, also
// after a redirect. Nothing here logs a request, a header or a body.
#include <chrono>
#include <functional>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace bm {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpLimits {
  // A 2xx response announcing a longer body (Content-Length) is refused
  // before its body is read; 0: no limit.
  size_t announced = 0;
  // Reading stops once this many body bytes arrived; 0: no limit.
  size_t read = 0;
  // Answers outside 2xx are not read at all: only their status counts.
  bool skip_error_bodies = false;

  // A body of at most `bytes`, announced or read ("응답이 너무 큽니다").
  static HttpLimits body_cap(size_t bytes) { return HttpLimits{bytes, bytes, false}; }
};

enum class HttpFailure {
  None,
  NotSent,     // the request could not be made (a header value that cannot be one)
  NoResponse,  // connection, TLS, time-out: no answer arrived
  TooLarge,    // over a limit of HttpLimits
  BodyUnread,  // the answer's head arrived, its body could not be read
};

struct HttpResponse {
  HttpFailure failure = HttpFailure::None;
  std::string error;  // the client's text for the failure
  long status = 0;    // 0 until an answer arrived
  std::string content_type;
  std::string body;

  bool answered() const { return failure == HttpFailure::None; }
};

// One request in full, for callers that need more than a GET.
struct HttpRequest {
  bool post = false;  // POST with `body`, else GET
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  // HTTP basic authentication; sent in a header, so no error text shows it.
  std::optional<std::pair<std::string, std::string>> basic_auth;
  // Never through a proxy from the environment (services on loopback).
  bool direct = false;
  // Shorter than the client's own time-out; 0: the client's.
  std::chrono::milliseconds timeout{0};
  HttpLimits limits;
  // Told of each piece of a 2xx body as it arrives, with the length the
  // answer announced (-1 when it announced none); the body is still kept.
  std::function<void(long long announced, size_t piece)> on_piece;
};

class HttpClient {
 public:
  // An empty user agent sends no User-Agent header.
  HttpClient(std::string user_agent, std::chrono::milliseconds timeout)
      : user_agent_(std::move(user_agent)), timeout_(timeout) {}

  HttpResponse get(const std::string& url, const std::vector<HttpHeader>& headers = {},
                   const HttpLimits& limits = {}) const;
  HttpResponse send(const HttpRequest& request) const;

  const std::string& user_agent() const { return user_agent_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  std::string user_agent_;
  std::chrono::milliseconds timeout_;
};

// One client per service, built by the first caller that needs it while
// others wait; a client that could not be built is tried again next time.
class SharedHttpClient {
 public:
  SharedHttpClient(std::string user_agent, std::chrono::milliseconds timeout)
      : user_agent_(std::move(user_agent)), timeout_(timeout) {}

  Result<std::shared_ptr<const HttpClient>> get();
  std::chrono::milliseconds timeout() const;
  // Tests shorten the time-out; the next request builds a new client.
  void set_timeout(std::chrono::milliseconds timeout);

 private:
  mutable std::mutex mutex_;
  std::string user_agent_;
  std::chrono::milliseconds timeout_;
  std::shared_ptr<const HttpClient> client_;
};

inline constexpr const char* kUserAgent = "brindlemoss";

// libcurl's process-wide set-up, done once for every user of libcurl (the
// HTTP client here, the FTP client of remote connections). False while it
// fails.
bool curl_ready();

// The base address of a web service: the environment variable when set and
// not empty, else the built-in address.
std::string service_base(const char* variable, const char* default_base);

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space
// becomes '+', every other byte %XX.
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

// The shortest decimal text that reads back as the same double, never with
// an exponent, without a fraction when whole.
std::string plain_decimal(double value);

// The text of a body for the character set its content type names (UTF-8
// when none or unknown), undecodable bytes replaced by U+FFFD.
std::string decode_body_text(const std::string& body, const std::string& content_type);

}  // namespace bm
