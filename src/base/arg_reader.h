#pragma once
// Reads a command's arguments out of the payload a page sent, strictly and in
// the order of the command's row, into checked and normalised Args.
//
// Spec strings, as in command_table.inc: "key:type,key:type?,key:type=json".
// type: string, bool, u8, u16, u32, u64, i32, i64, f64, a record name, or
// [type] for a list. '?' lets the value be missing or null (read as null);
// "=json" (records only) gives the value a missing key takes.
//
// Error texts after "invalid args `{key}` for command `{name}`: ":
//   command {name} missing required key {key}
//   invalid type: {found}, expected {wanted}
//   invalid value: integer `{n}`, expected {u8|u16|u32|u64|i32|i64}
//   missing field `{field}`
//   invalid length {n}, expected {what}
//   unknown variant `{v}`, expected one of `none`, `percent`, `max`
// {found}: null, boolean `true`, integer `5`, floating point `1.5`,
// string "text", sequence, map. {wanted}: a string, a boolean, u8 … i64, f64,
// a sequence, struct {Record}.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/command.h"
#include "base/json.h"
#include "base/result.h"

namespace bm {

struct ArgType {
  enum class Base { String, Bool, U8, U16, U32, U64, I32, I64, F64, Record };
  Base base = Base::String;
  bool list = false;
  bool nullable = false;     // '?'
  std::string_view record;   // Base::Record
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
  std::optional<bm::Json> default_value;  // "=json": the key may be left out
};

// A record type by name and its fields in declared order, in the syntax of
// the command rows. Each module declares the records its commands read in
// its own records.inc (`BM_RECORD(Name, "field:type,...")`); records that
// several modules read are base's (base/records.inc). The page's types are
// generated from the same files.
struct RecordDecl {
  std::string_view name;
  std::string_view fields;
};

// Makes `records` known to the reader. A name already known keeps its first
// declaration. The views must stay valid for the life of the process.
void declare_records(std::span<const RecordDecl> records);

// Parses a spec string; the views point into `specs`, which must outlive them.
std::vector<ArgSpec> parse_arg_specs(std::string_view specs);

// Checks one value against its type. Answers the reader's error text, or
// nullopt and the normalised value in `out` (records as objects with every
// field, in declared order).
std::optional<std::string> read_value(const bm::Json& value, const ArgType& type, bm::Json& out);

// Takes every argument of `specs` from `payload` in order and stops at the
// first error, worded as the dispatcher answers it.
Result<Args> take_args(std::string_view command, const std::vector<ArgSpec>& specs,
                      const bm::Json& payload);

}  // namespace bm
