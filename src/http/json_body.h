#pragma once
// Reading the JSON answers of web services: members are taken only when they
// have the kind the caller wants; anything else reads as absent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/json.h"

namespace bm {

// The client's text for a body that is not JSON.
std::string json_decoding_error(const std::string& detail);

// The body as JSON, or the client's text for a body that is not JSON.
Result<Json> parse_json_body(const std::string& body);

// The member `key` of an object, or nullptr (also when `value` is no object).
const Json* json_member(const Json& value, std::string_view key);

// An integer in the range of int64 (not one written with a fraction or an
// exponent).
std::optional<int64_t> json_i64(const Json* value);
// Any number, as a double.
std::optional<double> json_number(const Json* value);
std::optional<std::string> json_string(const Json* value);

// A double for the page: not finite reads as null.
Json json_double(double value);
Json json_optional_double(std::optional<double> value);

}  // namespace bm
