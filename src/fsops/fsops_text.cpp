/*
 * Reads the start of a file as text for display and writes whole texts back in a chosen encoding.
 * Both readers fetch a capped window of bytes, decode it and note whether it was cut short or
 * looks binary; the encoded reader also records the byte-order mark and line ending, so that a
 * later save can keep the file's form. The writers check the path, and where needed the
 * characters, before handing the complete bytes to write_atomically.
 */
#include "fsops/fsops_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "base/os_error.h"
#include "base/text_encoding.h"
#include "fsops/fsops_entry.h"
#include "fsops/fsops_file_window.h"
#include "fsops/fsops_replies.h"
#include "base/write_atomically.h"

namespace bm::fsops {
namespace {

bool has_nul_byte_early(std::string_view bytes) {
  // Only the first 8000 bytes count, so a NUL further on does not mark the file as binary.
  return bytes.substr(0, kBinaryWindow).find('\0') != std::string_view::npos;
}

bool truncated_read(const FileWindow& window) { return window.bytes.size() < window.total; }

std::string bom_label(std::string_view bytes) {
  auto marked = bom_encoding(bytes);
  if (!marked) return "";
  switch (*marked) {
    case TextEncoding::Utf16Le: return "utf-16le";
    case TextEncoding::Utf16Be: return "utf-16be";
    default: return "utf-8";
  }
}

// The first line break of the text names the file's line endings; "" when
// there is none (the writer then uses its own default).
std::string line_ending_of(std::string_view text) {
  size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return "";
  if (text[at] == '\n') return "lf";
  // A carriage return followed by a line feed is one break: "a\r\nb" gives "crlf", while "a\rb"
  // gives "cr".
  return at + 1 < text.size() && text[at + 1] == '\n' ? "crlf" : "cr";
}

std::string char_label(char32_t c) {
  char code[16];
  // Pads to at least four hex digits, so é is shown as "é (U+00E9)"; the longest code point,
  // U+10FFFF, still fits the buffer.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return utf8_of(std::u32string(1, c)) + " (" + code + ")";
}

// Names the characters the encoding cannot hold; the save stops before writing.
Error unencodable_error(const std::string& label, std::u32string_view chars) {
  constexpr size_t kNamed = 10;
  std::string list;
  for (size_t i = 0; i < chars.size() && i < kNamed; ++i) {
    if (i) list += ", ";
    list += char_label(chars[i]);
  }
  // With 13 characters, ten are named and the remaining 3 are given as a number, which keeps the
  // message short.
  if (chars.size() > kNamed) list += " 외 " + std::to_string(chars.size() - kNamed) + "자";
  std::string name = label;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Error::coded("UNENCODABLE", name + "(으)로 저장할 수 없는 문자가 있어 저장하지 않았습니다: " + list);
}

}  // namespace

bm::Json text_preview_json(const TextPreview& p) {
  std::optional<bool> no_flag;
  std::optional<std::string> no_text;
  // The last three fields are passed as empty optionals because a plain preview does not report
  // them; text_read_json fills them in.
  return write_record<wire::TextPreview>(p.text, p.truncated, p.binary, no_flag, no_text, no_text).json;
}

bm::Json text_read_json(const TextPreview& r) {
  return write_record<wire::TextPreview>(r.text, r.truncated, r.binary, std::optional(r.lossy), std::optional(r.bom),
                                         std::optional(r.eol))
      .json;
}


Result<TextPreview> read_text_preview(const std::string& path, uint64_t max_bytes) {
  // The caller's limit can lower the cap but never raise it.
  auto window = read_file_window(path, 0, std::min(max_bytes, kPreviewReadCap));
  if (!window.ok()) return window.error();
  const std::string& bytes = window.value().bytes;
  Decoded decoded = decode_text(TextEncoding::Utf8, bytes);
  return TextPreview{std::move(decoded.text), truncated_read(window.value()),
                     has_nul_byte_early(bytes), decoded.had_errors};
}

Result<TextPreview> read_text_enc(const std::string& path, uint64_t max_bytes,
                                  const std::string& label) {
  auto window = read_file_window(path, 0, std::min(max_bytes, kEncodedReadCap));
  if (!window.ok()) return window.error();
  const std::string& bytes = window.value().bytes;
  TextEncoding requested = encoding_for_label(label);
  // A byte-order mark picks the encoding; UTF-16 text is full of NUL bytes.
  TextEncoding used = bom_encoding(bytes).value_or(requested);
  bool utf16 = used == TextEncoding::Utf16Le || used == TextEncoding::Utf16Be;
  bool binary = !utf16 && has_nul_byte_early(bytes);
  Decoded decoded = decode_with_bom(requested, bytes);
  // Must be taken before the return, where the decoded text is moved out.
  std::string eol = line_ending_of(decoded.text);
  return TextPreview{std::move(decoded.text), truncated_read(window.value()), binary,
                     decoded.had_errors, bom_label(bytes), std::move(eol)};
}

Status write_text_file(const std::string& path, const std::string& text) {
  if (has_nul(path)) return Error::msg(nul_path_error_text());
  return write_atomically(path, text);
}

Status write_text_enc(const std::string& path, const std::string& text, const std::string& label) {
  if (has_nul(path)) return Error::msg(nul_path_error_text());
  TextEncoding encoding = encoding_for_label(label);
  // The whole text is checked first, so a refused save leaves the existing file as it was.
  std::u32string missing = unencodable_chars(encoding, text);
  if (!missing.empty()) return unencodable_error(label, missing);
  return write_atomically(path, encode_text(encoding, text));
}

}  // namespace bm::fsops
