#pragma once
// Text encodings of the Encoding Standard that the text commands, the
// shortcut reader, search and the output of git and svn need: UTF-8,
// UTF-16LE/BE and EUC-KR decoders that put U+FFFD in place of malformed
// input, and the UTF-16 and EUC-KR encoders. Decoded text is always
// well-formed UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace bm {

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, EucKr };

// The encoding a label selects: lower-cased whole (Unicode lower-casing, no
// trimming), "utf-16le", "utf-16be" and "euc-kr" select those, anything
// else UTF-8.
TextEncoding encoding_for_label(std::string_view label);

struct Decoded {
  std::string text;
  bool had_errors = false;  // some input became U+FFFD
};

Decoded decode_text(TextEncoding encoding, std::string_view bytes);

// The encoding the byte-order mark at the start of `bytes` names, if any.
std::optional<TextEncoding> bom_encoding(std::string_view bytes);

// A byte-order mark at the start overrides `requested` and is skipped.
Decoded decode_with_bom(TextEncoding requested, std::string_view bytes);

// UTF-8 text to bytes. EUC-KR writes a character it cannot represent as
// "&#<decimal>;"; UTF-16 writes a byte-order mark only where the text
// begins with U+FEFF.
std::string encode_text(TextEncoding encoding, std::string_view utf8);

// The characters of the text that `encoding` cannot represent, each once, in
// order of first appearance.
std::u32string unencodable_chars(TextEncoding encoding, std::string_view utf8);

// The code points of UTF-8 text; each malformed sequence reads as U+FFFD.
std::u32string code_points(std::string_view utf8);

std::string utf8_of(std::u32string_view code_points);

}  // namespace bm
