#pragma once
// Text between files and the pages: the start of a file decoded for previews
// and viewers, and whole files written in the user's encoding.
#include <cstdint>
#include <string>

#include "base/result.h"
#include "base/json.h"

namespace bm::fsops {

inline constexpr uint64_t kPreviewReadCap = 4ull << 20;
inline constexpr uint64_t kEncodedReadCap = 8ull << 20;
inline constexpr size_t kBinaryWindow = 8000;

struct TextPreview {
  std::string text;
  bool truncated = false;
  bool binary = false;
  bool lossy = false;  // some bytes did not decode and became U+FFFD
  std::string bom;     // "utf-8", "utf-16le", "utf-16be" or "" (none)
  std::string eol;     // "lf", "crlf", "cr" (the first line break's kind) or ""
};

bm::Json text_preview_json(const TextPreview& preview);
// The preview's fields and the file's form, for readers that may write it back.
bm::Json text_read_json(const TextPreview& read);

// UTF-8, byte-order mark kept as U+FEFF; at most 4 MiB.
Result<TextPreview> read_text_preview(const std::string& path, uint64_t max_bytes);
// The label's encoding unless a byte-order mark says otherwise; at most 8 MiB.
Result<TextPreview> read_text_enc(const std::string& path, uint64_t max_bytes,
                                  const std::string& label);

Status write_text_file(const std::string& path, const std::string& text);
// Refuses (code UNENCODABLE, nothing written) when the encoding cannot hold
// every character, naming those characters.
Status write_text_enc(const std::string& path, const std::string& text, const std::string& label);

}  // namespace bm::fsops
