#pragma once
// The parts of a Windows shell link (.lnk, MS-SHLLINK) that give its target:
// the header, the LinkInfo path, and the string data.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bm::fsops {

namespace link_flag {
inline constexpr uint32_t has_id_list = 0x01;
inline constexpr uint32_t has_link_info = 0x02;
inline constexpr uint32_t has_name = 0x04;
inline constexpr uint32_t has_relative_path = 0x08;
inline constexpr uint32_t has_working_dir = 0x10;
inline constexpr uint32_t has_arguments = 0x20;
inline constexpr uint32_t is_unicode = 0x80;
}  // namespace link_flag

inline constexpr uint32_t kLinkDirectoryAttribute = 0x10;

struct ShellLink {
  uint32_t flags = 0;
  uint32_t file_attributes = 0;
  uint32_t file_size = 0;
  std::optional<std::string> link_info_path;  // when LinkInfo yields one
  bool strings_readable = true;               // the string data did not run past the end
  std::optional<std::string> relative_path;
  std::optional<std::string> working_dir;
  std::optional<std::string> arguments;
};

// nullopt when the bytes are no shell link (too short, wrong header size).
std::optional<ShellLink> parse_shell_link(std::string_view bytes);

// `relative` (parts cut at '\' and '/') applied to `base` (cut at
// `separator`): "" and "." skipped, ".." drops a part but never the first.
std::string resolve_link_relative_path(std::string_view base, std::string_view relative, char separator);

// The target as the recent-files list takes it: the LinkInfo path when it is
// longer than one byte, else the relative path resolved against `base`.
std::optional<std::string> shell_link_target(const ShellLink& link, std::string_view base, char separator);

}  // namespace bm::fsops
