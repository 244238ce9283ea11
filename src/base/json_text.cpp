/*
 * Escapes text for JSON by copying runs of plain characters whole and breaking them only at a
 * quote, a backslash or a control character.
 */
#include "base/json_text.h"

namespace bm {

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  append_json_chars(out, text);
  out.push_back('"');
}

void append_json_chars(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  size_t plain_from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up pass unchanged, which keeps multi-byte UTF-8 whole; as signed chars they
    // would be negative and fail this test.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plain_from, i - plain_from));
    plain_from = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: {
        char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        out.append(esc, 6);
      }
    }
  }
  out.append(text.substr(plain_from));
}

}  // namespace bm
