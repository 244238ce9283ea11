/*
 * Picks typed values out of parsed JSON without letting an exception reach the caller. json_member
 * answers a pointer into the caller's value, and the typed readers accept nullptr, so a lookup can
 * be passed straight to a reader.
 */
#include "http/json_body.h"

#include <cmath>
#include <limits>

namespace bm {

std::string json_decoding_error(const std::string& detail) {
  return "응답을 JSON으로 읽지 못했습니다: " + detail;
}

Result<Json> parse_json_body(const std::string& body) {
  try {
    return Json::parse(body);
  } catch (const Json::exception& e) {
    return Error::msg(json_decoding_error(e.what()));
  }
}

// The pointer is valid only while `value` lives and is not changed.
const Json* json_member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

std::optional<int64_t> json_i64(const Json* value) {
  if (value == nullptr) return std::nullopt;
  // Has to come before the is_number_integer test, which is true for unsigned values too:
  // 9223372036854775808, one above the int64 maximum, would otherwise turn negative.
  if (value->is_number_unsigned()) {
    auto n = value->get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(n);
  }
  if (value->is_number_integer()) return value->get<int64_t>();
  return std::nullopt;
}

std::optional<double> json_number(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::string> json_string(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

Json json_double(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Json json_optional_double(std::optional<double> value) {
  return value ? json_double(*value) : Json(nullptr);
}

}  // namespace bm
