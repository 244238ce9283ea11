#pragma once
// Local path helpers shared by the local tree engine and the local file
// operations (copy, move, delete, rename and create).
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/folder_chain.h"  // parent_folder
#include "base/result.h"

namespace bm::vfs {

// Text for replies, messages and progress: the path as reversible text
// (encode_path of base/path_codec.h).
std::string path_text(std::string_view path);

// The last component when it is a normal name; none for "", "/", "." or a
// path ending in "..". Trailing separators and "." components are ignored.
std::optional<std::string> final_name(std::string_view path);
// Appends one component with one separator.
std::string join_path(std::string_view dir, std::string_view name);

// Metadata following links; nullopt when it cannot be read.
std::optional<struct stat> stat_follow(const std::string& path);
std::optional<struct stat> stat_nofollow(const std::string& path);
inline bool exists_follow(const std::string& path) { return stat_follow(path).has_value(); }
bool is_dir_follow(const std::string& path);
inline bool same_item(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Links, "." and ".." resolved; nullopt when the path cannot be resolved.
std::optional<std::string> canonical_path(const std::string& path);
// `inner` is `outer` or lies inside it, compared component by component.
bool lies_within(std::string_view inner, std::string_view outer);

// The first free name "stem (n).ext" for n = 2 … max_n beside `path`, or the
// path itself when it is free; nullopt when every candidate is taken.
std::optional<std::string> unique_name(const std::string& path, uint32_t max_n,
                                       const std::function<bool(const std::string&)>& taken);
// unique_name against what exists now (links not followed).
std::optional<std::string> free_name_now(const std::string& path, uint32_t max_n);
// The source's modification time is later than the destination's, or one of
// them cannot be read.
bool is_newer(const std::string& src, const std::string& dst);

// Removes a path without following links: a folder with everything in it,
// anything else as one entry. The error number of the first failure.
std::optional<int> remove_tree(const std::string& path);

// A name no one else uses in the folder of `path`, for a file on its way in
// or an item set aside: ".bm-<tag>-<pid>-<n>".
std::string temp_name_beside(const std::string& path, std::string_view tag);

// The system's error text of `err` ("<description> (os error N)").
std::string os_text(int err);

// Files a tree holds for the progress total: links and unreadable entries
// count 1, folders the sum of their entries.
uint64_t count_files(const std::string& path);

}  // namespace bm::vfs
