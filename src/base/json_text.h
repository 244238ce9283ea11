#pragma once
// JSON written straight into text, for answers too large to build as a tree
// first (100,000 records cost a tenth of building and dumping a tree). The
// escaping is the one `bm::Json::dump` uses, so either way gives the same text.
#include <string>
#include <string_view>

namespace bm {

// `text` (valid UTF-8) as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);
// The same without the quotes: texts written one after the other read as one.
void append_json_chars(std::string& out, std::string_view text);

}  // namespace bm
