/*
 * Carries an update through three calls in order: check stores an offer, download turns it into
 * verified bytes in memory, and install writes those over the executable. The offer and the
 * package are the shared state; the mutex is taken just to copy or change them, so a check can run
 * while a download is under way. Each step therefore works on its own copy, and download looks at
 * the offer again before it stores its result.
 */
#include "shell/update_service.h"

#include <cstdlib>

#include "http/http_client.h"
#include "shell/update_install.h"
#include "shell/update_signature.h"

namespace bm {
namespace {

constexpr size_t kManifestCap = 1 << 20;
// The package is held in memory as a whole, so this also bounds what a download may occupy.
constexpr size_t kPackageCap = size_t{1} << 30;
constexpr std::chrono::milliseconds kManifestTimeout{30'000};
constexpr std::chrono::milliseconds kPackageTimeout{30 * 60'000};
constexpr std::chrono::milliseconds kProgressGap{100};

// A variable set to the empty string counts as unset.
std::string from_env(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? value : fallback;
}

std::string http_error(const HttpResponse& r) {
  if (!r.answered()) return r.error;
  return "서버가 상태 " + std::to_string(r.status) + "(으)로 답했습니다";
}

// A missing curl is reported as a failed Result, while a request that got no answer shows in
// answered(), so callers test both.
Result<HttpResponse> fetch(HttpRequest request, std::chrono::milliseconds timeout) {
  if (!curl_ready()) return Error::msg("HTTP 클라이언트를 만들지 못했습니다");
  HttpClient client(kUserAgent, timeout);
  return client.send(request);
}

bm::Json update_json(const UpdateOffer& offer, const std::string& current) {
  auto or_null = [](const std::string& s) { return s.empty() ? bm::Json(nullptr) : bm::Json(s); };
  return {{"version", offer.version},
          {"currentVersion", current},
          {"date", or_null(offer.date)},
          {"body", or_null(offer.notes)},
          {"rawJson", offer.raw}};
}

// Progress pieces summed and passed on at most once per gap.
class ProgressThrottle {
 public:
  // Keeps a reference, so the function passed in must outlive the throttle.
  explicit ProgressThrottle(const std::function<void(const bm::Json&)>& out) : out_(out) {}

  void piece(long long announced, size_t length) {
    if (!started_) start(announced);
    pending_ += length;
    auto now = std::chrono::steady_clock::now();
    // With a flush at 0 ms, a piece of 1000 at 40 ms waits and one of 2000 at 120 ms sends both as
    // a single chunkLength of 3000.
    if (now - last_ >= kProgressGap) flush(now);
  }

  void finish() {
    // A body that came without pieces still gets its Started event; -1 means an unknown length, so
    // contentLength is left out.
    if (!started_) start(-1);
    flush(std::chrono::steady_clock::now());
    out_({{"event", "Finished"}});
  }

 private:
  void start(long long announced) {
    started_ = true;
    bm::Json data = bm::Json::object();
    if (announced >= 0) data["contentLength"] = announced;
    out_({{"event", "Started"}, {"data", data}});
  }

  void flush(std::chrono::steady_clock::time_point now) {
    last_ = now;
    if (pending_ == 0) return;
    out_({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
  }

  const std::function<void(const bm::Json&)>& out_;
  bool started_ = false;
  size_t pending_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

UpdateService::UpdateService(UpdaterSettings settings, std::string current_version,
                             std::filesystem::path executable)
    : settings_(std::move(settings)), current_(std::move(current_version)), executable_(std::move(executable)) {}

std::string UpdateService::endpoint() const {
  return from_env("BM_UPDATE_ENDPOINT", settings_.endpoints.empty() ? std::string() : settings_.endpoints[0]);
}

std::string UpdateService::public_key() const { return from_env("BM_UPDATE_PUBKEY", settings_.public_key); }

Result<bm::Json> UpdateService::check() {
  std::string url = endpoint();
  if (url.empty()) return Error::msg("업데이트 주소가 설정되어 있지 않습니다");
  HttpRequest request;
  request.url = endpoint_url(url, current_);
  request.headers = {{"Accept", "application/json"}};
  request.limits = HttpLimits::body_cap(kManifestCap);
  auto response = fetch(request, kManifestTimeout);
  if (!response) return response.error();
  const HttpResponse& r = response.value();
  std::optional<UpdateOffer> offer;
  if (!r.answered() || (r.status != 204 && (r.status < 200 || r.status > 299))) {
    return Error::msg("업데이트 정보를 받지 못했습니다: " + http_error(r));
  }
  if (r.status != 204) {
    auto read = read_manifest(r.body, current_);
    if (!read) return read.error();
    offer = std::move(read.value());
  }
  std::lock_guard lock(mutex_);
  offer_ = offer;
  // A stored package must belong to the stored offer, so even finding the same version again calls
  // for a new download. A failed check returns earlier and leaves both as they were.
  package_.reset();
  return offer ? update_json(*offer, current_) : bm::Json(nullptr);
}

Status UpdateService::download(const std::function<void(const bm::Json&)>& on_event) {
  std::optional<UpdateOffer> offer;
  {
    std::lock_guard lock(mutex_);
    offer = offer_;
  }
  if (!offer) return Error::msg("내려받을 업데이트가 없습니다. 먼저 업데이트를 확인하세요");
  // Parsed before the transfer, so an unusable key costs no download.
  auto key = parse_update_key(public_key());
  if (!key) return key.error();

  ProgressThrottle progress(on_event);
  HttpRequest request;
  request.url = offer->url;
  request.limits = HttpLimits::body_cap(kPackageCap);
  request.on_piece = [&progress](long long announced, size_t piece) { progress.piece(announced, piece); };
  auto response = fetch(request, kPackageTimeout);
  if (!response) return response.error();
  HttpResponse& r = response.value();
  if (!r.answered() || r.status < 200 || r.status > 299) {
    return Error::msg("업데이트를 내려받지 못했습니다: " + http_error(r));
  }
  // Sends the remainder without waiting for the gap. Finished marks the end of the transfer; the
  // signature is checked after it, and a failed transfer sends no Finished.
  progress.finish();
  auto verified = verify_update_signature(key.value(), offer->signature, r.body);
  if (!verified) return Error::msg("업데이트 패키지의 서명을 확인하지 못했습니다: " + verified.message());

  std::lock_guard lock(mutex_);
  // A check may have replaced or cleared the offer during the unlocked transfer; the bytes are
  // then dropped.
  if (!offer_ || offer_->version != offer->version) return Error::msg("업데이트 확인이 다시 실행되었습니다");
  package_ = std::move(r.body);
  return {};
}

Status UpdateService::install() {
  std::string package;
  {
    std::lock_guard lock(mutex_);
    if (!package_) return Error::msg("설치할 업데이트가 없습니다. 먼저 내려받으세요");
    package = *package_;
  }
  // Works on the copy, so the lock is free during the disk writes. A failure leaves the package
  // stored for another try.
  auto placed = replace_executable(executable_, package);
  if (!placed) return placed;
  std::lock_guard lock(mutex_);
  // With both cleared, a second install answers that there is nothing to install until a new check
  // and download.
  package_.reset();
  offer_.reset();
  return {};
}

}  // namespace bm
