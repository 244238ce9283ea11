#pragma once
// One call into a WFX plug-in each, in its wide form when the plug-in has
// it, else in its ANSI form. They run on the wfx thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "plugins/wfx_host.h"
#include "vfs/remote_entry.h"

namespace bm::plugins {

using vfs::RemoteEntry;

// The entries of `path` through the find functions, at most 50,000, ".",
// ".." and empty names left out, bracketed by the listing status calls. A
// folder the plug-in cannot list answers no entries.
std::vector<RemoteEntry> wfx_list_remote(const WfxPlugin& p, const std::string& path);
// Milliseconds since 1970 of a FILETIME; 0 for 0.
int64_t filetime_to_ms(uint64_t filetime);

// FsStatusInfo, when exported.
void wfx_status(const WfxPlugin& p, const std::string& path, int start_end, int operation);

// Joins a remote folder and a name with one '\'.
std::string wfx_join(const std::string& dir, const std::string& name);

// The result codes of the plug-ins' file calls (missing export: 6).
int32_t wfx_get_file(const WfxPlugin& p, const std::string& remote, const std::string& local);
int32_t wfx_put_file(const WfxPlugin& p, const std::string& local, const std::string& remote);
int32_t wfx_renmov_file(const WfxPlugin& p, const std::string& from, const std::string& to, bool move,
                        bool overwrite);
// True when the plug-in did it (missing export: false).
bool wfx_make_dir(const WfxPlugin& p, const std::string& path);
bool wfx_delete_file(const WfxPlugin& p, const std::string& path);
bool wfx_remove_dir(const WfxPlugin& p, const std::string& path);

struct WfxExecResult {
  int32_t code = FS_EXEC_YOURSELF;
  std::string target;  // the link target when code is FS_EXEC_SYMLINK
};
WfxExecResult wfx_execute_file(const WfxPlugin& p, const std::string& remote, const std::string& verb);
// Whether the plug-in disconnected (missing export: false).
bool wfx_disconnect_root(const WfxPlugin& p, const std::string& root);

// The user's message for a WFX file result code.
std::string wfx_result_message(int32_t code);
// The same as an error; the user's own abort carries the cancellation code.
Error wfx_result_error(int32_t code);

}  // namespace bm::plugins
