#pragma once
// One source of an image conversion: a picture the decoders read, an AVIF
// that ffmpeg reads, a document whose reader in the table of formats gives its
// whole picture, or a PureRef board, written beside itself in the target
// format under a name nothing else holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/job_hooks.h"
#include "base/result.h"
#include "convert/convert_image.h"
#include "convert/convert_outputs.h"
#include "formats/format_table.h"

namespace bm {

inline constexpr const char* kNotAbsolute = "절대 경로가 아닙니다";
inline constexpr const char* kBoardWithoutImages = "보드에서 꺼낼 이미지가 없습니다";

struct ImageJobOptions {
  EncodeOptions target;
  bool delete_original = false;
  Resize resize;
};

// Where a source stands in its job, for progress within it ("{name} · 3/12"
// while a board's pictures are written).
struct SourceStep {
  std::string name;  // as the page shows it
  uint64_t index = 0;
  uint64_t total = 1;
};

// The files written for `source` (as the page reads paths), or this
// source's message. The source goes to the Trash only after everything it
// yields was written. `hooks` lets a cancel stop ffmpeg and a board's
// export between two of its pictures.
Result<std::vector<std::string>> convert_file(const std::string& source, const ImageJobOptions& options,
                                              const JobHooks& hooks, const SourceStep& step = {});

// Every source in turn; a failing one is recorded and the rest go on; a
// cancel ends the job (code CANCELLED) between two sources.
Result<ConvResult> convert_images_job(const std::vector<std::string>& sources, const ImageJobOptions& options,
                                      const JobHooks& hooks);

// The routes of the document kinds (convert_file has checked the names): a
// document whose format gives its whole picture, and a board.
Result<std::vector<std::string>> convert_document(const formats::Format& format, const std::string& source,
                                                  const std::string& folder, std::string_view stem,
                                                  const ImageJobOptions& options, const JobHooks& hooks);
Result<std::vector<std::string>> export_board(const std::string& source, const std::string& folder,
                                              std::string_view stem, const ImageJobOptions& options,
                                              const JobHooks& hooks, const SourceStep& step);

// A board picture's name from the path it was taken from: the stem with
// characters no file name should hold made "_", trimmed of blanks and dots.
std::string board_image_name(std::string_view source_path);

}  // namespace bm
