// The parse of an older SketchUp file: the version from the header, an
// anchor in the raw bytes (the first material class record, else the first
// layer's), a probe pass that finds the slot number of that anchor, then
// the real pass over materials, layers, definitions and root entities for
// each candidate number until one succeeds.
#include <cstring>

#include "skp/skp_legacy.h"
#include "skp/skp_model_reader.h"

namespace skp::legacy {

namespace {

// Meant to lie above the slot numbers found in the file. Back references to real numbers then fall
// below the base and come back as premodel with the number unchanged, which probe_bases depends
// on.
constexpr uint64_t kProbeBase = 1048576;
constexpr uint32_t kMaxMaterials = 100000;
constexpr uint32_t kMaxLayers = 100000;
constexpr uint64_t kMaxDefinitions = 1000000;
constexpr uint64_t kMaxRootEntities = 5000000;

// Takes the text between the first pair of braces in the 96 bytes after the first string marker
// and its length byte. Anything missing gives "unknown", which does not stop the parse; that is
// left to format_major.
std::string version_text(std::string_view d) {
  size_t m = std::string_view::npos;
  for (size_t at = 4; at + 3 <= d.size(); ++at) {
    if (d.substr(at, 3) == "\xFF\xFE\xFF") {
      m = at;
      break;
    }
  }
  if (m == std::string_view::npos || m + 100 > d.size()) return "unknown";
  const std::string text = decode_utf16_lossy(d.substr(m + 4, 96));
  const size_t open = text.find('{');
  const size_t close = open == std::string::npos ? open : text.find('}', open);
  if (close == std::string::npos) return "unknown";
  return text.substr(open + 1, close - open - 1);
}

// Dropping the zero bytes lets UTF-16 digits be read as plain characters. The digits between the
// first brace and the next dot are the result, so {17.2.1} gives 17. An empty or non-numeric part
// gives no value.
std::optional<uint32_t> format_major(std::string_view d) {
  std::string bytes;
  for (char c : d.substr(0, 96)) {
    if (c != 0) bytes += c;
  }
  const size_t open = bytes.find('{');
  if (open == std::string::npos || open + 1 >= bytes.size()) return std::nullopt;
  const size_t dot = bytes.find('.', open);
  if (dot == std::string::npos) return std::nullopt;
  std::string_view digits = std::string_view(bytes).substr(open + 1, dot - open - 1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + uint64_t(c - '0');
    // Tested after every digit, so the value stays small enough for the next multiplication by ten
    // to fit in 64 bits.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return uint32_t(value);
}

struct Anchor {
  // Where both passes begin: at the first material's class record, or at the layer header that
  // precedes the first layer's.
  uint64_t start = 0;
  uint32_t materials = 0;  // 0 for a layer anchor
};

Got<Anchor> find_anchor(std::string_view d, bool version17) {
  if (auto a = find_class_record(d, "CMaterial")) {
    if (*a < 4) return Failure{"material anchor at start"};
    // The count sits in the four bytes before the first material. The start stays on the class
    // record, since the passes take the count from the anchor and do not read it again.
    const uint32_t count = le32_at(d, *a - 4);
    if (count > kMaxMaterials) return Failure{"implausible material count"};
    return Anchor{*a, count};
  }
  if (auto b = find_class_record(d, "CLayer")) {
    // Goes back over the 4-byte layer count and the layer header, which is 4 bytes, or 5 from
    // version 17. Skipping the header and reading the count then leads back to the class record.
    const uint64_t back = version17 ? 9 : 8;
    // Too close to the start: the first read runs out of data.
    return Anchor{*b >= back ? *b - back : d.size(), 0};
  }
  return Failure{"no CMaterial or CLayer class record found"};
}

Got<Done> skip_layer_header(LegacyReader& r) {
  if (auto s = r.skip(r.version17 ? 5 : 4); !s) return s.error;
  return Done{};
}

// The probe: the anchor read as if it were numbered from 2^20, to learn
// what it is numbered from.
Got<std::vector<uint64_t>> probe_bases(std::string_view d, const Anchor& anchor, uint32_t major) {
  LegacyReader r(d, anchor.start, kProbeBase, major);
  if (anchor.materials >= 2) {
    auto first = r.read_object_ref("CMaterial");
    if (!first) return first.error;
    auto tag = r.peek_u16();
    if (!tag) return tag.error;
    // The class of the first material was the first thing to take a slot, so its slot is the base.
    // The second material must name that class by a short reference: 0x8005 gives base 5. A null,
    // a back reference, the long form or a new class record does not give the number.
    if (*tag < 0x8000 || *tag == 0xFFFF) return Failure{"cannot bootstrap the slot base"};
    return std::vector<uint64_t>{uint64_t(*tag & 0x7FFF)};
  }
  if (anchor.materials == 1) {
    if (auto m = r.read_object_ref("CMaterial"); !m) return m.error;
  }
  // With fewer than two materials no repeated class tag is at hand. The layers are walked instead,
  // up to the reference after them, which names one of these layers by its real number.
  if (auto s = skip_layer_header(r); !s) return s.error;
  auto count = r.read_u32();
  if (!count) return count.error;
  if (*count == 0 || *count > kMaxLayers) return Failure{"implausible layer count in base probe"};
  std::vector<uint64_t> layers;
  for (uint32_t i = 0; i < *count; ++i) {
    auto layer = r.read_object_ref("CLayer");
    if (!layer) return layer.error;
    if (!*layer) return r.context_error("null layer in probe");
    layers.push_back((*layer)->slot);
  }
  auto after = r.read_object_ref();
  if (!after) return after.error;
  if (!*after) return Failure{"base probe: null anchor"};
  // A premodel result is a number below the probe base, passed through unchanged. Any other class
  // gives no real number to work back from.
  if ((*after)->class_name != "premodel") return Failure{"base probe: anchor resolved to " + (*after)->class_name};
  std::vector<uint64_t> candidates;
  const uint64_t target = (*after)->slot;
  for (uint64_t s : layers) {
    // Which layer the reference means is unknown, so each can yield a candidate. Layers at 1048577
    // and 1048580 have offsets 1 and 4; a target of 12 then gives bases 11 and 8. Candidates of
    // zero or less are dropped.
    const uint64_t offset = s - kProbeBase;
    if (target >= offset && target - offset > 0 && target - offset < kProbeBase) candidates.push_back(target - offset);
  }
  if (candidates.empty()) return Failure{"no viable slot base candidate"};
  return candidates;
}

// True for a class record and a short class reference. The long form 0x7FFF does not count, even
// when it refers to a class.
bool is_new_object_tag(uint16_t tag) { return tag == 0xFFFF || (tag & 0x8000) != 0; }

Got<Done> read_layers(LegacyReader& r, std::vector<uint64_t>& out) {
  if (auto s = skip_layer_header(r); !s) return s.error;
  auto count = r.read_u32();
  if (!count) return count.error;
  if (*count > kMaxLayers) return r.context_error("implausible layer count");
  // Zero tags are passed over without counting towards the total.
  while (out.size() < *count) {
    auto tag = r.peek_u16();
    if (!tag) return tag.error;
    if (*tag == 0) {
      r.position += 2;
      continue;
    }
    // A back reference ends the counted layers early. It is left unread, because real_pass takes
    // it as the reference before the definitions.
    if (!is_new_object_tag(*tag)) break;
    auto layer = r.read_object_ref("CLayer");
    if (!layer) return layer.error;
    if (*layer) out.push_back((*layer)->slot);
  }
  const auto layer_class = r.lookup_class_slot("CLayer");
  // Without a known layer class no tag matches (0x10000 is none).
  const uint32_t more_tag = layer_class && *layer_class < 0x8000 ? uint32_t(*layer_class | 0x8000) : 0x10000;
  // Layers beyond the count are accepted while the layer class tag repeats, for example 0x800B for
  // class slot 11. The first tag that is neither this nor zero stays for the caller.
  while (true) {
    auto tag = r.peek_u16();
    if (!tag) return tag.error;
    if (*tag == 0) {
      r.position += 2;
    } else if (*tag == more_tag) {
      auto layer = r.read_object_ref("CLayer");
      if (!layer) return layer.error;
      if (*layer) out.push_back((*layer)->slot);
    } else {
      return Done{};
    }
  }
}

// A count that, when implausible, is looked for again after an empty string.
Got<uint64_t> read_count(LegacyReader& r, uint64_t max, const char* message) {
  auto count = r.read_u32();
  if (!count) return count.error;
  if (*count <= max) return uint64_t(*count);
  // The search starts at the count that was just read. On success it has already moved the cursor
  // behind the count it found; otherwise the cursor stays put for the message.
  if (auto found = r.probe_counted_list(r.position - 4, max)) return *found;
  return r.context_error(message);
}

Got<Done> read_definitions(LegacyReader& r) {
  auto count = read_count(r, kMaxDefinitions, "implausible definition count");
  if (!count) return count.error;
  for (uint64_t i = 0; i < *count; ++i) {
    // The references are not collected, since the pass result takes over the whole slot map.
    if (auto d = r.read_object_ref("CComponentDefinition"); !d) return d.error;
  }
  const auto def_class = r.lookup_class_slot("CComponentDefinition");
  if (!def_class || *def_class >= 0x8000) return Done{};
  const uint16_t more_tag = uint16_t(*def_class | 0x8000);
  while (true) {
    auto tag = r.peek_u16();
    if (!tag) return tag.error;
    const std::string_view ahead = r.peek_bytes(26);
    // A class record has 6 bytes of tag, schema and length before its name, and the 20 letters of
    // this name make 26. This accepts a definition that brings its class record again.
    const bool new_class = *tag == 0xFFFF && ahead.size() == 26 && ahead.substr(6) == "CComponentDefinition";
    if (*tag != more_tag && !new_class) return Done{};
    if (auto d = r.read_object_ref(); !d) return d.error;
  }
}

Got<PassResult> real_pass(std::string_view d, const Anchor& anchor, uint32_t major, uint64_t base) {
  LegacyReader r(d, anchor.start, base, major);
  PassResult out;
  for (uint32_t i = 0; i < anchor.materials; ++i) {
    auto m = r.read_object_ref("CMaterial");
    if (!m) return m.error;
    if (!*m) return r.context_error("null material");
    out.materials.push_back((*m)->slot);
  }
  if (auto layers = read_layers(r, out.layers); !layers) return layers.error;
  auto anchor_ref = r.read_object_ref();
  if (!anchor_ref) return anchor_ref.error;
  // A premodel or reserved result has another class name and is refused here too, so the reference
  // must land on a layer walked in this pass.
  if (!*anchor_ref || (*anchor_ref)->class_name != "CLayer") {
    return r.context_error("definition-list anchor is not a layer");
  }
  if (auto defs = read_definitions(r); !defs) return defs.error;
  auto count = read_count(r, kMaxRootEntities, "implausible root entity count");
  if (!count) return count.error;
  // The lenient mode ends the list at the first entity that cannot be read and keeps those before
  // it, so damage there does not fail the pass.
  auto root = r.read_object_list(*count, false);
  if (!root) return root.error;
  out.root = std::move(*root);
  out.slots = std::move(r.slots);
  // The slot entries hold name ids, so the name table has to travel with them.
  out.class_names = r.class_names();
  return out;
}

}  // namespace

Got<SkpModel> parse(std::string_view d) {
  std::string version = version_text(d);
  const auto major = format_major(d);
  if (!major) return Failure{"no version string in header"};
  auto anchor = find_anchor(d, *major >= 17);
  if (!anchor) return anchor.error;
  auto bases = probe_bases(d, *anchor, *major);
  if (!bases) return bases.error;
  Failure last;
  for (uint64_t base : *bases) {
    // Every candidate gets a fresh reader, so slots and budgets of a failed attempt do not carry
    // over. The first pass that succeeds is final, even if assembling the model then fails.
    auto pass = real_pass(d, *anchor, *major, base);
    if (pass) return assemble_model(d, std::move(version), std::move(*pass));
    last = std::move(pass.error);
  }
  // probe_bases never succeeds with an empty list, so this holds the failure of the last candidate
  // tried.
  return last;
}

}  // namespace skp::legacy

namespace skp {

Expected<SkpModel, SkpModelError> parse_legacy_skp(std::string_view bytes) {
  auto parsed = legacy::parse(bytes);
  if (!parsed) return SkpModelError{SkpModelError::Kind::Legacy, {}, std::move(parsed.error.message)};
  return std::move(*parsed);
}

}  // namespace skp
