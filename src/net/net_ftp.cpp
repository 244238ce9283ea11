/*
 * Carries the remote file operations over one FTP login held by libcurl. open_ftp checks the
 * texts, sets the lasting options and logs in; from then on listings, raw commands, downloads and
 * uploads all go through perform and run_transfer. They share one easy handle, so an option set
 * for one request must be reset or set anew before the next, and an object serves one request at a
 * time. on_debug keeps the server's last reply, which error texts and stat rely on. `folders_`
 * caches listings for stat, and a change drops the listings of the path and its parent first.
 */
#include "net/net_ftp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/os_error.h"
#include "base/keychain.h"
#include "http/http_client.h"
#include "net/net_ftp_listing.h"

namespace bm::net {

namespace {

constexpr long kConnectTimeoutSeconds = 15;
constexpr long kReplyTimeoutSeconds = 30;
// A data connection that moves no byte for this long is given up.
constexpr long kStallSeconds = 60;
// The longest single wait in run_transfer's loop, which then lets libcurl work again even if
// nothing arrived.
constexpr int kPollCapMs = 5;

constexpr const char* kBadPath = "경로에 보낼 수 없는 문자(CR, LF, NUL)가 있습니다";

// CR and LF would end the command early and start another; NUL would cut it.
bool sendable(std::string_view path) { return path.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

// The host is pasted into a URL, where '/', '?' or '@' would change its meaning: "a@b" would name
// the host b. The ':' and '%' are let through for IPv6 addresses and their zones.
bool plain_host(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_' || c == ':' || c == '%';
    if (!ok) return false;
  }
  return true;
}

// Works byte by byte. A leading '/' is encoded too, because libcurl takes a path after the URL's
// own slash as relative to the login folder: "/pub/a b" becomes "%2Fpub/a%20b" and stays absolute.
std::string percent_encoded(std::string_view path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~' || (c == '/' && i != 0);
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// "/a/b" gives {"/a", "b"}, "/a" gives {"/", "a"}, and "a" gives {".", "a"}, the login folder. The
// first part is also the key in `folders_`.
std::pair<std::string, std::string> split_parent(const std::string& path) {
  auto cut = path.rfind('/');
  if (cut == std::string::npos) return {".", path};
  if (cut == 0) return {"/", path.substr(1)};
  return {path.substr(0, cut), path.substr(cut + 1)};
}

size_t append_to_string(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The state of one transfer, used for downloads and uploads alike. It borrows the descriptor,
// hooks and path, which must outlive the request. `error` keeps the errno of a failed local call,
// since libcurl only reports that the callback stopped it.
struct FileSink {
  int fd;
  const JobHooks& hooks;
  const std::string& path;
  uint64_t done = 0;
  int error = 0;
};

size_t write_to_file(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  size_t total = size * count;
  // Taking fewer bytes than offered makes libcurl fail the transfer, which is how a cancel or a
  // disk error ends it.
  if (sink->hooks.cancelled()) return 0;
  // write may take only part of the block, so the rest is offered again until all of it is on its
  // way.
  for (size_t written = 0; written < total;) {
    ssize_t n = ::write(sink->fd, data + written, total - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      sink->error = errno;
      return 0;
    }
    written += static_cast<size_t>(n);
  }
  sink->done += total;
  sink->hooks.progress(sink->path, sink->done, 0);
  return total;
}

size_t read_from_file(char* data, size_t size, size_t count, void* user) {
  auto* source = static_cast<FileSink*>(user);
  if (source->hooks.cancelled()) return CURL_READFUNC_ABORT;
  for (;;) {
    ssize_t n = ::read(source->fd, data, size * count);
    if (n >= 0) {
      source->done += static_cast<uint64_t>(n);
      source->hooks.progress(source->path, source->done, 0);
      // Zero at the end of the file tells libcurl that the upload is complete. An error must
      // therefore answer CURL_READFUNC_ABORT instead, or a shortened file would pass as whole.
      return static_cast<size_t>(n);
    }
    if (errno == EINTR) continue;
    source->error = errno;
    return CURL_READFUNC_ABORT;
  }
}

Error cancelled() { return Error::coded(vfs::codes::kCancelled, "취소되었습니다"); }

// The last refusal's code: 450 and 550 mean the file or folder is not there.
bool reply_says_missing(const std::string& reply) { return reply.rfind("550", 0) == 0 || reply.rfind("450", 0) == 0; }

}  // namespace

int FtpFs::on_debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
  auto* fs = static_cast<FtpFs*>(self);
  std::string_view text(data, size);
  if (type == CURLINFO_HEADER_OUT) {
    // Only the command's name is looked at: a PASS line is never kept.
    if (text.rfind("USER ", 0) == 0) fs->user_sent_ = true;
  } else if (type == CURLINFO_HEADER_IN) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    // When the text holds several lines, only the last is kept: in a multi-line reply that is the
    // one that closes it.
    auto nl = text.rfind('\n');
    if (nl != std::string_view::npos) text = text.substr(nl + 1);
    if (!text.empty()) fs->last_reply_ = std::string(text);
  }
  return 0;
}

FtpFs::~FtpFs() {
  // The easy handle goes first; the connection belongs to the multi handle, whose cleanup comes
  // last.
  curl_easy_cleanup(curl_);
  curl_multi_cleanup(multi_);  // sends QUIT and closes the connection
}

// One request through the multi handle. Its waits are capped: libcurl 7.88
// may start a passive data connection only when its next timer fires, up to
// a second later.
CURLcode FtpFs::run_transfer() {
  if (curl_multi_add_handle(multi_, curl_) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  int running = 1;
  while (running > 0) {
    if (curl_multi_perform(multi_, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    // Skipped once the transfer has ended, so a finished request does not wait another round.
    if (running > 0 && curl_multi_poll(multi_, nullptr, 0, kPollCapMs, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
    // The transfer's own result comes only from this message; curl_multi_perform returning
    // CURLM_OK says nothing about it.
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl_) result = msg->data.result;
  }
  // Runs after a failed loop too, so that the handle can be added again next time. The connection
  // stays with the multi handle, which keeps the login for the next request.
  curl_multi_remove_handle(multi_, curl_);
  return result;
}

FtpFs::Outcome FtpFs::perform(const std::string& url) {
  // Both texts are cleared so that a failure never reports an earlier request's reply. After the
  // call `last_reply_` stays readable, as stat needs.
  last_reply_.clear();
  error_buffer_[0] = '\0';
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  Outcome outcome;
  outcome.code = run_transfer();
  if (outcome.code != CURLE_OK) {
    // A 4xx or 5xx reply is the server's own reason and is preferred to libcurl's more general
    // text. Any other last reply, such as a 226, does not explain the failure.
    bool refused = !last_reply_.empty() && (last_reply_[0] == '4' || last_reply_[0] == '5');
    if (refused) {
      outcome.error = last_reply_;
    } else {
      outcome.error = error_buffer_[0] != '\0' ? error_buffer_ : curl_easy_strerror(outcome.code);
    }
  }
  return outcome;
}

// Raw commands after the login, one after the other; the first refusal ends them.
FtpFs::Outcome FtpFs::commands(const std::vector<std::string>& lines) {
  curl_slist* list = nullptr;
  for (const auto& line : lines) list = curl_slist_append(list, line.c_str());
  curl_easy_setopt(curl_, CURLOPT_QUOTE, list);
  // Without this the request for the base URL would also list the login folder after the commands.
  curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
  Outcome outcome = perform(base_url_);
  // libcurl keeps only a pointer to the list, so the option is cleared before the list is freed;
  // left set, it would also send the commands again with the next request.
  curl_easy_setopt(curl_, CURLOPT_QUOTE, nullptr);
  curl_easy_setopt(curl_, CURLOPT_NOBODY, 0L);
  curl_slist_free_all(list);
  return outcome;
}

std::string FtpFs::url_of(const std::string& path, bool folder) const {
  if (path == "." || path.empty()) return base_url_;
  std::string url = base_url_ + percent_encoded(path);
  // The closing slash makes libcurl list a folder instead of fetching a file. The root "/" becomes
  // "%2F" and then "%2F/".
  if (folder && url.back() != '/') url.push_back('/');
  return url;
}

// Called before the command is sent, so even one that fails with its effect unknown leaves no
// stale listing for stat.
void FtpFs::forget_folder_of(const std::string& path) {
  folders_.erase(split_parent(path).first);
  folders_.erase(path);
}

Result<std::string> FtpFs::list_raw(const std::string& dir) {
  if (!sendable(dir)) return Error::msg(kBadPath);
  std::string data;
  // Set for each listing, because read_to leaves the handle pointing at a sink that no longer
  // exists.
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, append_to_string);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &data);
  Outcome outcome = perform(url_of(dir, true));
  if (outcome.code != CURLE_OK) return Error::msg(outcome.error);
  return data;
}

Result<std::vector<RemoteEntry>> FtpFs::list_entries(const std::string& dir) {
  auto data = list_raw(dir);
  if (!data) return Error::msg("목록 실패: " + data.message());
  return parse_ftp_listing(data.value(), std::time(nullptr));
}

Status FtpFs::make_folder(const std::string& path) {
  if (!sendable(path)) return Error::msg(kBadPath);
  forget_folder_of(path);
  if (auto o = commands({"MKD " + path}); o.code != CURLE_OK) return Error::msg(o.error);
  return {};
}

Status FtpFs::remove_file(const std::string& path) {
  if (!sendable(path)) return Error::msg(kBadPath);
  forget_folder_of(path);
  if (auto o = commands({"DELE " + path}); o.code != CURLE_OK) return Error::msg(o.error);
  return {};
}

Status FtpFs::remove_folder(const std::string& path) {
  if (!sendable(path)) return Error::msg(kBadPath);
  forget_folder_of(path);
  if (auto o = commands({"RMD " + path}); o.code != CURLE_OK) return Error::msg(o.error);
  return {};
}

Status FtpFs::rename_entry(const std::string& from, const std::string& to) {
  if (!sendable(from) || !sendable(to)) return Error::msg(kBadPath);
  forget_folder_of(from);
  forget_folder_of(to);
  // RNTO must directly follow RNFR on the same connection, so the two go in one call.
  if (auto o = commands({"RNFR " + from, "RNTO " + to}); o.code != CURLE_OK) return Error::msg(o.error);
  return {};
}

// FTP has no portable stat: the entry is looked up in its folder's listing.
Result<vfs::Entry> FtpFs::stat(const std::string& path, const JobHooks&) {
  // The root and the login folder stand in no listing that could be searched, so they are answered
  // as folders without asking the server.
  if (path.empty() || path == "." || path.find_first_not_of('/') == std::string::npos) {
    return vfs::Entry{path, vfs::EntryKind::Folder, 0, std::nullopt};
  }
  auto [parent, name] = split_parent(path);
  // Looking up a hundred files of one folder in a row costs one listing, not a hundred.
  auto cached = folders_.find(parent);
  if (cached == folders_.end()) {
    auto listing = list_entries(parent);
    if (!listing) {
      // `last_reply_` still belongs to the listing just tried. A 450 or 550 means the parent is
      // missing, hence the entry too; other errors pass through unchanged.
      if (reply_says_missing(last_reply_)) return Error::coded(vfs::codes::kNotFound, listing.message());
      return listing.error();
    }
    cached = folders_.emplace(parent, std::move(listing).value()).first;
  }
  for (const auto& e : cached->second) {
    if (e.name == name) {
      std::optional<int64_t> ns;
      // A zero time counts as unknown and is answered as no time at all.
      if (e.modified != 0) ns = e.modified * 1'000'000;
      return vfs::Entry{e.name, e.is_dir ? vfs::EntryKind::Folder : vfs::EntryKind::File, e.size, ns};
    }
  }
  return Error::coded(vfs::codes::kNotFound, "550 " + path);
}

Status FtpFs::remove(const std::string& path, const JobHooks& hooks) {
  auto entry = stat(path, hooks);
  if (!entry) return entry.error();
  // FTP has separate commands for files and folders, so the kind is looked up first. The removal
  // then drops the parent's listing that the lookup may have cached.
  return entry.value().kind == vfs::EntryKind::Folder ? remove_folder(path) : remove_file(path);
}

Status FtpFs::rename(const std::string& from, const std::string& to, bool replace, const JobHooks& hooks) {
  auto existing = stat(to, hooks);
  if (existing) {
    if (!replace) return Error::coded(vfs::codes::kExists, "이미 있습니다: " + to);
    if (existing.value().kind == vfs::EntryKind::Folder) return Error::msg("같은 이름의 폴더가 있습니다: " + to);
  }
  auto renamed = rename_entry(from, to);
  // The fallback below is reached only when the server refused and a file, which the caller
  // allowed to be replaced, is in the way.
  if (renamed || !existing) return renamed;
  // Servers that refuse to rename onto a file: the old file goes first.
  if (auto removed = remove_file(to); !removed) return renamed;
  return rename_entry(from, to);
}

Status FtpFs::read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) {
  // Both paths are checked before the open below, whose O_TRUNC would already have emptied an
  // existing local file.
  if (!sendable(path)) return Error::msg(kBadPath);
  if (has_nul(local_file)) return Error::msg(os_error_text(EINVAL));
  int fd = ::open(local_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Error::msg(os_error_text(errno));
  FileSink sink{fd, hooks, path};
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, write_to_file);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &sink);
  Outcome outcome = perform(url_of(path, false));
  int close_rc = ::close(fd);
  if (outcome.code != CURLE_OK) {
    // A cancel or a disk error also reaches libcurl as a failed write, so those causes are asked
    // for first and its own text comes last. A partly written local file is left to the caller.
    if (hooks.cancelled()) return cancelled();
    if (sink.error != 0) return Error::msg(os_error_text(sink.error));
    return Error::msg(outcome.error);
  }
  // close can be the first to report that data could not be stored. No call may come between it
  // and this line, or errno could change.
  if (close_rc != 0) return Error::msg(os_error_text(errno));
  return {};
}

Status FtpFs::write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) {
  if (!sendable(path)) return Error::msg(kBadPath);
  if (has_nul(local_file)) return Error::msg("로컬 파일 열기 실패: " + os_error_text(EINVAL));
  int fd = ::open(local_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::msg("로컬 파일 열기 실패: " + os_error_text(errno));
  forget_folder_of(path);
  FileSink source{fd, hooks, path};
  curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl_, CURLOPT_READFUNCTION, read_from_file);
  curl_easy_setopt(curl_, CURLOPT_READDATA, &source);
  Outcome outcome = perform(url_of(path, false));
  // Left set, it would turn the next listing or download on this handle into an upload.
  curl_easy_setopt(curl_, CURLOPT_UPLOAD, 0L);
  ::close(fd);
  if (outcome.code != CURLE_OK) {
    if (hooks.cancelled()) return cancelled();
    if (source.error != 0) return Error::msg("읽기 오류: " + os_error_text(source.error));
    return Error::msg(outcome.error);
  }
  return {};
}

Result<std::unique_ptr<FtpFs>> open_ftp(const NetConfig& config) {
  std::string where = "접속할 수 없습니다 (" + config.host + ":" + std::to_string(config.port) + "): ";
  if (!plain_host(config.host)) return Error::msg(where + "잘못된 호스트 이름입니다");
  if (!sendable(config.username)) return Error::msg("로그인 실패: " + std::string(kBadPath));
  if (!curl_ready()) return Error::msg(where + "FTP 클라이언트를 만들 수 없습니다");
  CURL* curl = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (curl == nullptr || multi == nullptr) {
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    return Error::msg(where + "FTP 클라이언트를 만들 수 없습니다");
  }
  std::string host = config.host.find(':') != std::string::npos ? "[" + config.host + "]" : config.host;
  // From here on the object owns both handles, so every early return below closes them.
  std::unique_ptr<FtpFs> fs(new FtpFs(curl, multi, "ftp://" + host + ":" + std::to_string(config.port) + "/"));

  // libcurl writes into this buffer during later requests; it lies in the heap object, so its
  // address holds when the unique_ptr is moved.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, fs->error_buffer_);
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process when
  // several threads run.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // no proxy from the environment
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  // Data connections go to the host of the control connection; a server behind NAT may name a
  // private address in its passive reply.
  curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
  // Paths go whole into each transfer command without changing folders, so relative paths in raw
  // commands keep starting from the login folder.
  curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &FtpFs::on_debug);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, fs.get());
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);  // feeds on_debug; nothing is printed

  std::string password;
  if (config.auth_type == "anonymous") {
    curl_easy_setopt(curl, CURLOPT_USERNAME, "anonymous");
    password = kAnonymousPassword;
  } else {
    curl_easy_setopt(curl, CURLOPT_USERNAME, config.username.c_str());
    // A password missing from the keychain is sent as empty, and the server decides.
    password = keychain_get_password(net_password_service(config.id)).value_or("");
  }
  if (!sendable(password)) return Error::msg("로그인 실패: 비밀번호에 보낼 수 없는 문자가 있습니다");
  curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
  // libcurl has taken its own copy, so this one can be overwritten at once.
  std::fill(password.begin(), password.end(), '\0');

  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  // With no body wanted, this request only connects and logs in, so a bad host or password shows
  // here and not in the first real operation.
  FtpFs::Outcome login = fs->perform(fs->base_url_);
  curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
  if (login.code != CURLE_OK) {
    // Once USER has been sent the server was reached, so the failure is put down to the login and
    // not to the connection.
    return Error::msg(fs->user_sent_ ? "로그인 실패: " + login.error : where + login.error);
  }
  return fs;
}

}  // namespace bm::net
