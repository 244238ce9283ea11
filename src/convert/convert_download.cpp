/*
 * Downloads an ffmpeg archive with libcurl and installs it in the managed folder.
 * ffmpeg_download_job admits one run at a time and removes the staging folder afterwards;
 * download_into takes the steps in order: fetch, compare the digest, unpack, try the program, swap
 * the folders. While libcurl runs, its callbacks and download_archive share one Transfer, which
 * also keeps the reason for a stop. Staging and backup folders lie beside the managed one, so the
 * swap can be done by renaming.
 */
#include "convert/convert_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "base/os_error.h"
#include "base/text_case.h"
#include "convert/convert_tools.h"
#include "http/http_client.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRequestPath = "/ffmpeg/builds/ffmpeg-release-essentials.zip";
constexpr const char* kArchiveName = "ffmpeg-download.zip";
constexpr uint64_t kMiB = 1048576;
// The real archive is about 106 MB; nothing sensible is larger.
constexpr uint64_t kArchiveCap = uint64_t{1} << 30;

struct CurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct DigestFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// State for the libcurl callbacks of one download. The handle, descriptor and digest are borrowed
// from download_archive, which closes or frees them, so a Transfer must not be used after that
// function returns.
struct Transfer {
  explicit Transfer(const JobHooks& job_hooks) : hooks(job_hooks) {}
  const JobHooks& hooks;
  CURL* curl = nullptr;
  int fd = -1;
  EVP_MD_CTX* digest = nullptr;
  uint64_t received = 0;
  // Never below 1, so progress has a nonzero total even when the server gives no length.
  uint64_t total_mib = 1;
  // Empty until the first report, which also marks the first chunk in take().
  std::optional<uint64_t> reported_mib;
  std::string write_error;  // the system's text when the file could not take the bytes
  bool too_large = false;

  // Writes, hashes and counts one chunk. Returning 0 for a chunk that holds data makes libcurl
  // stop with a write error, so the actual cause is stored in write_error or too_large, or can be
  // asked of the hooks.
  size_t take(const char* data, size_t size) {
    if (hooks.cancelled()) return 0;
    if (!reported_mib) {
      // The length is known only once the headers have arrived, so it is read with the first
      // chunk. 111149056 bytes give a total of 106.
      curl_off_t length = -1;
      curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      total_mib = length > 0 ? std::max<uint64_t>(uint64_t(length) / kMiB, 1) : 1;
    }
    received += size;
    // Counts bytes that actually arrive, so the cap holds even when the declared length is missing
    // or wrong.
    if (received > kArchiveCap) {
      too_large = true;
      return 0;
    }
    // write() may accept only part of the chunk or be interrupted by a signal; the loop goes on
    // from where it stopped.
    for (size_t done = 0; done < size;) {
      ssize_t n = ::write(fd, data + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        write_error = os_error_text(errno);
        return 0;
      }
      done += size_t(n);
    }
    // Hashing the chunks as they pass spares a second read of the whole archive.
    EVP_DigestUpdate(digest, data, size);
    // Reports only when the whole MiB count changes. The first chunk always reports, because an
    // empty optional differs from 0.
    if (reported_mib != received / kMiB) {
      reported_mib = received / kMiB;
      hooks.progress("ffmpeg.zip", *reported_mib, total_mib);
    }
    return size;
  }

  static size_t on_data(char* data, size_t size, size_t count, void* self) {
    return static_cast<Transfer*>(self)->take(data, size * count);
  }
  // libcurl calls this even while no data arrives, so a stalled download can still be cancelled. A
  // nonzero answer aborts the transfer.
  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(self)->hooks.cancelled() ? 1 : 0;
  }
};

std::string hex(const unsigned char* bytes, unsigned length) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

Error cancelled() { return Error::coded("CANCELLED", "내려받기가 취소되었습니다"); }

// Downloads the archive to `archive` and answers its SHA-256 in hex.
Result<std::string> download_archive(const fs::path& archive, const JobHooks& hooks, uint64_t& total_mib) {
  if (!curl_ready()) return Error::msg("내려받기 실패: libcurl을 준비하지 못했습니다");
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return Error::msg("내려받기 실패: libcurl을 준비하지 못했습니다");
  std::unique_ptr<EVP_MD_CTX, DigestFree> digest(EVP_MD_CTX_new());
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) {
    return Error::msg("내려받기 실패: SHA-256을 계산할 수 없습니다");
  }
  // O_NOFOLLOW refuses a symbolic link in the archive's place, and 0600 keeps the file to its
  // owner.
  const int fd = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Error::msg(os_error_text(errno));
  Transfer transfer(hooks);
  transfer.curl = curl.get();
  transfer.fd = fd;
  transfer.digest = digest.get();
  const std::string url = ffmpeg_download_url();
  char error[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // The first request may use http or https, but a redirect is followed only to https.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Without this an HTTP error page would be stored as if it were the archive.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A server that stops sending for a minute ends the download.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 262144L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // The progress callback is called only when NOPROGRESS is off.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  const CURLcode code = hooks.cancelled() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(c);
  const int closed = ::close(fd);
  // A cancel, a failed write and the size cap all surface as a libcurl error as well, so they are
  // tested before the general code to give the precise message.
  if (hooks.cancelled()) return cancelled();
  if (!transfer.write_error.empty()) return Error::msg(transfer.write_error);
  if (transfer.too_large) return Error::msg("내려받기 실패: 압축 파일이 너무 큽니다");
  if (code != CURLE_OK) return Error::msg(std::string("내려받기 실패: ") + (error[0] ? error : curl_easy_strerror(code)));
  // A delayed write error may show up only at close, so a complete transfer can still fail here.
  if (closed != 0) return Error::msg(os_error_text(errno));
  total_mib = transfer.total_mib;
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(digest.get(), sum, &length);
  return hex(sum, length);
}

// The downloaded folder takes the place of the managed one; the old copy is
// put back when that fails.
Status install_folder(const fs::path& staged, const fs::path& managed) {
  const fs::path old = managed.parent_path() / ".ffmpeg-old";
  std::error_code error;
  // A backup left by an interrupted run would block the rename below, since a folder cannot be
  // renamed onto one with contents.
  fs::remove_all(old, error);
  const bool had_old = fs::exists(managed, error);
  if (had_old && std::rename(managed.c_str(), old.c_str()) != 0) return Error::msg(os_error_text(errno));
  if (std::rename(staged.c_str(), managed.c_str()) != 0) {
    // The rename that restores the old copy may change errno, so the first error is kept.
    const int err = errno;
    if (had_old) std::rename(old.c_str(), managed.c_str());
    return Error::msg(os_error_text(err));
  }
  fs::remove_all(old, error);
  return {};
}

Status download_into(const fs::path& staged, const JobHooks& hooks) {
  // hex() gives lower-case digits, so the setting is lowered to match whatever case it was written
  // in.
  const std::string wanted = lower_ascii(ffmpeg_download_digest());
  if (wanted.empty()) {
    return Error::msg(
        "ffmpeg 압축의 SHA-256 값이 설정되지 않아 내려받지 않습니다 (BM_FFMPEG_SHA256). Debian에서는 ffmpeg "
        "꾸러미를 설치하세요: sudo apt install ffmpeg");
  }
  std::error_code error;
  fs::remove_all(staged, error);
  // create_directories also answers false when the folder already exists; only a set error is a
  // failure.
  if (!fs::create_directories(staged, error) && error) return Error::msg("폴더를 만들 수 없습니다: " + error.message());
  const fs::path archive = staged / kArchiveName;
  uint64_t total = 1;
  auto digest = download_archive(archive, hooks, total);
  if (!digest) return digest.error();
  if (digest.value() != wanted) {
    return Error::msg("받은 압축의 SHA-256이 설정된 값과 다릅니다: " + digest.value());
  }
  hooks.progress("ffmpeg.exe", total, total);
  auto unpacked = extract_ffmpeg_zip(archive, staged);
  // The whole staging folder becomes the managed one, so the archive has to go first.
  fs::remove(archive, error);
  if (!unpacked) return unpacked.error();
  if (unpacked.value() == 0) return Error::msg("받은 압축 안에서 ffmpeg 실행 파일을 찾지 못했습니다");
  // Starts the new program while the old copy is still in place; a build that cannot run on this
  // machine ends here.
  if (!probe_tool_version((staged / "ffmpeg").string())) return Error::msg("내려받은 ffmpeg가 실행되지 않습니다");
  const fs::path managed = managed_ffmpeg_dir();
  fs::create_directories(managed.parent_path(), error);
  if (Status installed = install_folder(staged, managed); !installed) return installed;
  hooks.progress("", total, total);
  return {};
}

}  // namespace

std::string ffmpeg_download_url() {
  // kRequestPath begins with a slash, so those at the end of the base are removed to avoid
  // doubling it.
  std::string base = service_base("BM_FFMPEG_DOWNLOAD_BASE", "https://www.gyan.dev");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + kRequestPath;
}

std::string ffmpeg_download_digest() {
  const char* value = std::getenv("BM_FFMPEG_SHA256");
  return value ? std::string(value) : std::string();
}

Status ffmpeg_download_job(const JobHooks& hooks) {
  static std::mutex one_at_a_time;
  // A second call fails at once instead of waiting; both would use the same staging folder.
  std::unique_lock lock(one_at_a_time, std::try_to_lock);
  if (!lock.owns_lock()) return Error::msg("ffmpeg를 이미 내려받는 중입니다");
  const fs::path staged = managed_ffmpeg_dir().parent_path() / ".ffmpeg-download";
  Status done = download_into(staged, hooks);
  std::error_code error;
  // After a success the folder has been renamed away and there is nothing to remove; after a
  // failure this clears what is left.
  fs::remove_all(staged, error);
  return done;
}

}  // namespace bm
