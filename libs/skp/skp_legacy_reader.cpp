// The cursor over an older SketchUp archive: primitive reads, object
// references with their slot bookkeeping, lists of references, the probe
// that finds a counted list after an empty string, and the messages.
#include <cstdio>

#include "skp/skp_legacy.h"
#include "zipcd.h"

namespace skp::legacy {

namespace {

// Tags with a meaning of their own. Other tags name a class slot when bit 15 is set and an object
// slot when it is clear.
constexpr uint16_t kNull = 0x0000;
constexpr uint16_t kNewClass = 0xFFFF;
constexpr uint16_t kLongForm = 0x7FFF;
constexpr size_t kMaxClassName = 40;

// The caller must keep the end within the data. A start at or past the end gives an empty string.
std::string hex_bytes(std::string_view d, uint64_t from, uint64_t to) {
  std::string out;
  char two[4];
  for (uint64_t i = from; i < to; ++i) {
    std::snprintf(two, sizeof two, "%02x", unsigned(uint8_t(d[i])));
    if (!out.empty()) out += ' ';
    out += two;
  }
  return out;
}

std::string hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%#llx", static_cast<unsigned long long>(v));
  // The # flag of printf adds no prefix to zero, so zero is spelled out to match the other
  // numbers.
  return v == 0 ? "0x0" : buf;
}

}  // namespace

std::string decode_utf16_lossy(std::string_view bytes) {
  std::string out;
  utf16le_to_utf8(bytes, out, true);
  return out;
}

std::optional<uint64_t> find_class_record(std::string_view data, std::string_view name) {
  for (size_t o = data.find("\xFF\xFF"); o != std::string_view::npos; o = data.find("\xFF\xFF", o + 1)) {
    // A class record is FF FF, two schema bytes, a 16-bit name length and the name. The size test
    // comes first because it covers both the length field and the start of the name. The search
    // resumes one byte on, since a longer run of FF can hide the real start.
    if (o + 6 > data.size() || le16_at(data, o + 4) != name.size()) continue;
    if (data.substr(o + 6, name.size()) == name && o + 6 + name.size() <= data.size()) return o;
  }
  return std::nullopt;
}

bool is_class_ref_at(std::string_view data, uint64_t o, uint64_t k) {
  // Slot 5 is written as 0x8005. From 0x7FFF on the long form is needed, because 0x7FFF with bit
  // 15 set would be 0xFFFF, the tag of a new class.
  if (k < 0x7FFF) return o + 2 <= data.size() && le16_at(data, o) == (k | 0x8000);
  return o + 6 <= data.size() && le16_at(data, o) == kLongForm && le32_at(data, o + 2) == (k | 0x80000000u);
}

// The base is both the first number given out and the boundary below which unknown slots count as
// premodel. The budgets grow with the input: 10000 bytes allow 9096 copied edge uses and pins and
// 24096 texture bytes.
LegacyReader::LegacyReader(std::string_view bytes, uint64_t at, uint64_t base, uint32_t file_major)
    : data(bytes), position(at), next_slot(base), premodel_boundary(base), major(file_major),
      version17(file_major >= 17), copy_budget(bytes.size() / 2 + 4096),
      texture_budget(2 * bytes.size() + 4096) {}

Failure LegacyReader::end_of_data(uint64_t wanted) const {
  return {"unexpected end of data @" + hex(position) + " (+" + std::to_string(wanted) + ")"};
}

Failure LegacyReader::context_error(std::string_view message) const {
  // Shows up to 16 bytes before the cursor and 32 after it. The clamps keep both ranges inside the
  // data even for a cursor past the end.
  const uint64_t size = data.size();
  const uint64_t here = std::min(position, size);
  const uint64_t before = position > 16 ? std::min(position - 16, size) : 0;
  const uint64_t after = position > size || size - position < 32 ? size : position + 32;
  return {std::string(message) + " @" + hex(position) + ": \u2026" + hex_bytes(data, before, here) + " | " +
          hex_bytes(data, here, std::max(here, after)) + "\u2026"};
}

Got<std::string_view> LegacyReader::read_bytes(uint64_t n) {
  // Comparing with the bytes left, not with position + n, avoids overflow for a huge n. A failed
  // read leaves the cursor where it was.
  if (position > data.size() || data.size() - position < n) return end_of_data(n);
  position += n;
  return data.substr(position - n, n);
}

Got<Done> LegacyReader::skip(uint64_t n) {
  auto b = read_bytes(n);
  if (!b) return b.error;
  return Done{};
}

Got<uint16_t> LegacyReader::read_u16() {
  auto b = read_bytes(2);
  if (!b) return b.error;
  return le16_at(*b, 0);
}

Got<uint32_t> LegacyReader::read_u32() {
  auto b = read_bytes(4);
  if (!b) return b.error;
  return le32_at(*b, 0);
}

Got<uint8_t> LegacyReader::read_u8() {
  auto b = read_bytes(1);
  if (!b) return b.error;
  return uint8_t((*b)[0]);
}

Got<double> LegacyReader::read_f64() {
  auto a = read_f64_array<1>();
  if (!a) return a.error;
  return (*a)[0];
}

Got<uint16_t> LegacyReader::peek_u16() const {
  if (position > data.size() || data.size() - position < 2) return end_of_data(2);
  return le16_at(data, position);
}

// Returns fewer bytes near the end and none at it, so callers test the size of the result instead
// of an error.
std::string_view LegacyReader::peek_bytes(uint64_t n) const {
  if (position >= data.size()) return {};
  return data.substr(position, std::min<uint64_t>(n, data.size() - position));
}

// Any offset may be asked for; one too close to the end or past it gives false.
bool LegacyReader::marker_at(uint64_t at) const {
  return at < data.size() && data.size() - at >= 3 && data.substr(at, 3) == "\xFF\xFE\xFF";
}

// Moves the cursor only when the tag is zero, so another tag can still be read as a reference.
Got<bool> LegacyReader::at_zero_end() {
  auto tag = peek_u16();
  if (!tag) return tag.error;
  if (*tag != 0) return false;
  position += 2;
  return true;
}

// Equal names share one id, the index into names_. Slot entries store this number instead of the
// string.
uint32_t LegacyReader::intern(std::string_view name) {
  auto found = name_ids_.find(std::string(name));
  if (found != name_ids_.end()) return found->second;
  names_.emplace_back(name);
  return name_ids_[std::string(name)] = uint32_t(names_.size() - 1);
}

const SlotEntry* LegacyReader::object_at(uint64_t slot) const {
  auto found = slots.find(slot);
  return found == slots.end() || found->second.is_class ? nullptr : &found->second;
}

std::optional<uint64_t> LegacyReader::lookup_class_slot(std::string_view name) const {
  auto found = class_slots.find(std::string(name));
  return found == class_slots.end() ? std::nullopt : std::optional<uint64_t>(found->second);
}

std::optional<uint32_t> LegacyReader::lookup_class_schema(std::string_view name) const {
  auto found = class_schemas.find(std::string(name));
  return found == class_schemas.end() ? std::nullopt : std::optional<uint32_t>(found->second);
}

Got<Done> LegacyReader::spend(uint64_t copies) {
  // Tested before subtracting, so the unsigned budget cannot wrap and a refused request costs
  // nothing.
  if (copies > copy_budget) return context_error("more loop edges and pins than the file can hold");
  copy_budget -= copies;
  return Done{};
}

void LegacyReader::register_class(std::string name, uint32_t schema) {
  // Classes draw from the same counter as objects: with next_slot at 20 the class takes 20 and the
  // next number given out is 21. A second record for the same name makes the lookups return the
  // newer slot.
  const uint64_t slot = next_slot++;
  slots[slot] = SlotEntry{true, intern(name), SkippedRecord{}};
  class_slots[name] = slot;
  class_schemas[name] = schema;
}

Got<std::optional<ObjRef>> LegacyReader::new_object(uint32_t name) {
  if (depth >= limits.max_depth) return context_error("objects nested too deeply");
  ++depth;
  auto body = read_object_body(*this, name);
  // Lowered before the error test, because a list may carry on after a failed object and the depth
  // must be balanced by then. The limit bounds the recursion through nested bodies.
  --depth;
  if (!body) return body.error;
  return std::optional<ObjRef>(std::move(*body));
}

// A null tag gives an empty result, and a new object is read to its end before returning. The hint
// supplies the name for a class reference to an unknown slot; it does not check the class of what
// comes back.
Got<std::optional<ObjRef>> LegacyReader::read_object_ref(const char* hint) {
  auto tag = read_u16();
  if (!tag) return tag.error;
  if (*tag == kNull) return std::optional<ObjRef>();
  if (*tag == kNewClass) {
    auto schema = read_u16();
    if (!schema) return schema.error;
    auto length = read_u16();
    if (!length) return length.error;
    if (*length > kMaxClassName) return context_error("implausible class name length");
    auto name = read_bytes(*length);
    if (!name) return name.error;
    std::string decoded = zipcd::sanitize_utf8(*name);
    // The class takes its slot before the body is read, so references inside the body find it and
    // later numbers line up.
    register_class(decoded, *schema);
    return new_object(intern(decoded));
  }
  if (*tag == kLongForm) {
    auto value = read_u32();
    if (!value) return value.error;
    // In the long form bit 31 does the work of bit 15: 0x80009000 refers to class slot 0x9000, and
    // 0x00009000 to object slot 0x9000.
    if (*value & 0x80000000u) return resolve_class_ref(*value & 0x7FFFFFFFu, hint);
    return resolve_back_ref(*value);
  }
  if (*tag & 0x8000) return resolve_class_ref(*tag & 0x7FFF, hint);
  return resolve_back_ref(*tag);
}

Got<std::optional<ObjRef>> LegacyReader::resolve_back_ref(uint64_t raw) {
  uint64_t sum = 0;
  // File numbers count reserved slots but the map does not, so the ranges below the number are
  // taken off. With 4 slots reserved from 20, number 30 becomes 26, 22 is reserved and 10 is
  // unchanged. Stopping at the first later range relies on ascending order.
  if (!reserved.empty() && raw >= reserved.front().first) {
    for (const auto& [first, count] : reserved) {
      if (raw < first) break;
      if (raw < first + count) return std::optional<ObjRef>(ObjRef{raw, "reserved"});
      sum += count;
    }
  }
  const uint64_t compacted = raw - sum;
  auto found = slots.find(compacted);
  if (found == slots.end()) {
    // A missing slot below the boundary belongs to something before the start of this pass. At or
    // above the boundary it should have been walked, so it is an error.
    if (compacted < premodel_boundary) return std::optional<ObjRef>(ObjRef{compacted, "premodel"});
    return context_error("back-ref to unwalked slot " + std::to_string(compacted));
  }
  if (found->second.is_class) return context_error("back-ref to class slot " + std::to_string(compacted));
  return std::optional<ObjRef>(ObjRef{compacted, class_name(found->second.name)});
}

Got<std::optional<ObjRef>> LegacyReader::resolve_class_ref(uint64_t slot, const char* hint) {
  auto found = slots.find(slot);
  if (found != slots.end()) {
    if (found->second.is_class) return new_object(found->second.name);
    return context_error("class-ref to non-class slot " + std::to_string(slot) + " (" +
                         class_name(found->second.name) + ")");
  }
  if (!hint) return context_error("class-ref to unknown slot " + std::to_string(slot));
  // The class was introduced before the start of this pass, so the hint provides its name.
  // Recording the slot lets later references do without a hint. No schema is known for it, so none
  // is stored.
  const uint32_t name = intern(hint);
  slots[slot] = SlotEntry{true, name, SkippedRecord{}};
  class_slots[hint] = slot;
  return new_object(name);
}

Got<std::vector<uint64_t>> LegacyReader::read_object_list(uint64_t n, bool strict) {
  // The new counter tells whether slots were reserved while this list was being read. Nested lists
  // push their own, so it must be popped on every way out.
  list_frames.push_back(0);
  std::vector<uint64_t> out;
  while (out.size() < n) {
    const bool reserved_here = list_frames.back() != 0;
    // After a reservation the list may end before n references are read. Four zero bytes here with
    // a string marker 22 bytes on are taken as that end.
    if (strict && reserved_here && position < data.size() && data.size() - position >= 4 &&
        le32_at(data, position) == 0 && marker_at(position + 22)) {
      break;
    }
    const uint64_t before = position;
    auto r = read_object_ref();
    if (!r) {
      // The list ends before the failed reference and keeps the earlier ones. Only the cursor is
      // put back; slots registered during the failed read stay taken. A strict list without
      // reservations returns the error instead.
      if (!strict || reserved_here) {
        position = before;
        break;
      }
      list_frames.pop_back();
      return r.error;
    }
    // Null references are dropped and do not count towards n.
    if (*r) out.push_back((*r)->slot);
  }
  list_frames.pop_back();
  return out;
}

std::optional<uint64_t> LegacyReader::probe_counted_list(uint64_t start, uint64_t max) {
  const uint64_t size = data.size();
  std::optional<uint64_t> m;
  // The marker must begin within 12 bytes of the start, and the bound leaves room for the length
  // byte read after it. That byte must be zero, as the string has to be empty.
  for (uint64_t at = start; at < start + 12 && size >= 3 && at < size - 3; ++at) {
    if (marker_at(at)) {
      m = at;
      break;
    }
  }
  if (!m || data[*m + 3] != 0) return std::nullopt;
  uint64_t p = *m + 4;
  while (p < size && data[p] == 0) ++p;
  // The low bytes of a count can be zero, so it may begin up to three bytes before the first
  // nonzero byte. For 00 01 00 00 FF FF, starting at the 01 reads 0xFF000001, which is over the
  // maximum; one byte back gives 256.
  for (uint64_t back = 0; back <= 3 && back <= p; ++back) {
    const uint64_t c = p - back;
    if (c < *m + 4 || c + 6 > size) continue;
    const uint32_t count = le32_at(data, c);
    const uint16_t tag = le16_at(data, c + 4);
    if (count < 1 || count > max) continue;
    // The tag after the count must be plausible too: one of the special values, a known class, or
    // an object number below the next one to be given out.
    bool acceptable = tag == kNull || tag == kLongForm || tag == kNewClass;
    if (!acceptable && (tag & 0x8000)) {
      auto found = slots.find(tag & 0x7FFF);
      acceptable = found != slots.end() && found->second.is_class;
    } else if (!acceptable) {
      acceptable = tag < next_slot;
    }
    if (acceptable) {
      // The cursor moves only on success, to the first reference after the count.
      position = c + 4;
      return count;
    }
  }
  return std::nullopt;
}

void LegacyReader::reserve_slots(uint64_t n) {
  // The range is stored in the file's numbering, so the earlier reservations are added before the
  // total grows. A pending slot of 40 with 3 reserved and n = 4 gives 43 to 46 and a total of 7.
  // Clearing the pending slot keeps the same place from being used twice.
  const uint64_t first = pending_raw_slot.value_or(next_slot) + total_reserved;
  reserved.emplace_back(first, n);
  total_reserved += n;
  pending_raw_slot.reset();
  if (!list_frames.empty()) ++list_frames.back();
}

}  // namespace skp::legacy
