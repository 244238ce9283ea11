/*
 * Turns spec strings into typed argument lists and checks JSON values against them, building a
 * normalised copy as it goes. take_args looks up the keys of a command's row and hands each value
 * found to read_value, which settles null and lists and passes single values on to the scalar or
 * record readers. Record fields go through read_value again, so records and lists nest. Readers
 * answer an error text or nullopt, and the first error ends the whole read; `out` counts only
 * after nullopt. The one shared state is the process-wide record registry, guarded by a
 * reader-writer lock.
 */
#include "base/arg_reader.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "base/wire_record.h"

namespace bm {
namespace {

using Base = ArgType::Base;

// ---- spec strings ----------------------------------------------------------

// Parts split at `sep` outside brackets and quotes, as the answers' rows are
// (base/wire_record.h).
std::vector<std::string_view> split_top_level(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  for (size_t at = 0; at < text.size();) {
    size_t end = wire_spec::part_end(text, at, sep);
    parts.push_back(text.substr(at, end - at));
    // Steps over the separator. After the last part this lands past the end and stops the loop, so
    // empty text gives no parts and a trailing separator adds no empty one.
    at = end + 1;
  }
  return parts;
}

// The '?' has to come off before the brackets are tested: "[u32]?" is a list that may be null. A
// '?' inside the brackets is not stripped and would become part of a record name.
ArgType parse_type(std::string_view t) {
  ArgType type;
  if (!t.empty() && t.back() == '?') {
    type.nullable = true;
    t.remove_suffix(1);
  }
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
    type.list = true;
    t = t.substr(1, t.size() - 2);
  }
  static const std::map<std::string_view, Base> kBases = {
      {"string", Base::String}, {"bool", Base::Bool}, {"u8", Base::U8},   {"u16", Base::U16},
      {"u32", Base::U32},       {"u64", Base::U64},   {"i32", Base::I32}, {"i64", Base::I64},
      {"f64", Base::F64}};
  auto it = kBases.find(t);
  if (it != kBases.end()) {
    type.base = it->second;
  } else {
    // A name outside the table is taken as a record without looking it up, so a spec may mention
    // records that are declared later. A name that stays undeclared shows up in read_record, when
    // a value is read.
    type.base = Base::Record;
    type.record = t;
  }
  return type;
}

// ---- texts -----------------------------------------------------------------

std::string describe_found(const bm::Json& v) {
  switch (v.type()) {
    case bm::Json::value_t::null: return "null";
    case bm::Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case bm::Json::value_t::number_unsigned:
    case bm::Json::value_t::number_integer: return "integer `" + v.dump() + "`";
    case bm::Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case bm::Json::value_t::string: return "string " + v.dump();
    case bm::Json::value_t::array: return "sequence";
    case bm::Json::value_t::object: return "map";
    default: return "unexpected value";
  }
}

std::string base_name(const ArgType& t) {
  switch (t.base) {
    case Base::String: return "a string";
    case Base::Bool: return "a boolean";
    case Base::U8: return "u8";
    case Base::U16: return "u16";
    case Base::U32: return "u32";
    case Base::U64: return "u64";
    case Base::I32: return "i32";
    case Base::I64: return "i64";
    case Base::F64: return "f64";
    case Base::Record: return "struct " + std::string(t.record);
  }
  return "a value";
}

std::string invalid_type(const bm::Json& v, const std::string& wanted) {
  return "invalid type: " + describe_found(v) + ", expected " + wanted;
}

// ---- scalars ---------------------------------------------------------------

std::optional<std::string> read_integer(const bm::Json& v, const ArgType& t, bm::Json& out) {
  // Signed and unsigned JSON integers both pass here; a floating point number is refused even when
  // it is whole, such as 5.0.
  if (!v.is_number_integer()) return invalid_type(v, base_name(t));
  struct Range {
    int64_t min;
    uint64_t max;
  };
  static const std::map<Base, Range> kRanges = {
      {Base::U8, {0, UINT8_MAX}},
      {Base::U16, {0, UINT16_MAX}},
      {Base::U32, {0, UINT32_MAX}},
      {Base::U64, {0, UINT64_MAX}},
      {Base::I32, {INT32_MIN, INT32_MAX}},
      {Base::I64, {INT64_MIN, INT64_MAX}}};
  // at() throws for a base that has no range, so callers pass integer types only: read_scalar's
  // default branch and the u32 of read_resize.
  const Range& r = kRanges.at(t.base);
  bool fits;
  // Unsigned values are compared as uint64_t because those above INT64_MAX have no int64_t form.
  // For u8, 300 <= 255 is false and the answer is "invalid value: integer `300`, expected u8".
  if (v.is_number_unsigned()) {
    fits = v.get<uint64_t>() <= r.max;
  } else {
    int64_t n = v.get<int64_t>();
    // A negative n must skip the cast, which would turn -5 into a huge number. For i32, -5 is
    // above the minimum and fits at once; for u8 it already fails against the minimum 0.
    fits = n >= r.min && (n < 0 || static_cast<uint64_t>(n) <= r.max);
  }
  if (!fits) return "invalid value: integer `" + v.dump() + "`, expected " + base_name(t);
  out = v;
  return std::nullopt;
}

std::optional<std::string> read_scalar(const bm::Json& v, const ArgType& t, bm::Json& out) {
  switch (t.base) {
    case Base::String:
      if (!v.is_string()) return invalid_type(v, base_name(t));
      out = v;
      return std::nullopt;
    case Base::Bool:
      if (!v.is_boolean()) return invalid_type(v, base_name(t));
      out = v;
      return std::nullopt;
    case Base::F64:
      if (!v.is_number()) return invalid_type(v, base_name(t));
      // Integers are accepted too and stored as a double, so the body sees one number type; beyond
      // 2^53 they may be rounded.
      out = v.get<double>();
      return std::nullopt;
    default:
      return read_integer(v, t, out);
  }
}

// ---- records ---------------------------------------------------------------

struct RecordSpec {
  std::string_view name;
  std::vector<ArgSpec> fields;
};

// Records shared by several modules, known before any module declares its own.
constexpr RecordDecl kSharedRecords[] = {
#define BM_RECORD(name, fields) {#name, fields},
#include "base/records.inc"
#undef BM_RECORD
};

// Every declared record. Entries are never removed or replaced, so a spec
// found under the lock stays valid after it.
class RecordRegistry {
 public:
  // The shared records go in first, so a module that declares one of their names again leaves the
  // shared form in force.
  RecordRegistry() { declare(kSharedRecords); }

  void declare(std::span<const RecordDecl> records) {
    std::unique_lock lock(mutex_);
    for (const auto& record : records) {
      if (specs_.count(record.name) != 0) continue;
      // Parsing inside the exclusive lock cannot deadlock, since parse_arg_specs never asks the
      // registry.
      specs_.emplace(record.name, RecordSpec{record.name, parse_arg_specs(record.fields)});
    }
  }

  const RecordSpec* find(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto it = specs_.find(name);
    // The pointer outlives the lock because std::map does not move its nodes when others are
    // inserted.
    return it == specs_.end() ? nullptr : &it->second;
  }

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string_view, RecordSpec> specs_;
};

RecordRegistry& record_registry() {
  static RecordRegistry registry;
  return registry;
}

// A null pointer means the field is absent, which differs from a JSON null. Absent fields take the
// default first, then null if nullable. A null that was sent never takes the default: it goes to
// read_value and fails unless the type is nullable. The default is copied without a check, so the
// spec must give it in normalised form.
std::optional<std::string> read_field(const bm::Json* v, const ArgSpec& f, bm::Json& out) {
  if (v == nullptr) {
    if (f.default_value) {
      out = *f.default_value;
      return std::nullopt;
    }
    if (f.type.nullable) {
      out = nullptr;
      return std::nullopt;
    }
    return "missing field `" + std::string(f.key) + "`";
  }
  return read_value(*v, f.type, out);
}

std::optional<std::string> read_record_object(const bm::Json& v, const RecordSpec& spec, bm::Json& out) {
  out = bm::Json::object();
  // Only declared fields are looked up, so extra keys in the value are ignored and do not reach
  // `out`.
  for (const auto& f : spec.fields) {
    auto it = v.find(f.key);
    bm::Json field;
    if (auto err = read_field(it == v.end() ? nullptr : &*it, f, field)) return err;
    out[std::string(f.key)] = std::move(field);
  }
  return std::nullopt;
}

// The array form: values in declared order; only fields with a default may
// be left off at the end.
std::optional<std::string> read_record_array(const bm::Json& v, const RecordSpec& spec, bm::Json& out) {
  // Ends as the position after the last field without a default. With "a:u8,b:u8=1,c:u8,d:u8=4" it
  // is 3: three values are enough, two are not, although b has a default. A nullable field without
  // a default counts as required here.
  size_t required = 0;
  for (size_t i = 0; i < spec.fields.size(); ++i) {
    if (!spec.fields[i].default_value) required = i + 1;
  }
  if (v.size() > spec.fields.size()) {
    return "invalid length " + std::to_string(v.size()) + ", expected fewer elements in array";
  }
  if (v.size() < required) {
    return "invalid length " + std::to_string(v.size()) + ", expected struct " + std::string(spec.name) +
           " with " + std::to_string(spec.fields.size()) + " elements";
  }
  out = bm::Json::object();
  for (size_t i = 0; i < spec.fields.size(); ++i) {
    bm::Json field;
    if (auto err = read_field(i < v.size() ? &v[i] : nullptr, spec.fields[i], field)) return err;
    out[std::string(spec.fields[i].key)] = std::move(field);
  }
  return std::nullopt;
}

// Resize: {"mode", "value"} or [mode, value]; "none" carries no value.
std::optional<std::string> read_resize(const bm::Json& v, bm::Json& out) {
  const bm::Json* mode = nullptr;
  const bm::Json* value = nullptr;
  if (v.is_object()) {
    auto m = v.find("mode");
    auto val = v.find("value");
    if (m == v.end()) return std::string("missing field `mode`");
    mode = &*m;
    if (val != v.end()) value = &*val;
  } else if (v.is_array()) {
    // Both elements are needed even for the mode without a value: ["none", null].
    if (v.size() != 2) {
      return "invalid length " + std::to_string(v.size()) + ", expected an array of 2 elements";
    }
    mode = &v[0];
    value = &v[1];
  } else {
    return invalid_type(v, "struct Resize");
  }
  if (!mode->is_string()) return invalid_type(*mode, "a string");
  const std::string m = mode->get<std::string>();
  if (m != "none" && m != "percent" && m != "max") {
    return "unknown variant `" + m + "`, expected one of `none`, `percent`, `max`";
  }
  // A missing value and an explicit null count as the same from here on.
  bool has_value = value != nullptr && !value->is_null();
  out = bm::Json::object();
  out["mode"] = m;
  if (m == "none") {
    if (has_value) return invalid_type(*value, "null for mode `none`");
    out["value"] = nullptr;
    return std::nullopt;
  }
  if (!has_value) return std::string("missing field `value`");
  bm::Json n;
  ArgType u32;
  u32.base = Base::U32;
  // The value must be a u32 for both `percent` and `max`; no tighter limit is applied to a
  // percentage here.
  if (auto err = read_integer(*value, u32, n)) return err;
  out["value"] = n;
  return std::nullopt;
}

std::optional<std::string> read_record(const bm::Json& v, const ArgType& t, bm::Json& out) {
  // Tested before the registry because the mode decides whether a value is allowed, which a field
  // list cannot express.
  if (t.record == "Resize") return read_resize(v, out);
  const RecordSpec* spec = record_registry().find(t.record);
  if (spec == nullptr) return "unknown record type " + std::string(t.record);
  if (v.is_object()) return read_record_object(v, *spec, out);
  if (v.is_array()) return read_record_array(v, *spec, out);
  return invalid_type(v, base_name(t));
}

// Ignores the list and nullable flags; read_value has dealt with them before calling.
std::optional<std::string> read_single(const bm::Json& v, const ArgType& t, bm::Json& out) {
  if (t.base == Base::Record) return read_record(v, t, out);
  return read_scalar(v, t, out);
}

}  // namespace

// Has to run before a value of these records is read, or read_record answers "unknown record
// type".
void declare_records(std::span<const RecordDecl> records) { record_registry().declare(records); }

// Splits at the first ':' and then the first '=', so a JSON default may hold both characters.
// "n:u8=1" gives key "n", default 1 and type "u8". Each part needs its colon: without one, key and
// type text would both start as the whole part.
std::vector<ArgSpec> parse_arg_specs(std::string_view specs) {
  std::vector<ArgSpec> out;
  for (auto part : split_top_level(specs, ',')) {
    ArgSpec spec;
    auto colon = part.find(':');
    spec.key = part.substr(0, colon);
    auto type = part.substr(colon + 1);
    auto eq = type.find('=');
    if (eq != std::string_view::npos) {
      spec.default_value = bm::Json::parse(type.substr(eq + 1));
      type = type.substr(0, eq);
    }
    spec.type = parse_type(type);
    out.push_back(std::move(spec));
  }
  return out;
}

std::optional<std::string> read_value(const bm::Json& value, const ArgType& type, bm::Json& out) {
  // Comes before the list test so that a nullable list can itself be null.
  if (type.nullable && value.is_null()) {
    out = nullptr;
    return std::nullopt;
  }
  if (!type.list) return read_single(value, type, out);
  if (!value.is_array()) return invalid_type(value, "a sequence");
  out = bm::Json::array();
  ArgType element = type;
  element.list = false;
  // The '?' belongs to the list, not its elements: for "[u32]?", [1, null] fails with "invalid
  // type: null, expected u32".
  element.nullable = false;
  for (const auto& item : value) {
    bm::Json read;
    if (auto err = read_single(item, element, read)) return err;
    out.push_back(std::move(read));
  }
  return std::nullopt;
}

Result<Args> take_args(std::string_view command, const std::vector<ArgSpec>& specs,
                      const bm::Json& payload) {
  static const bm::Json kNoKeys = bm::Json::object();
  // A payload that is not an object counts as one without keys, so a command whose arguments are
  // all nullable still succeeds.
  const bm::Json& object = payload.is_object() ? payload : kNoKeys;
  bm::Json taken = bm::Json::object();
  for (const auto& spec : specs) {
    auto it = object.find(spec.key);
    std::optional<std::string> err;
    bm::Json value;
    if (it == object.end()) {
      // Only '?' excuses a missing key at this level; default_value is consulted for record fields
      // alone.
      if (spec.type.nullable) {
        value = nullptr;
      } else {
        err = "command " + std::string(command) + " missing required key " + std::string(spec.key);
      }
    } else {
      err = read_value(*it, spec.type, value);
    }
    if (err) {
      return Error::msg("invalid args `" + std::string(spec.key) + "` for command `" +
                        std::string(command) + "`: " + *err);
    }
    taken[std::string(spec.key)] = std::move(value);
  }
  return Args(std::move(taken));
}

}  // namespace bm
