#pragma once
// The Windows svn client TortoiseSVN, looked for only in the Windows install
// folders; on this platform it is normally absent.
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace bm::vcs {

std::optional<std::filesystem::path> find_tortoiseproc();

// Starts TortoiseSVN with "/command:{word}" and "/path:{root}" and returns
// at once.
Status open_tortoise(const std::string& path, const std::string& command);

}  // namespace bm::vcs
