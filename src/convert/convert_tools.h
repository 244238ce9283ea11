#pragma once
// Where ffmpeg and ffprobe come from: the program the user pointed to, the
// copy downloaded into the managed folder, or the search path (Debian's
// `ffmpeg` package), in that order; each candidate is tried by running it.
#include <filesystem>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace bm {

inline constexpr const char* kFfmpegMissing =
    "ffmpeg를 찾을 수 없습니다. 설정 › 통합에서 [ffmpeg 받기]로 내려받거나 실행 파일 경로를 지정하세요.";

// The user's ffmpeg, kept for the life of the process.
void set_user_ffmpeg_path(std::string path);
std::string user_ffmpeg_path();

// The first line of `program -version` on standard output, trimmed; nothing
// when it does not start, does not end with success within a few seconds or
// prints nothing.
std::optional<std::string> probe_tool_version(const std::string& program);

// The folder "ffmpeg" of the application data folder.
std::filesystem::path managed_ffmpeg_dir();

// "ffmpeg" or "ffprobe": the first candidate that answers -version; one
// found on the search path is answered by its absolute path.
std::optional<std::string> locate_tool(const std::string& name);

// The ffmpeg to run, or the message telling the user where to get one.
Result<std::string> require_ffmpeg();

// {found, path, version, managed, downloadSizeMb}.
Json read_ffmpeg_status();

// Removes the managed folder; a missing folder is no error.
Status remove_managed_ffmpeg();

}  // namespace bm
