#pragma once
// Checks on the JSON text of a command's arguments that the parsed value can
// no longer show: an object that names a key twice keeps only one of the two
// values once parsed, so the text itself is read for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

// The keys from the outermost object down to the first key given twice in
// one object (that key last), or nullopt when every object names each key
// once. Malformed text has no duplicate here; the parser reports it.
std::optional<std::vector<std::string>> duplicate_key_path(std::string_view json_text);

// The argument error of a command whose arguments name a key twice:
// "invalid args `{arg}` for command `{command}`: duplicate field `{key}`".
// `args_text` is the arguments object's text; `depth` the number of outer
// keys before the argument's own (1 when the arguments sit in a message).
std::optional<std::string> duplicate_field_error(std::string_view args_text, std::string_view command,
                                                 size_t depth = 0);

}  // namespace bm
