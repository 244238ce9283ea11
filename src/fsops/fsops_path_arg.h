#pragma once
// Paths between the pages and the system: an argument turned into the bytes
// a system call takes, and bytes read from disk turned into reply text.
#include <string>
#include <string_view>

#include "base/path_codec.h"
#include "fsops/fsops_write_util.h"

namespace bm::fsops {

inline std::string system_path(const std::string& argument) { return decode_path(argument); }
inline std::string reply_path(std::string_view bytes) { return path_text(bytes); }

}  // namespace bm::fsops
