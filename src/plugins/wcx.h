#pragma once
// Packer (WCX) plug-ins: archives of formats we do not read ourselves,
// listed and extracted through a library's exports. Every command holds the
// process-wide WCX lock for its whole work, so no two WCX commands overlap.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"
#include "plugins/plugin_abi.h"
#include "zipfs/zipfs.h"

namespace bm::plugins {

// The exports of one library; the wide trio is used whole when complete,
// else the ANSI trio, never a mix.
struct WcxApi {
  CloseArchiveFn close = nullptr;
  OpenArchiveWFn open_w = nullptr;
  ReadHeaderExWFn read_header_w = nullptr;
  ProcessFileWFn process_w = nullptr;
  OpenArchiveFn open = nullptr;
  ReadHeaderFn read_header = nullptr;
  ProcessFileFn process = nullptr;
  SetChangeVolProcWFn set_change_vol_w = nullptr;
  SetProcessDataProcWFn set_process_data_w = nullptr;
  SetChangeVolProcFn set_change_vol = nullptr;
  SetProcessDataProcFn set_process_data = nullptr;

  bool wide() const { return open_w != nullptr && read_header_w != nullptr && process_w != nullptr; }
};

Result<WcxApi> wcx_load_api(const std::string& plugin_path);

// The message of a WCX error number.
std::string wcx_result_message(int32_t code);

// A DOS date and time as milliseconds since 1970 (UTC); 0 for month 0 or
// above 12 and for day 0. Days past a month's end run into the next month.
int64_t dos_datetime_to_ms(uint32_t dos);

std::mutex& wcx_lock();

struct WcxHeader {
  std::string name;
  uint64_t size = 0;
  uint64_t packed = 0;
  uint32_t time = 0;
  uint32_t attributes = 0;

  // '\' turned to '/', leading and trailing '/' removed.
  std::string path() const;
  bool is_folder() const;
};

// One open archive, closed when destroyed.
class WcxArchive {
 public:
  static Result<std::unique_ptr<WcxArchive>> open(const WcxApi& api, const std::string& archive_path, int mode);
  ~WcxArchive();
  WcxArchive(const WcxArchive&) = delete;
  WcxArchive& operator=(const WcxArchive&) = delete;

  // The next header, nothing at the end, or "헤더 읽기 오류 (코드 {})".
  Result<std::optional<WcxHeader>> next();
  // Skips the current entry; a failure answers "아카이브 탐색 오류 (코드 {})".
  Status skip();
  // Extracts the current entry to `dest`; the plug-in's result.
  int32_t extract_to(const std::string& dest);

 private:
  WcxArchive(const WcxApi& api, HANDLE handle) : api_(api), handle_(handle) {}
  WcxApi api_;
  HANDLE handle_;
};

Result<std::vector<zipfs::ArchiveEntry>> wcx_list(const std::string& plugin_path, const std::string& archive_path);

struct WcxExtractRequest {
  std::string plugin_path;
  std::string archive_path;
  std::vector<zipfs::Target> targets;
  std::string strip_prefix;
  std::string dest_dir;
  bool counted = false;  // a job watches: count the selected files first
};
// Answers the number of files extracted. Entries whose relative path holds
// a ".." component or a ':' are passed over, and so are entries that would
// be written through a symbolic link below `dest_dir`.
Result<uint64_t> wcx_extract(const WcxExtractRequest& request, const JobHooks& hooks);

}  // namespace bm::plugins
