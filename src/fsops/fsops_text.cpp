#include "fsops/fsops_text.h"

#include <algorithm>
#include <string_view>

#include "base/text_encoding.h"
#include "fsops/fsops_file_window.h"
#include "base/write_atomically.h"

namespace bm::fsops {
namespace {

bool has_nul_byte_early(std::string_view bytes) {
  return bytes.substr(0, kBinaryWindow).find('\0') != std::string_view::npos;
}

bool truncated_read(const FileWindow& window) { return window.bytes.size() < window.total; }

}  // namespace

bm::Json text_preview_json(const TextPreview& preview) {
  bm::Json out = bm::Json::object();
  out["text"] = preview.text;
  out["truncated"] = preview.truncated;
  out["binary"] = preview.binary;
  return out;
}

Result<TextPreview> read_text_preview(const std::string& path, uint64_t max_bytes) {
  auto window = read_file_window(path, 0, std::min(max_bytes, kPreviewReadCap));
  if (!window.ok()) return window.error();
  const std::string& bytes = window.value().bytes;
  return TextPreview{decode_text(TextEncoding::Utf8, bytes).text, truncated_read(window.value()),
                     has_nul_byte_early(bytes)};
}

Result<TextPreview> read_text_enc(const std::string& path, uint64_t max_bytes,
                                  const std::string& label) {
  auto window = read_file_window(path, 0, std::min(max_bytes, kEncodedReadCap));
  if (!window.ok()) return window.error();
  const std::string& bytes = window.value().bytes;
  TextEncoding requested = encoding_for_label(label);
  // The test looks at the label only, before any byte-order mark.
  bool binary = requested != TextEncoding::Utf16Le && has_nul_byte_early(bytes);
  return TextPreview{decode_with_bom(requested, bytes).text, truncated_read(window.value()), binary};
}

Status write_text_file(const std::string& path, const std::string& text) {
  return write_atomically(path, text);
}

Status write_text_enc(const std::string& path, const std::string& text, const std::string& label) {
  return write_atomically(path, encode_text(encoding_for_label(label), text));
}

}  // namespace bm::fsops
