/*
 * Lists and extracts archives through a WCX library's exports. Both commands take the process-wide
 * lock, load the exports, open the archive and then walk it forward: next() reads a header, and
 * exactly one skip() or extract_to() must follow before the next header. WcxArchive hides whether
 * the wide or the ANSI functions do the work and closes the handle on every way out. Extraction
 * turns each entry's name into a path below the destination itself, so the plug-in is handed a
 * finished output path.
 */
#include "plugins/wcx.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "base/civil_time.h"
#include "plugins/plugin_loader.h"
#include "plugins/plugin_strings.h"

namespace bm::plugins {
namespace {

std::string with_code(const char* text, int32_t code) { return std::string(text) + " (코드 " + std::to_string(code) + ")"; }

// The plug-in asks where the next volume is: we cannot say, so it stops.
int change_volume(char*, int mode) { return mode == PK_VOL_NOTIFY ? 1 : 0; }
int change_volume_w(WCHAR*, int mode) { return mode == PK_VOL_NOTIFY ? 1 : 0; }
// Cancellation happens between entries, never inside one.
int process_data(char*, int) { return 1; }
// 1 tells the plug-in to carry on; 0 would make it abort the entry.
int process_data_w(WCHAR*, int) { return 1; }

// A drive letter in front ("C:") makes an entry's path absolute elsewhere;
// any other ':' is an ordinary character.
bool drive_prefixed(const std::string& path) {
  // isalpha is undefined for negative values, hence the cast for bytes above 127. "C:x" matches;
  // "ab:c" does not.
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The relative path's names, or nothing when one of them is unsafe.
std::optional<std::vector<std::string>> safe_names(const std::string& rel) {
  // "a//./b" gives {a, b}. A ".." anywhere refuses the whole path instead of being resolved, so
  // "a/../b" gives nothing, as does a path with no names left.
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    size_t cut = rel.find('/', start);
    std::string name = rel.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    if (name == "..") return std::nullopt;
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  if (names.empty()) return std::nullopt;
  return names;
}

bool is_link(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself where stat would follow it. A path that doesn't exist yet
  // counts as no link, so new output can be created.
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The output path below `dest`, its folders made; nothing when some part of
// it is a symbolic link (a plug-in may have made one from an earlier entry).
std::optional<std::string> prepare_output(const std::string& dest, const std::vector<std::string>& names,
                                          bool folder) {
  std::error_code ec;
  std::filesystem::create_directories(dest, ec);  // the user's folder: a failure shows at the write
  std::string path = dest;
  for (size_t i = 0; i < names.size(); ++i) {
    // For "/out" and {a, b.txt}, "/out/a" is checked and made, then "/out/a/b.txt" is only
    // checked. Each level is tested before anything below it is created, since a later mkdir would
    // otherwise go through a link.
    path += (path.empty() || path.back() != '/') ? "/" + names[i] : names[i];
    if (is_link(path)) return std::nullopt;
    // The result is ignored because the folder often exists from an earlier entry. The last name
    // is made only for a folder entry; for a file, the plug-in creates it.
    if (i + 1 < names.size() || folder) ::mkdir(path.c_str(), 0777);
  }
  return path;
}

}  // namespace

Result<WcxApi> wcx_load_api(const std::string& plugin_path) {
  auto library = load_plugin_library(plugin_path);
  if (!library) return library.error();
  void* lib = library.value();
  WcxApi api;
  // Both the wide and the ANSI set need this export, so its absence settles the question before
  // the others are looked up.
  api.close = plugin_export<CloseArchiveFn>(lib, "CloseArchive");
  if (api.close == nullptr) return Error::msg("WCX 플러그인이 아닙니다 (CloseArchive 없음)");
  api.open_w = plugin_export<OpenArchiveWFn>(lib, "OpenArchiveW");
  api.read_header_w = plugin_export<ReadHeaderExWFn>(lib, "ReadHeaderExW");
  api.process_w = plugin_export<ProcessFileWFn>(lib, "ProcessFileW");
  api.open = plugin_export<OpenArchiveFn>(lib, "OpenArchive");
  api.read_header = plugin_export<ReadHeaderFn>(lib, "ReadHeader");
  api.process = plugin_export<ProcessFileFn>(lib, "ProcessFile");
  api.set_change_vol_w = plugin_export<SetChangeVolProcWFn>(lib, "SetChangeVolProcW");
  api.set_process_data_w = plugin_export<SetProcessDataProcWFn>(lib, "SetProcessDataProcW");
  api.set_change_vol = plugin_export<SetChangeVolProcFn>(lib, "SetChangeVolProc");
  api.set_process_data = plugin_export<SetProcessDataProcFn>(lib, "SetProcessDataProc");
  // Exports that are absent stay null in the result; a caller may count only on close and on the
  // trio that wide() selects. The four callback setters are optional.
  bool ansi = api.open != nullptr && api.read_header != nullptr && api.process != nullptr;
  if (!api.wide() && !ansi) return Error::msg("WCX 필수 함수(OpenArchive/ReadHeader/ProcessFile)를 찾을 수 없습니다");
  return api;
}

std::string wcx_result_message(int32_t code) {
  switch (code) {
    case E_END_ARCHIVE:
      return "데이터 끝";
    case E_NO_MEMORY:
      return "메모리 부족";
    case E_BAD_DATA:
      return "잘못된 데이터 (CRC)";
    case E_BAD_ARCHIVE:
      return "아카이브가 아님";
    case E_UNKNOWN_FORMAT:
      return "알 수 없는 형식";
    case E_EOPEN:
      return "파일 열기 오류";
    case E_ECREATE:
      return "파일 생성 오류";
    default:
      // Numbers without a text of their own land here; WcxArchive::open adds the number to the
      // message so they can still be told apart.
      return "알 수 없는 오류";
  }
}

// From the top bit down: 7 bits of years since 1980, 4 of month, 5 of day, 5 of hour, 6 of minute
// and 5 of two-second steps. 0x582163C5 splits into 44, 1, 1, 12, 30 and 5, which is 2024-01-01
// 12:30:10 and gives 1704112210000.
int64_t dos_datetime_to_ms(uint32_t dos) {
  uint32_t month = (dos >> 21) & 0x0F;
  uint32_t day = (dos >> 16) & 0x1F;
  if (month == 0 || month > 12 || day == 0) return 0;
  int64_t year = 1980 + (dos >> 25);
  int64_t days = days_from_civil(year, month, 1) + day - 1;
  int64_t seconds = days * 86400 + ((dos >> 11) & 0x1F) * 3600 + ((dos >> 5) & 0x3F) * 60 + (dos & 0x1F) * 2;
  return seconds * 1000;
}

std::mutex& wcx_lock() {
  // The mutex is not recursive: wcx_list and wcx_extract both lock it, so neither may be called
  // while it is held.
  static std::mutex lock;
  return lock;
}

std::string WcxHeader::path() const {
  std::string out = name;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  // A name such as "\dir\a.txt" becomes "dir/a.txt". A name of separators alone gives an empty
  // path, which wcx_list leaves out.
  size_t start = out.find_first_not_of('/');
  if (start == std::string::npos) return {};
  size_t end = out.find_last_not_of('/');
  return out.substr(start, end - start + 1);
}

bool WcxHeader::is_folder() const {
  // Tests the raw name, since path() has already removed the trailing separator that marks a
  // folder when the attribute isn't set.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || (!name.empty() && (name.back() == '/' || name.back() == '\\'));
}

Result<std::unique_ptr<WcxArchive>> WcxArchive::open(const WcxApi& api, const std::string& archive_path, int mode) {
  tOpenArchiveData data;
  // Zeroed so that OpenResult has a defined value in the error message even if the plug-in doesn't
  // set it.
  std::memset(&data, 0, sizeof data);
  data.OpenMode = mode;
  HANDLE handle = nullptr;
  if (api.wide()) {
    // data.ArcName points into this buffer, so it has to outlive the open call.
    auto name = wide_z(archive_path);
    data.ArcName = name.data();
    handle = api.open_w(&data);
  } else {
    auto name = ansi_z(archive_path);
    data.ArcName = name.data();
    handle = api.open(&data);
  }
  if (handle == nullptr) {
    return Error::msg("아카이브 열기 실패: " + wcx_result_message(data.OpenResult) + " (코드 " +
                      std::to_string(data.OpenResult) + ")");
  }
  // Created only for a non-null handle, so the destructor always has something to close. From here
  // on the object owns it.
  std::unique_ptr<WcxArchive> archive(new WcxArchive(api, handle));
  // Every setter the library exports is called, whichever trio is in use, and before the first
  // header is read.
  if (api.set_change_vol_w != nullptr) api.set_change_vol_w(handle, change_volume_w);
  if (api.set_process_data_w != nullptr) api.set_process_data_w(handle, process_data_w);
  if (api.set_change_vol != nullptr) api.set_change_vol(handle, change_volume);
  if (api.set_process_data != nullptr) api.set_process_data(handle, process_data);
  return archive;
}

WcxArchive::~WcxArchive() { api_.close(handle_); }

Result<std::optional<WcxHeader>> WcxArchive::next() {
  WcxHeader header;
  int32_t result;
  if (api_.wide()) {
    // Zeroed so that fields the plug-in leaves alone read as 0 or as an empty name.
    auto record = std::make_unique<tHeaderDataExW>();
    std::memset(record.get(), 0, sizeof(tHeaderDataExW));
    result = api_.read_header_w(handle_, record.get());
    header.name = from_wide(record->FileName, 1024);
    // Sizes arrive as two 32-bit halves: high 1 and low 0 make 4294967296. The cast comes before
    // the shift, which would be undefined on a 32-bit value. The ANSI record below has only one
    // 32-bit field per size.
    header.packed = (static_cast<uint64_t>(record->PackSizeHigh) << 32) | record->PackSize;
    header.size = (static_cast<uint64_t>(record->UnpSizeHigh) << 32) | record->UnpSize;
    header.time = record->FileTime;
    header.attributes = record->FileAttr;
  } else {
    auto record = std::make_unique<tHeaderData>();
    std::memset(record.get(), 0, sizeof(tHeaderData));
    result = api_.read_header(handle_, record.get());
    header.name = from_ansi(record->FileName, sizeof record->FileName);
    header.packed = record->PackSize;
    header.size = record->UnpSize;
    header.time = record->FileTime;
    header.attributes = record->FileAttr;
  }
  // The end of the archive is a success holding an empty optional, so callers test for an error
  // first and for a header second. Whatever was copied into `header` is dropped here.
  if (result == E_END_ARCHIVE) return std::optional<WcxHeader>();
  if (result != 0) return Error::msg(with_code("헤더 읽기 오류", result));
  return std::optional<WcxHeader>(std::move(header));
}

Status WcxArchive::skip() {
  // Reading a header doesn't move past its entry; this call does, which is why unwanted entries
  // need it too.
  int32_t result = api_.wide() ? api_.process_w(handle_, PK_SKIP, nullptr, nullptr)
                               : api_.process(handle_, PK_SKIP, nullptr, nullptr);
  if (result != 0) return Error::msg(with_code("아카이브 탐색 오류", result));
  return {};
}

int32_t WcxArchive::extract_to(const std::string& dest) {
  // The folder argument is null because `dest` is already the complete path. The temporary buffer
  // lives until the call returns.
  if (api_.wide()) return api_.process_w(handle_, PK_EXTRACT, nullptr, wide_z(dest).data());
  return api_.process(handle_, PK_EXTRACT, nullptr, ansi_z(dest).data());
}

Result<std::vector<zipfs::ArchiveEntry>> wcx_list(const std::string& plugin_path, const std::string& archive_path) {
  std::lock_guard lock(wcx_lock());
  auto api = wcx_load_api(plugin_path);
  if (!api) return api.error();
  auto archive = WcxArchive::open(api.value(), archive_path, PK_OM_LIST);
  if (!archive) return archive.error();
  std::vector<zipfs::ArchiveEntry> entries;
  for (;;) {
    auto header = archive.value()->next();
    if (!header) return header.error();
    if (!header.value()) break;
    const WcxHeader& h = *header.value();
    // An entry without a usable path is left out of the list but still skipped below, to keep the
    // walk going.
    if (std::string path = h.path(); !path.empty()) {
      entries.push_back({path, h.size, h.packed, dos_datetime_to_ms(h.time), h.is_folder()});
    }
    if (auto skipped = archive.value()->skip(); !skipped) return skipped.error();
  }
  return entries;
}

namespace {

// The selected files of the archive, for the progress total; a failure ends
// the count without an error.
uint64_t count_selected(const WcxApi& api, const std::string& archive_path, const zipfs::Selection& selection) {
  // Uses a handle of its own that closes on return, before wcx_extract opens the archive again.
  // The caller already holds the WCX lock.
  auto archive = WcxArchive::open(api, archive_path, PK_OM_LIST);
  if (!archive) return 0;
  uint64_t total = 0;
  for (;;) {
    auto header = archive.value()->next();
    if (!header || !header.value()) break;
    if (!header.value()->is_folder() && selection.selects(header.value()->path())) ++total;
    if (!archive.value()->skip()) break;
  }
  return total;
}

}  // namespace

Result<uint64_t> wcx_extract(const WcxExtractRequest& request, const JobHooks& hooks) {
  std::lock_guard lock(wcx_lock());
  auto api = wcx_load_api(request.plugin_path);
  if (!api) return api.error();
  zipfs::Selection selection(request.targets);
  // Counting needs a separate pass because the archive can only be read forward. Without a count
  // the total is 0.
  uint64_t total = request.counted ? count_selected(api.value(), request.archive_path, selection) : 0;
  auto archive = WcxArchive::open(api.value(), request.archive_path, PK_OM_EXTRACT);
  if (!archive) return archive.error();
  WcxArchive& arc = *archive.value();
  uint64_t count = 0;
  for (;;) {
    auto header = arc.next();
    if (!header) return header.error();
    if (!header.value()) break;
    const WcxHeader& h = *header.value();
    std::string path = h.path();
    // The drive letter is looked for in the full path, before the prefix is stripped. An entry
    // that isn't selected or has one gets no names and so no output.
    auto names = selection.selects(path) && !drive_prefixed(path)
                     ? safe_names(zipfs::strip_selection_prefix(path, request.strip_prefix))
                     : std::nullopt;
    std::optional<std::string> output;
    if (names) output = prepare_output(request.dest_dir, *names, h.is_folder());
    // Folders are already made by prepare_output, so the plug-in only skips them. Passed-over
    // entries take the same route and don't count as errors.
    if (!output || h.is_folder()) {
      if (auto skipped = arc.skip(); !skipped) return skipped.error();
      continue;
    }
    // Checked only when a file is about to be written. Files already extracted stay on disk, as
    // they do when an extraction below fails.
    if (hooks.cancelled()) return Error::coded(kCancelledCode, "작업이 취소되었습니다");
    if (int32_t result = arc.extract_to(*output); result != 0) {
      std::string rel = zipfs::strip_selection_prefix(path, request.strip_prefix);
      return Error::msg("'" + rel + "' 추출 실패 (코드 " + std::to_string(result) + ")");
    }
    ++count;
    // Reported after the file is complete, with its last name, the running count and the total.
    hooks.progress(names->back(), count, total);
  }
  return count;
}

}  // namespace bm::plugins
