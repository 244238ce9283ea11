#pragma once
// Extraction of a selection none of whose top items exists at the
// destination: written whole into a hidden folder there, then renamed into
// place (zipfs_extract_fresh.cpp).
#include <string>

#include "base/job_hooks.h"
#include "base/result.h"
#include "zipfs/zipfs_vfs.h"

namespace bm::zipfs {

// The code of an answer that says the way is not open (an item exists at
// the destination, a hidden folder cannot be made there, a tree too deep);
// nothing is left behind and the caller extracts by the transfer engine.
inline constexpr const char* kFreshNotPossible = "FRESH_NOT_POSSIBLE";

// Writes the whole tree of `zip` into `dest_dir`; `hooks.progress` hears
// (relative path, files done, files in all) after each file. Answers the
// files written, or a failure worded as the engine's extraction words it.
Result<uint64_t> extract_into_fresh(ZipFileSystem& zip, const std::string& dest_dir, const JobHooks& hooks);

}  // namespace bm::zipfs
