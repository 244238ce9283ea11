#pragma once
// Materials of the current format: ids and names in model.dat, colour,
// transparency and texture in each folder materials/<name>/ of the ZIP,
// whose material.xml is scanned as text for a few attributes.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "skp/skp_container.h"
#include "skp/skp_model.h"
#include "skp/skp_tlv_values.h"

namespace skp {

// The value of the first `name="…"` anywhere in `text`; entities are kept.
std::optional<std::string> xml_attr(std::string_view text, std::string_view name);

// The colour of a material.xml: red, green, blue and an alpha from the
// transparency when it is switched on, else colorAlpha, else 255.
std::optional<Colour> description_colour(std::string_view xml);

// An optional '+' and decimal digits worth at most 255.
std::optional<uint8_t> parse_u8(std::string_view text);
// Decimal notation or inf, infinity, nan in any case; no spaces.
std::optional<double> parse_float(std::string_view text);

std::unordered_map<uint64_t, SkpMaterial> read_materials(const SkpContainer& container, const TlvValues& values,
                                                         const TlvNode* root);

}  // namespace skp
