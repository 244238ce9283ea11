#pragma once
// Copies one file into place: the data goes to a temporary file beside the
// target (cloned, copied in the kernel, holes kept, or read and written), gets
// the source's mode, extended attributes and times, and is renamed over the
// target only when complete. A failure or a cancel removes the temporary file,
// so the target is either untouched or the whole new copy.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace bm::fsops {

enum class Placement {
  Fresh,    // nothing may be at the target: never replaces what appears there
  Replace,  // the entry at the target (file or link, never a folder) is replaced
};

// The code of a copy abandoned because `stop` said so; other failures carry
// the system's error text and no code.
inline constexpr const char* kCopyCancelled = "CANCELLED";

struct ByteCopyControl {
  uint64_t chunk_bytes = 8u << 20;
  std::function<bool()> stop;  // true: abandon the copy
};

Status copy_file_atomically(const std::string& src, const std::string& dst, Placement placement,
                                const ByteCopyControl& control);

// Renames `from` to `to`; with Placement::Fresh an entry at `to` is never
// replaced (EEXIST). Answers 0 or the error number.
int rename_into_place(const std::string& from, const std::string& to, Placement placement);

}  // namespace bm::fsops
