#pragma once
// What conversions share: the names of a source (its folder, name and stem),
// free output names beside it, reserved so that two conversions into one
// folder never write one file, the result record of a batch and the message
// taken from ffmpeg's error output.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/folder_chain.h"  // parent_folder
#include "base/job_hooks.h"
#include "base/json.h"
#include "base/result.h"

namespace bm {

inline constexpr const char* kNoParentFolder = "상위 폴더를 찾을 수 없습니다";
inline constexpr const char* kUnreadableName = "파일 이름을 읽을 수 없습니다";
inline constexpr const char* kConversionCancelled = "변환이 취소되었습니다";

// A path's last component after the usual normalisation (repeated and
// trailing separators and "." components do not count); empty for an empty
// path, the root, or a last component "..".
std::string last_component(std::string_view path);
// A name up to its last dot, unless that dot is its first character.
std::string name_stem(std::string_view name);

// The first of "{stem}.{ext}", "{stem} (1).{ext}", … in `folder` whose
// metadata cannot be read (links followed). Tests names only.
std::string unique_output_path(const std::string& folder, std::string_view stem, std::string_view extension);

// The same names, but the chosen one is created empty and exclusively (a
// name that exists in any form, a dangling link included, is passed over),
// so it is ours until the conversion puts its result there or removes it.
// Fails with the system's text when the folder does not take new files.
Result<std::string> reserve_output_path(const std::string& folder, std::string_view stem,
                                        std::string_view extension);

// The last line of ffmpeg's error output that is not blank, trimmed;
// "알 수 없는 오류" when there is none.
std::string ffmpeg_error_text(std::string_view error_output);

// A path as an argument ffmpeg reads as a local file and never as an option
// or a protocol: "file:" and the absolute path.
std::string ffmpeg_file_arg(const std::string& path);

struct ConvError {
  std::string name;
  std::string error;
};

struct ConvResult {
  uint64_t ok = 0;
  std::vector<std::string> outputs;  // as the page reads paths
  std::vector<ConvError> errors;
};

Json conv_result_json(const ConvResult& result);

// The files one source became (as the page reads paths), or its message.
using ConvertSource = std::function<Result<std::vector<std::string>>(const std::string& source,
                                                                     const std::string& name, uint64_t index,
                                                                     uint64_t total)>;

// Every source in turn, announced by name before it is converted; a failing
// source is recorded and the rest go on; a cancel ends the batch (code
// CANCELLED) before the next source, or after the one in hand.
Result<ConvResult> convert_each(const std::vector<std::string>& sources, const JobHooks& hooks,
                                const ConvertSource& convert);

}  // namespace bm
