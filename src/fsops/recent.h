#pragma once
// Recent files as Windows records them: one shortcut per item in the Recent
// folder below APPDATA. This platform keeps no such folder; where APPDATA is
// not set the command says so.
#include <string>
#include <vector>

#include "base/module_setup.h"
#include "fsops/fsops_entry.h"
#include "base/result.h"

namespace bm::fsops {

inline constexpr size_t kRecentLimit = 300;

// Every readable shortcut in `recent_dir`, merged by target, newest first.
Result<std::vector<FileEntry>> recent_files_in(const std::string& recent_dir);
// The Recent folder below APPDATA.
Result<std::vector<FileEntry>> recent_files();

}  // namespace bm::fsops

namespace bm {
void register_recent_commands(ModuleSetup& table);
}  // namespace bm
