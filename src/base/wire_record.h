#pragma once
// Records the back end answers with, each described once. A module lists the
// records it answers in its `replies.inc`, one row each:
//
//   BM_REPLY(UndoRecord, "src:string,dst:string,undoable:bool")
//
// The page's type of the record is generated from the row
// (web/scripts/commandTypes.mjs), and the JSON is written from it here:
// `write_record<wire::UndoRecord>(src, dst, undoable)` takes one value per
// field in the row's order, checks when compiling that there is one for each
// field and that each fits its field's type, and writes the keys itself, in
// the row's order. A module makes its rows `wire::<Name>` constants with
//
//   #define BM_WIRE_ROWS "fsops/replies.inc"
//   #include "base/wire_rows.h"
//
// Fields: "key:type" is always there; "key:type?" is there and may be null
// (std::optional, null when empty); "key?:type" is left out when absent
// (std::optional, left out when empty). Types: string, bool, u8, u16, u32, u64,
// i32, i64, f64, json (any value), a record's name (its written form),
// [type] for a list, 'a'|'b' for one of these texts, type|type for either.
// An argument record (BM_RECORD) used in an answer is written the same way;
// its "=default" part is ignored here.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json.h"

namespace bm {

// One row: the record's name and its fields.
struct WireDecl {
  std::string_view name;
  std::string_view fields;
};

namespace wire_spec {

struct Field {
  std::string_view key;
  std::string_view type;
  bool nullable = false;   // "key:type?"
  bool omissible = false;  // "key?:type"
};

// The end of the part of `text` that starts at `from` and ends at the first
// `sep` outside brackets and quotes.
constexpr size_t part_end(std::string_view text, size_t from, char sep) {
  int depth = 0;
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == sep && depth == 0) {
      return i;
    }
  }
  return text.size();
}

constexpr size_t field_count(std::string_view fields) {
  size_t count = 0;
  for (size_t at = 0; at < fields.size(); at = part_end(fields, at, ',') + 1) ++count;
  return count;
}

constexpr Field parse_field(std::string_view part) {
  Field f;
  size_t colon = part.find(':');
  f.key = part.substr(0, colon);
  f.type = colon == std::string_view::npos ? std::string_view() : part.substr(colon + 1);
  if (f.key.ends_with('?')) {
    f.omissible = true;
    f.key.remove_suffix(1);
  }
  size_t eq = part_end(f.type, 0, '=');  // an argument record's default
  f.type = f.type.substr(0, eq);
  if (f.type.ends_with('?')) {
    f.nullable = true;
    f.type.remove_suffix(1);
  }
  return f;
}

template <size_t N>
constexpr std::array<Field, N> parse_fields(std::string_view fields) {
  std::array<Field, N> out{};
  size_t i = 0;
  for (size_t at = 0; at < fields.size();) {
    size_t end = part_end(fields, at, ',');
    if (i < N) out[i++] = parse_field(fields.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace wire_spec

// The fields of a row, parsed once when compiling.
template <const WireDecl& D>
inline constexpr auto wire_fields = wire_spec::parse_fields<wire_spec::field_count(D.fields)>(D.fields);

// A record written from its row: the JSON object and, in its type, which
// record it is, so that a field of that record's type takes only it.
template <const WireDecl& D>
struct Wire {
  static constexpr const WireDecl& decl = D;
  bm::Json json;
};

namespace wire_spec {

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_list : std::false_type {};
template <class T, class A> struct is_list<std::vector<T, A>> : std::true_type {};
template <class T> struct is_wire : std::false_type {};
template <const WireDecl& D> struct is_wire<Wire<D>> : std::true_type {};

template <class V>
constexpr bool is_text = std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view> ||
                         std::is_same_v<V, const char*> ||
                         (std::is_array_v<V> && std::is_same_v<std::remove_extent_t<V>, char>);

constexpr bool is_integer_type(std::string_view t) {
  return t == "u8" || t == "u16" || t == "u32" || t == "u64" || t == "i32" || t == "i64";
}

// Whether a value of type V may stand for a value of `type` (no '?').
template <class V>
constexpr bool fits(std::string_view type) {
  size_t bar = part_end(type, 0, '|');
  if (bar < type.size()) return fits<V>(type.substr(0, bar)) || fits<V>(type.substr(bar + 1));
  if (type == "json") return std::is_same_v<V, bm::Json>;
  if (type == "string" || type.starts_with('\'')) return is_text<V>;
  if (type == "bool") return std::is_same_v<V, bool>;
  if (is_integer_type(type)) return std::is_integral_v<V> && !std::is_same_v<V, bool>;
  if (type == "f64") return std::is_arithmetic_v<V> && !std::is_same_v<V, bool>;
  if (type.starts_with('[') && type.ends_with(']')) {
    if constexpr (is_list<V>::value) return fits<typename V::value_type>(type.substr(1, type.size() - 2));
    return false;
  }
  if constexpr (is_wire<V>::value) return V::decl.name == type;
  return false;
}

template <class V>
constexpr bool fits_field(const Field& f) {
  if constexpr (std::is_same_v<V, std::nullptr_t>) return f.nullable;
  if constexpr (is_optional<V>::value) {
    return (f.nullable || f.omissible) && fits<std::decay_t<typename V::value_type>>(f.type);
  }
  return fits<V>(f.type);
}

template <class V>
bm::Json value_json(const V& value) {
  if constexpr (is_optional<V>::value) {
    return value ? value_json(*value) : bm::Json(nullptr);
  } else if constexpr (is_wire<V>::value) {
    return value.json;
  } else if constexpr (is_list<V>::value) {
    bm::Json list = bm::Json::array();
    for (const auto& item : value) list.push_back(value_json(item));
    return list;
  } else {
    return bm::Json(value);
  }
}

template <const WireDecl& D, size_t I, class V>
void put_field(bm::Json& out, const V& value) {
  constexpr Field f = wire_fields<D>[I];
  static_assert(fits_field<V>(f), "a value does not fit its field's type in the record's row");
  if constexpr (is_optional<V>::value) {
    if (f.omissible && !value) return;
  }
  out[std::string(f.key)] = value_json(value);
}

template <const WireDecl& D, class... V, size_t... I>
void put_fields(bm::Json& out, std::index_sequence<I...>, const V&... values) {
  (put_field<D, I>(out, values), ...);
}

}  // namespace wire_spec

// The record `D` from one value per field, in the row's order.
template <const WireDecl& D, class... V>
Wire<D> write_record(const V&... values) {
  static_assert(sizeof...(V) == wire_fields<D>.size(), "one value per field of the record's row");
  Wire<D> out{bm::Json::object()};
  wire_spec::put_fields<D>(out.json, std::index_sequence_for<V...>{}, values...);
  return out;
}

}  // namespace bm
