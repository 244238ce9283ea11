#pragma once
// Where the application keeps its files on this platform (XDG folders).
#include <filesystem>
#include <string>
#include <string_view>

namespace bm {

// The user's home folder: HOME when it is set and valid UTF-8, else "/".
std::string home_dir();
// The user's desktop folder: XDG_DESKTOP_DIR of the XDG user folders
// (${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs), else ~/Desktop; the home
// folder itself when that folder does not exist. Empty without HOME.
std::filesystem::path desktop_dir();
// ${XDG_DATA_HOME:-~/.local/share}/com.brindlemoss.app, "." without a home.
std::filesystem::path app_data_dir();
// ${XDG_CACHE_HOME:-~/.cache}/com.brindlemoss.app, "." without a home.
std::filesystem::path app_cache_dir();
// The private per-user temporary folder: $XDG_RUNTIME_DIR/brindlemoss, else
// ${TMPDIR:-/tmp}/brindlemoss-<uid>. Only names it; see ensure_private_dir.
std::filesystem::path private_temp_dir();
// Creates `dir` with mode 0700 when missing and checks with lstat that it is
// a real folder owned by this user. False when it is not (a link, foreign).
bool ensure_private_dir(const std::filesystem::path& dir);

}  // namespace bm

namespace bm {

// Where the running instance keeps its lock and socket:
// $XDG_RUNTIME_DIR/com.brindlemoss.app, else
// ${TMPDIR:-/tmp}/com.brindlemoss.app-<uid>. Only names it.
std::filesystem::path instance_dir();

// A name for a temporary file beside the one being written:
// ".bm-<tag>-<pid>-<n>", unique within this process. Whoever creates the
// file still creates it exclusively (another process may use the name).
std::string temp_file_name(std::string_view tag);

}  // namespace bm
