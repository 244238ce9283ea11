/*
 * Wraps the exported functions of a WFX plug-in in calls that take UTF-8 strings and return plain
 * results. The wrappers test for the wide export first, fall back to the ANSI one and convert the
 * names to match. Where neither exists, file operations answer FS_FILE_NOTSUPPORTED and yes-or-no
 * operations answer false. Listing runs a find loop that turns native records into RemoteEntry
 * values between two status calls. The result codes are turned into messages and errors at the
 * end.
 */
#include "plugins/wfx_calls.h"

#include <cstring>
#include <memory>

#include "plugins/plugin_strings.h"

namespace bm::plugins {
namespace {

constexpr size_t kMaxListing = 50000;
// Names the plug-in may write a new name into are at least this long.
constexpr size_t kNameBuffer = 1024;

// Shared by both character widths: Record and Decode vary together, and the handle from first must
// go back to next and find_close of the same plug-in.
template <class Record, class FirstFn, class NextFn, class Decode>
void find_all(const WfxPlugin& p, FirstFn first, NextFn next, auto&& path_arg, Decode decode,
              std::vector<RemoteEntry>& out) {
  auto record = std::make_unique<Record>();
  // Fields the plug-in does not fill then read as zero.
  std::memset(record.get(), 0, sizeof(Record));
  HANDLE handle = first(path_arg.data(), record.get());
  // Both values mean that no search was opened, so there is nothing to close.
  if (handle == nullptr || handle == BM_INVALID_HANDLE) return;
  for (;;) {
    const Record& r = *record;
    std::string name = decode(r.cFileName, BM_MAX_PATH);
    if (!name.empty() && name != "." && name != "..") {
      RemoteEntry entry;
      entry.name = std::move(name);
      entry.is_dir = (r.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.hidden = (r.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
      entry.readonly = (r.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
      // Joins the two 32-bit halves; the cast comes first because shifting a 32-bit value by 32 is
      // undefined. High 1 and low 0 give 4294967296.
      entry.size = (static_cast<uint64_t>(r.nFileSizeHigh) << 32) | r.nFileSizeLow;
      entry.modified = filetime_to_ms((static_cast<uint64_t>(r.ftLastWriteTime.dwHighDateTime) << 32) |
                                      r.ftLastWriteTime.dwLowDateTime);
      out.push_back(std::move(entry));
    }
    // The limit is tested first, so a full listing asks for no further record but still reaches
    // find_close. Skipped names do not count towards it.
    if (out.size() >= kMaxListing || !next(handle, record.get())) break;
  }
  p.find_close(handle);
}

}  // namespace

int64_t filetime_to_ms(uint64_t filetime) {
  // Zero stands for no date and stays 0 instead of becoming a time in 1601. As an example,
  // 116444736010000000 gives 1000, one second after the epoch.
  if (filetime == 0) return 0;
  // 100-ns ticks since 1601; the difference to 1970 fits a signed 64-bit value.
  return (static_cast<int64_t>(filetime) - 116444736000000000LL) / 10000;
}

std::vector<RemoteEntry> wfx_list_remote(const WfxPlugin& p, const std::string& path) {
  std::vector<RemoteEntry> entries;
  wfx_status(p, path, FS_STATUS_START, FS_STATUS_OP_LIST);
  // Both wide functions are needed, since a search begun with one record layout cannot continue
  // with the other. Without the pair, the ANSI functions are called unchecked and must exist.
  if (p.find_first_w != nullptr && p.find_next_w != nullptr) {
    find_all<WIN32_FIND_DATAW>(p, p.find_first_w, p.find_next_w, wide_z(path),
                               [](const WCHAR* name, size_t n) { return from_wide(name, n); }, entries);
  } else {
    find_all<WIN32_FIND_DATAA>(p, p.find_first, p.find_next, ansi_z(path),
                               [](const char* name, size_t n) { return from_ansi(name, n); }, entries);
  }
  wfx_status(p, path, FS_STATUS_END, FS_STATUS_OP_LIST);
  return entries;
}

void wfx_status(const WfxPlugin& p, const std::string& path, int start_end, int operation) {
  if (p.status_info_w != nullptr) {
    p.status_info_w(wide_z(path).data(), start_end, operation);
  } else if (p.status_info != nullptr) {
    p.status_info(ansi_z(path).data(), start_end, operation);
  }
}

std::string wfx_join(const std::string& dir, const std::string& name) {
  // A root of "\" and "a" give "\a", and "\dir" gives "\dir\a". An empty folder also gives "\a".
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

int32_t wfx_get_file(const WfxPlugin& p, const std::string& remote, const std::string& local) {
  // Passed zeroed, so the plug-in learns no size or time from it.
  RemoteInfoStruct info{};
  if (p.get_file_w != nullptr) {
    // Padded to kNameBuffer because the plug-in may write a name back; such a change is not passed
    // on to the caller.
    auto r = wide_z(remote, kNameBuffer);
    auto l = wide_z(local, kNameBuffer);
    return p.get_file_w(r.data(), l.data(), FS_COPYFLAGS_OVERWRITE, &info);
  }
  if (p.get_file != nullptr) {
    auto r = ansi_z(remote, kNameBuffer);
    auto l = ansi_z(local, kNameBuffer);
    return p.get_file(r.data(), l.data(), FS_COPYFLAGS_OVERWRITE, &info);
  }
  return FS_FILE_NOTSUPPORTED;
}

int32_t wfx_put_file(const WfxPlugin& p, const std::string& local, const std::string& remote) {
  if (p.put_file_w != nullptr) {
    // The local name comes first here, the reverse of wfx_get_file.
    auto l = wide_z(local, kNameBuffer);
    auto r = wide_z(remote, kNameBuffer);
    return p.put_file_w(l.data(), r.data(), FS_COPYFLAGS_OVERWRITE);
  }
  if (p.put_file != nullptr) {
    auto l = ansi_z(local, kNameBuffer);
    auto r = ansi_z(remote, kNameBuffer);
    return p.put_file(l.data(), r.data(), FS_COPYFLAGS_OVERWRITE);
  }
  return FS_FILE_NOTSUPPORTED;
}

int32_t wfx_renmov_file(const WfxPlugin& p, const std::string& from, const std::string& to, bool move,
                        bool overwrite) {
  RemoteInfoStruct info{};
  // The converted names are temporaries that live until the call returns, so a plug-in must not
  // keep the pointers.
  if (p.renmov_w != nullptr) return p.renmov_w(wide_z(from).data(), wide_z(to).data(), move, overwrite, &info);
  if (p.renmov != nullptr) return p.renmov(ansi_z(from).data(), ansi_z(to).data(), move, overwrite, &info);
  return FS_FILE_NOTSUPPORTED;
}

bool wfx_make_dir(const WfxPlugin& p, const std::string& path) {
  if (p.mkdir_w != nullptr) return p.mkdir_w(wide_z(path).data()) != 0;
  if (p.mkdir != nullptr) return p.mkdir(ansi_z(path).data()) != 0;
  return false;
}

bool wfx_delete_file(const WfxPlugin& p, const std::string& path) {
  if (p.delete_file_w != nullptr) return p.delete_file_w(wide_z(path).data()) != 0;
  if (p.delete_file != nullptr) return p.delete_file(ansi_z(path).data()) != 0;
  return false;
}

bool wfx_remove_dir(const WfxPlugin& p, const std::string& path) {
  if (p.remove_dir_w != nullptr) return p.remove_dir_w(wide_z(path).data()) != 0;
  if (p.remove_dir != nullptr) return p.remove_dir(ansi_z(path).data()) != 0;
  return false;
}

WfxExecResult wfx_execute_file(const WfxPlugin& p, const std::string& remote, const std::string& verb) {
  // Starts as FS_EXEC_YOURSELF, which is also the answer when the plug-in exports no execute
  // function.
  WfxExecResult result;
  if (p.execute_w != nullptr) {
    auto name = wide_z(remote, kNameBuffer);
    // The null is the parent window: the plug-in gets none for its dialogs.
    result.code = p.execute_w(nullptr, name.data(), wide_z(verb).data());
    // For a symlink the plug-in has overwritten the name buffer with the target, so the buffer
    // must be a named variable that outlives the call.
    if (result.code == FS_EXEC_SYMLINK) result.target = from_wide(name.data(), name.size());
  } else if (p.execute != nullptr) {
    auto name = ansi_z(remote, kNameBuffer);
    result.code = p.execute(nullptr, name.data(), ansi_z(verb).data());
    if (result.code == FS_EXEC_SYMLINK) result.target = from_ansi(name.data(), name.size());
  }
  return result;
}

bool wfx_disconnect_root(const WfxPlugin& p, const std::string& root) {
  if (p.disconnect_w != nullptr) return p.disconnect_w(wide_z(root).data()) != 0;
  if (p.disconnect != nullptr) return p.disconnect(ansi_z(root).data()) != 0;
  return false;
}

std::string wfx_result_message(int32_t code) {
  switch (code) {
    case FS_FILE_EXISTS:
    case FS_FILE_EXISTSRESUMEALLOWED:
      return "대상 파일이 이미 있습니다";
    case FS_FILE_NOTFOUND:
      return "파일을 찾을 수 없습니다";
    case FS_FILE_READERROR:
      return "원격 파일 읽기 오류";
    case FS_FILE_WRITEERROR:
      return "쓰기 오류 (공간/권한을 확인하세요)";
    case FS_FILE_USERABORT:
      return "취소되었습니다";
    case FS_FILE_NOTSUPPORTED:
      return "플러그인이 지원하지 않는 작업입니다";
    default:
      // Keeps the number of an unknown code visible in the message.
      return "작업 실패 (코드 " + std::to_string(code) + ")";
  }
}

Error wfx_result_error(int32_t code) {
  // The separate code lets callers tell the user's abort from a real failure without comparing
  // message texts.
  if (code == FS_FILE_USERABORT) return Error::coded(kCancelledCode, wfx_result_message(code));
  return Error::msg(wfx_result_message(code));
}

}  // namespace bm::plugins
