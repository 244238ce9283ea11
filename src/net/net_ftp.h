#pragma once
// FTP over libcurl: one logged-in control connection per command, passive
// data connections (always to the control connection's own server; the
// address in a 227 reply is ignored), binary transfers, time-outs on every
// step. A path holding CR, LF or NUL is refused before it is sent.
#include <curl/curl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "net/net_remote_fs.h"

namespace bm::net {

class FtpFs final : public RemoteFs {
 public:
  ~FtpFs() override;  // QUIT, then the connection closes

  Result<std::vector<RemoteEntry>> list_entries(const std::string& dir) override;
  Status make_folder(const std::string& path) override;
  Status remove_file(const std::string& path) override;
  Status remove_folder(const std::string& path) override;
  Status rename_entry(const std::string& from, const std::string& to) override;

  Result<vfs::Entry> stat(const std::string& path, const JobHooks& hooks) override;
  Status remove(const std::string& path, const JobHooks& hooks) override;
  Status rename(const std::string& from, const std::string& to, bool replace, const JobHooks& hooks) override;
  Status read_to(const std::string& path, const std::string& local_file, const JobHooks& hooks) override;
  Status write_from(const std::string& local_file, const std::string& path, const JobHooks& hooks) override;

  // The listing reply's text, for tests of servers with other formats.
  Result<std::string> list_raw(const std::string& dir);

 private:
  friend Result<std::unique_ptr<FtpFs>> open_ftp(const NetConfig& config);
  FtpFs(CURL* curl, CURLM* multi, std::string base_url)
      : curl_(curl), multi_(multi), base_url_(std::move(base_url)) {}

  struct Outcome {
    CURLcode code = CURLE_OK;
    std::string error;  // the server's refusal, else the client's text
  };
  Outcome perform(const std::string& url);
  CURLcode run_transfer();
  Outcome commands(const std::vector<std::string>& lines);
  std::string url_of(const std::string& path, bool folder) const;
  void forget_folder_of(const std::string& path);

  CURL* curl_;
  // Drives the transfers and keeps the one control connection.
  CURLM* multi_;
  std::string base_url_;
  char error_buffer_[CURL_ERROR_SIZE] = {};
  std::string last_reply_;
  bool user_sent_ = false;
  // Listings asked for by `stat`, kept until the folder changes.
  std::map<std::string, std::vector<RemoteEntry>> folders_;

  static int on_debug(CURL*, curl_infotype type, char* data, size_t size, void* self);
};

// Connects and logs in: the connection's user and keychain password, or
// "anonymous" for that authType.
Result<std::unique_ptr<FtpFs>> open_ftp(const NetConfig& config);

// The password sent for anonymous logins.
inline constexpr const char* kAnonymousPassword = "anonymous@";

}  // namespace bm::net
