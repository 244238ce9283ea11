// delete_items: permanent removal and the freedesktop Trash through GIO.
#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"
#include "fsops/fsops_write.h"
#include "fsops/fsops_write_util.h"

namespace bm::fsops {

namespace {

Error delete_failed(const std::string& path, int err) {
  return Error::msg("삭제 실패 " + path_text(path) + ": " + os_text(err));
}

Error trash_failed(const std::string& description) {
  return Error::msg("휴지통으로 이동 실패: " + path_text(description));
}

std::string current_dir() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only ERANGE means the buffer was too small; it then doubles, 4096 to 8192 and on. Any other
    // failure gives ".", which leaves the resolving to canonical_path.
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// The absolute form the Trash needs: the parent folder resolved, the final
// name kept as written, so a link goes to the Trash and not its target.
Result<std::string> absolute_for_trash(const std::string& path) {
  if (path.empty()) return trash_failed(os_text(ENOENT));
  if (has_nul(path)) return trash_failed(os_text(EINVAL));
  std::string absolute = path.front() == '/' ? path : join_path(current_dir(), path);
  auto name = final_name(absolute);
  auto parent = parent_folder(absolute);
  if (!name || !parent) return trash_failed(path_text(path) + ": " + os_text(EINVAL));
  // With /home/me as current folder and docs a link to /data, "docs/a.txt" becomes "/data/a.txt".
  // An empty parent stands for the current folder.
  auto parent_real = canonical_path(parent->empty() ? "." : *parent);
  if (!parent_real) return trash_failed(path_text(path) + ": " + os_text(errno));
  std::string resolved = join_path(*parent_real, *name);
  // Looks at the entry without following it, so a link leading nowhere can still go to the Trash.
  if (!stat_nofollow(resolved)) return trash_failed(path_text(path) + ": " + os_text(errno));
  return resolved;
}

Status trash_one(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  gboolean ok = g_file_trash(file, nullptr, &error);
  // The file object is released before the outcome is looked at, so both ways out are covered.
  g_object_unref(file);
  if (ok) return {};
  // The message belongs to the GError, so it is copied before the error is freed.
  std::string description = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return trash_failed(description);
}

}  // namespace

// Works through the paths one at a time and stops at the first failure; earlier paths are already
// gone by then. The count answered is that of the paths given.
Result<uint64_t> delete_permanently(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    if (has_nul(path)) return delete_failed(path, EINVAL);
    if (auto err = remove_tree(path)) return delete_failed(path, *err);
  }
  return static_cast<uint64_t>(paths.size());
}

Result<uint64_t> move_to_trash(const std::vector<std::string>& paths) {
  // Every path is checked before the first one moves.
  std::vector<std::string> absolute;
  absolute.reserve(paths.size());
  for (const auto& path : paths) {
    auto resolved = absolute_for_trash(path);
    // One path that cannot be resolved ends the call while everything is still in its place.
    if (!resolved.ok()) return resolved.error();
    absolute.push_back(std::move(resolved.value()));
  }
  for (const auto& path : absolute) {
    // A failure here comes after the checks, so paths earlier in the list may already be in the
    // Trash.
    if (auto failure = trash_one(path); !failure) return failure.error();
  }
  return static_cast<uint64_t>(paths.size());
}

}  // namespace bm::fsops
