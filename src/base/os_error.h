#pragma once
// Texts of system errors as users see them: the system's description
// followed by " (os error N)".
#include <cstring>
#include <string>
#include <string_view>

namespace bm {

inline std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

// A path holding a NUL byte is refused before any system call.
inline bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

}  // namespace bm
