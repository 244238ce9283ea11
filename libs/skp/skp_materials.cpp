/*
 * Builds the material map by joining two sources. Ids and names come from the TLV tree, while
 * colour, texture entry and scale come from the material.xml entries of the ZIP, which are
 * gathered into a map first. The two are matched by the name attribute inside the XML, byte for
 * byte, not by the folder name. Attributes are found by plain text search and parsed strictly. A
 * missing or malformed value leaves its field empty or at a default, and no error reaches the
 * caller.
 */
#include "skp/skp_materials.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "zipcd.h"

namespace skp {

namespace {

// What one material.xml yields. `texture_entry` is the full name of a ZIP entry, not the image
// bytes.
struct Description {
  std::optional<Colour> colour;
  std::optional<std::string> texture_entry;
  std::optional<std::pair<double, double>> texture_scale;
};

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The size test must come first, since std::equal with three iterators would read past a shorter
// `b`. The casts are needed because std::tolower is undefined for negative char values.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Transparency is turned into opacity: trans 0.25 gives 0.75 * 255 = 191.25, so 191. Once useTrans
// is "1" and trans is present, colorAlpha is no longer consulted; an unparsable trans gives 255.
uint8_t alpha_of(std::string_view xml) {
  auto trans = xml_attr(xml, "trans");
  if (xml_attr(xml, "useTrans") == std::optional<std::string>("1") && trans) {
    auto value = parse_float(*trans);
    if (!value) return 255;
    // Without this test std::max(0.0, NaN) would return 0, and the result would be 255 instead of
    // 0.
    if (std::isnan(*value)) return 0;
    const double rounded = std::round((1 - std::min(1.0, std::max(0.0, *value))) * 255);
    return uint8_t(std::clamp(rounded, 0.0, 255.0));
  }
  auto alpha = xml_attr(xml, "colorAlpha");
  auto parsed = alpha ? parse_u8(*alpha) : std::nullopt;
  return parsed.value_or(255);
}

// The search starts at the texture tag, so an xScale earlier in the text is not picked up. Both
// scales must parse, or neither is used.
std::optional<std::pair<double, double>> scale_of(std::string_view xml) {
  const size_t texture = xml.find("<mat:texture");
  if (texture == std::string_view::npos) return std::nullopt;
  const std::string_view rest = xml.substr(texture);
  auto x = xml_attr(rest, "xScale"), y = xml_attr(rest, "yScale");
  auto sx = x ? parse_float(*x) : std::nullopt, sy = y ? parse_float(*y) : std::nullopt;
  if (!sx || !sy) return std::nullopt;
  return std::make_pair(*sx, *sy);
}

// For every folder (a name's prefix up to a '/'), its first entry in listing
// order that is neither a description nor its thumbnail: the texture image.
// One pass over the names, however many folders there are.
std::unordered_map<std::string_view, std::string_view> first_images(const std::vector<std::string>& names) {
  // Keys and values are views into `names`, so that vector must outlive the map and stay
  // unchanged.
  std::unordered_map<std::string_view, std::string_view> first;
  for (const auto& name : names) {
    if (ends_with(name, "material.xml") || ends_with(name, "thumbnail.jpg")) continue;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      // try_emplace keeps the first image of a folder. "materials/Oak/img/a.png" is offered to
      // "materials/", "materials/Oak/" and "materials/Oak/img/", each key ending in its slash.
      first.try_emplace(std::string_view(name).substr(0, slash + 1), name);
    }
  }
  return first;
}

// Entries that can't be read, or that have no name attribute, are passed over one by one. If the
// listing itself fails, the map is empty and materials keep only id and name.
std::unordered_map<std::string, Description> read_descriptions(const SkpContainer& container) {
  std::unordered_map<std::string, Description> found;
  auto names = entry_names(container);
  if (!names) return found;
  const auto images = first_images(*names);
  for (const auto& entry : *names) {
    if (entry.rfind("materials/", 0) != 0 || !ends_with(entry, "/material.xml")) continue;
    auto bytes = read_entry(container, entry);
    if (!bytes) continue;
    const std::string xml = zipcd::sanitize_utf8(*bytes);
    auto name = xml_attr(xml, "name");
    if (!name) continue;
    Description description;
    description.colour = description_colour(xml);
    // 12 is the length of "material.xml". Cutting it leaves the folder with its slash, the form of
    // the keys in `images`.
    if (auto image = images.find(std::string_view(entry).substr(0, entry.size() - 12)); image != images.end()) {
      description.texture_entry = std::string(image->second);
    }
    description.texture_scale = scale_of(xml);
    // When two descriptions carry the same name, the later one in the listing replaces the
    // earlier.
    found.insert_or_assign(std::move(*name), std::move(description));
  }
  return found;
}

}  // namespace

// All three channels must be present and parse, or there is no colour at all; a bad alpha only
// falls back to a default.
std::optional<Colour> description_colour(std::string_view xml) {
  auto red = xml_attr(xml, "colorRed"), green = xml_attr(xml, "colorGreen"), blue = xml_attr(xml, "colorBlue");
  if (!red || !green || !blue) return std::nullopt;
  const uint8_t alpha = alpha_of(xml);
  auto r = parse_u8(*red), g = parse_u8(*green), b = parse_u8(*blue);
  if (!r || !g || !b) return std::nullopt;
  return Colour{*r, *g, *b, alpha};
}

// The needle includes the equals sign and the opening double quote, so single quotes or spaces
// around the sign don't match. A value with no closing quote counts as absent, while an empty one
// is returned as an empty string.
std::optional<std::string> xml_attr(std::string_view text, std::string_view name) {
  const std::string needle = std::string(name) + "=\"";
  const size_t at = text.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t start = at + needle.size();
  const size_t end = text.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(start, end - start));
}

std::optional<uint8_t> parse_u8(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + unsigned(c - '0');
    // Testing after each digit keeps `value` at 2559 or less, so a long run of digits can't
    // overflow. Leading zeros are accepted: "007" is 7.
    if (value > 255) return std::nullopt;
  }
  return uint8_t(value);
}

std::optional<double> parse_float(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  // The sign is taken off by hand because std::from_chars doesn't accept a leading '+'.
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (equal_ignoring_case(body, "inf") || equal_ignoring_case(body, "infinity")) {
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  if (equal_ignoring_case(body, "nan")) return std::nan("");
  // A second sign is refused here; otherwise "+-1" would pass, since std::from_chars accepts a
  // minus.
  if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error != std::errc() && error != std::errc::result_out_of_range) return std::nullopt;
  // The whole text must be used up, so "0.5x" is refused and not read as 0.5.
  if (end != body.data() + body.size()) return std::nullopt;
  return negative ? -value : value;
}

std::unordered_map<uint64_t, SkpMaterial> read_materials(const SkpContainer& container, const TlvValues& v,
                                                         const TlvNode* root) {
  std::unordered_map<uint64_t, SkpMaterial> materials;
  const TlvNode* list = v.t.path(root, {503, 12500, 12501});
  // Without a material list the ZIP entries are not read at all.
  if (!list) return materials;
  const auto descriptions = read_descriptions(container);
  for (const auto& node : v.t.children(*list)) {
    if (node.tag != 13000) continue;
    const TlvNode* head = v.t.child(&node, 1500);
    // The id is looked for inside child 1500 when there is one, else directly under the node. A
    // material without an id is dropped, as the map is keyed by it.
    auto id = v.number(v.t.child(head ? head : &node, 1502));
    if (!id) continue;
    SkpMaterial material;
    material.id = *id;
    material.name = v.text(v.t.child(&node, 13004)).value_or("");
    // A material with no matching description is still listed, with its colour and texture fields
    // empty.
    if (auto d = descriptions.find(material.name); d != descriptions.end()) {
      material.color = d->second.colour;
      material.texture_name = d->second.texture_entry;
      material.texture_scale = d->second.texture_scale;
    }
    // A repeated id replaces the earlier material.
    materials.insert_or_assign(*id, std::move(material));
  }
  return materials;
}

}  // namespace skp
