#pragma once
// The commands that change a working copy. Each finds the working copy of
// `path`, refuses with a short Korean sentence when the step is not safe,
// runs git or svn in the root, and answers a short Korean summary.
#include <string>
#include <vector>

#include "base/result.h"
#include "vcs/vcsops_overview.h"

namespace bm::vcs {

// New branch, restore, undo.
Result<std::string> branch_at(const std::string& path, const std::string& rev, const std::string& name);
Result<std::string> restore_to(const std::string& path, const std::string& rev);
Result<std::string> undo_commit(const std::string& path);

// Discard: every chosen file's current content goes to the Trash first.
Result<std::string> discard_changes(const std::string& path, const std::vector<VcsChange>& files);

// Abort the git operation in progress; settle one conflicted file by side.
Result<std::string> abort_operation(const std::string& path);
Result<std::string> resolve_conflict(const std::string& path, const std::string& file, const std::string& side);

Result<std::string> pull(const std::string& path);
Result<std::string> push(const std::string& path);

Result<std::string> commit(const std::string& path, const std::vector<std::string>& files,
                           const std::string& message);

// An svn revision text: lowercase 'r's, then a signed decimal number.
std::optional<int64_t> parse_svn_revision(std::string_view text);

}  // namespace bm::vcs
