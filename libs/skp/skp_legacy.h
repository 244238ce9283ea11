#pragma once
// The reader of older SketchUp files: one archive of class-tagged objects.
// Every object is preceded by a 16-bit tag that introduces a new class
// (schema and name), names a class already seen, refers back to an object
// already read, or is null; class records and objects share one numbering
// (slots). The reader starts at an anchor in the middle of the archive, so
// objects written before it are known only as "premodel" slots.
//
// `LegacyReader` is the cursor and the slot bookkeeping; the body readers
// (skp_legacy_geometry.cpp, skp_legacy_materials.cpp,
// skp_legacy_components.cpp) leave one `LegacyRecord` per object in the slot
// table; the parse (skp_legacy_parse.cpp) walks the top-level sections and
// the assembly (skp_legacy_assembly.cpp) turns the records into an SkpModel.
// Errors are message strings; nothing here throws or aborts.
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "skp/skp_container.h"
#include "skp/skp_model.h"

namespace skp::legacy {

struct Failure {
  std::string message;
};
template <class T>
using Got = Expected<T, Failure>;
struct Done {};

// The 16-bit material and layer references and the kept flag bytes that
// start every drawable object.
struct Drawbase {
  uint16_t material = 0;
  uint16_t layer = 0;
  std::array<uint8_t, 3> flags{};
};

struct EdgeUse {
  uint64_t edge = 0;
  uint8_t reversed = 0;
};

struct TextureCoords {
  std::vector<std::array<double, 4>> front_pins, back_pins;
  std::array<double, 9> front_matrix{}, back_matrix{};
};

struct SkippedRecord {};
struct VertexRecord {
  Point position{};
};
struct EdgeRecord {
  Drawbase base;
  uint64_t vertex1 = 0, vertex2 = 0;
};
struct EdgeUseRecord {
  EdgeUse use;
};
struct LoopRecord {
  std::vector<EdgeUse> uses;
};
struct FaceRecord {
  uint16_t back_material = 0;
  Drawbase base;
  std::array<double, 4> plane{};
  std::vector<std::vector<EdgeUse>> loops;
  std::optional<uint64_t> attributes;
};
struct InstanceRecord {
  bool is_group = false;
  Drawbase base;
  uint64_t definition = 0;
  Transform transform{};
  std::string name;
};
struct ImageRecord {
  Drawbase base;
  uint64_t definition = 0;
  Transform transform{};
};
struct DefinitionRecord {
  std::string name;
  std::vector<uint64_t> entities;
};
struct MaterialRecord {
  bool has_texture = false;
  uint64_t texture = 0;
  std::string name;
  std::string texture_file;
  double transparency = 0;
  std::pair<double, double> texture_scale{0.0, 0.0};
  Colour color{};
  bool use_transparency = false;
};
struct LayerRecord {
  std::string name;
};
struct DibRecord {
  std::string bytes;
};
// The coordinates are shared, not copied, between the record and the
// containers that name it.
struct TextureCoordsRecord {
  std::shared_ptr<const TextureCoords> coords;
};
struct AttributeContainerRecord {
  std::shared_ptr<const TextureCoords> texture_coords;  // null: none
};

using LegacyRecord = std::variant<SkippedRecord, VertexRecord, EdgeRecord, EdgeUseRecord, LoopRecord, FaceRecord,
                                  InstanceRecord, ImageRecord, DefinitionRecord, MaterialRecord, LayerRecord,
                                  DibRecord, TextureCoordsRecord, AttributeContainerRecord>;

// A class record, or an object with its class and parsed body. Class names
// are kept once per reader (`LegacyReader::class_name`).
struct SlotEntry {
  bool is_class = false;
  uint32_t name = 0;
  LegacyRecord record;
};
using SlotTable = std::unordered_map<uint64_t, SlotEntry>;

struct ObjRef {
  uint64_t slot = 0;
  std::string class_name;  // the object's, or "premodel" / "reserved"
};

// How far a file may take the reader: nesting of bodies and of attribute
// arrays, and the loop edges and pins copied from one record into another.
struct LegacyLimits {
  int max_depth = 160;
  int max_array_depth = 16;
};

class LegacyReader {
 public:
  LegacyReader(std::string_view data, uint64_t position, uint64_t base, uint32_t major);

  std::string_view data;
  uint64_t position = 0;
  uint64_t next_slot = 0;
  uint64_t premodel_boundary = 0;
  SlotTable slots;
  std::unordered_map<std::string, uint64_t> class_slots;
  std::unordered_map<std::string, uint32_t> class_schemas;
  std::vector<std::pair<uint64_t, uint64_t>> reserved;  // (first raw slot, count)
  uint64_t total_reserved = 0;
  std::optional<uint64_t> pending_raw_slot;
  std::vector<uint64_t> list_frames;
  std::optional<uint64_t> current_loop_slot;
  std::optional<uint64_t> construction_line_tail;
  uint32_t major = 0;
  bool version17 = false;
  LegacyLimits limits;
  int depth = 0;
  uint64_t copy_budget = 0;     // loop edges and pins that may still be copied
  uint64_t texture_budget = 0;  // image bytes that materials may still copy

  // Primitive reads: the end-of-data message and no move when short.
  Got<uint16_t> read_u16();
  Got<uint32_t> read_u32();
  Got<std::string_view> read_bytes(uint64_t n);
  Got<uint16_t> peek_u16() const;
  std::string_view peek_bytes(uint64_t n) const;
  Got<uint8_t> read_u8();
  Got<double> read_f64();
  template <size_t N>
  Got<std::array<double, N>> read_f64_array();
  Got<Done> skip(uint64_t n);
  bool marker_at(uint64_t at) const;  // FF FE FF wholly inside the data
  // Lists that end with a zero tag: true (the tag consumed) at the end.
  Got<bool> at_zero_end();

  // References.
  Got<std::optional<ObjRef>> read_object_ref(const char* hint = nullptr);
  Got<std::vector<uint64_t>> read_object_list(uint64_t n, bool strict);
  std::optional<uint64_t> lookup_class_slot(std::string_view name) const;
  std::optional<uint32_t> lookup_class_schema(std::string_view name) const;
  std::optional<uint64_t> probe_counted_list(uint64_t start, uint64_t max);
  void reserve_slots(uint64_t n);

  // Messages: position and the bytes around it appended.
  Failure context_error(std::string_view message) const;
  Failure end_of_data(uint64_t wanted) const;

  // Slot-table helpers.
  const std::string& class_name(uint32_t id) const { return names_[id]; }
  const std::vector<std::string>& class_names() const { return names_; }
  uint32_t intern(std::string_view name);
  const SlotEntry* object_at(uint64_t slot) const;
  template <class R>
  const R* record_at(uint64_t slot) const {
    const SlotEntry* e = object_at(slot);
    return e ? std::get_if<R>(&e->record) : nullptr;
  }
  Got<Done> spend(uint64_t copies);  // against copy_budget

 private:
  Got<std::optional<ObjRef>> resolve_back_ref(uint64_t raw);
  Got<std::optional<ObjRef>> resolve_class_ref(uint64_t slot, const char* hint);
  void register_class(std::string name, uint32_t schema);
  Got<std::optional<ObjRef>> new_object(uint32_t name);

  std::vector<std::string> names_;
  std::unordered_map<std::string, uint32_t> name_ids_;
};

template <size_t N>
Got<std::array<double, N>> LegacyReader::read_f64_array() {
  auto bytes = read_bytes(8 * N);
  if (!bytes) return bytes.error;
  std::array<double, N> out{};
  for (size_t i = 0; i < N; ++i) std::memcpy(&out[i], bytes->data() + 8 * i, 8);
  return out;
}

// Little-endian values inside `d` (the caller checks the bounds).
inline uint16_t le16_at(std::string_view d, uint64_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); }
inline uint32_t le32_at(std::string_view d, uint64_t at) {
  return uint32_t(le16_at(d, at)) | uint32_t(le16_at(d, at + 2)) << 16;
}

// Offset of the first new-class record (FF FF, schema, length, name) of
// `name` in raw bytes.
std::optional<uint64_t> find_class_record(std::string_view data, std::string_view name);
// UTF-16LE code units as UTF-8; unpaired surrogates become U+FFFD.
std::string decode_utf16_lossy(std::string_view bytes);
// Whether a class reference to class slot `k` stands at `offset`.
bool is_class_ref_at(std::string_view data, uint64_t offset, uint64_t k);

// Shared body pieces.
Got<std::optional<uint64_t>> read_entity_header(LegacyReader& r);
Got<Drawbase> read_drawbase(LegacyReader& r);
Got<std::string> read_string_record(LegacyReader& r);
Got<Done> read_attribute_value(LegacyReader& r, uint8_t type, int depth = 0);
Got<std::optional<uint64_t>> read_entity_ref(LegacyReader& r);

// Registers a new object at the next slot and reads its body by class name.
Got<ObjRef> read_object_body(LegacyReader& r, uint32_t class_name);

// The body readers, chosen by read_object_body.
Got<LegacyRecord> read_geometry_body(LegacyReader& r, std::string_view name, uint64_t slot, bool& known);
Got<LegacyRecord> read_material_body(LegacyReader& r, std::string_view name, bool& known);
Got<LegacyRecord> read_component_body(LegacyReader& r, std::string_view name, bool& known);
Got<LegacyRecord> read_annotation_body(LegacyReader& r, std::string_view name, bool& known);

// What a successful pass hands to the assembly.
struct PassResult {
  SlotTable slots;
  std::vector<std::string> class_names;
  std::vector<uint64_t> materials, layers, root;
};

SkpModel assemble_model(std::string_view data, std::string version, PassResult pass);
std::optional<SkpStyle> scan_style(std::string_view data);

// The whole parse; the message of the failure otherwise.
Got<SkpModel> parse(std::string_view data);

}  // namespace skp::legacy
