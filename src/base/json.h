#pragma once
// One JSON type for the whole back end: ordered, so records keep the key
// order in which they are built.
#include <nlohmann/json.hpp>

namespace bm {
using Json = nlohmann::ordered_json;
}  // namespace bm
