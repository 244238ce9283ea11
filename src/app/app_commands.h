#pragma once
// Helpers of the commands the application shell answers itself.
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace bm {

// Starts `program` with `args` in the folder `dir`, standard streams
// inherited, every other descriptor closed, not waited for. Answers the
// system error text.
Status spawn_detached(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& dir);

}  // namespace bm
