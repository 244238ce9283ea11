#pragma once
// Bytes of older SketchUp archives built by hand for the tables of cases,
// and the runner that reads one object from them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "skp/skp_legacy.h"

namespace bm::test {

using skp::legacy::LegacyReader;
using skp::legacy::ObjRef;

struct Bytes {
  std::string s;

  Bytes& u8(uint8_t v) {
    s += char(v);
    return *this;
  }
  Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
  Bytes& f64(std::initializer_list<double> values) {
    for (double v : values) {
      char b[8];
      std::memcpy(b, &v, 8);
      s.append(b, 8);
    }
    return *this;
  }
  Bytes& raw(std::string_view b) {
    s += b;
    return *this;
  }
  Bytes& raw(const Bytes& b) { return raw(std::string_view(b.s)); }
  Bytes& fill(size_t n, char c = 'x') {
    s.append(n, c);
    return *this;
  }
  // A string record of ASCII text.
  Bytes& str(std::string_view text) {
    raw("\xFF\xFE\xFF").u8(uint8_t(text.size()));
    for (char c : text) u16(uint8_t(c));
    return *this;
  }
  // A new-class record; its object's body follows.
  Bytes& cls(std::string_view name, uint16_t schema = 0) { return u16(0xFFFF).u16(schema).u16(uint16_t(name.size())).raw(name); }
  // An entity header without attributes (a flag byte from major 17 on).
  Bytes& header(uint32_t major = 8) {
    u16(0);
    return major >= 17 ? u8(0) : *this;
  }
  Bytes& drawbase(uint16_t material = 0, uint16_t layer = 0) { return u16(material).fill(6, '\0').u16(layer); }
  operator std::string() const { return s; }  // NOLINT
};

inline bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// One case: the bytes, read from offset 0 by one reference; `error` the
// start of the expected message (empty: success).
struct RefCase {
  std::string what;
  std::string bytes;
  std::string error;
  std::function<void(LegacyReader&, const std::optional<ObjRef>&)> check = nullptr;
  uint32_t major = 8;
  std::function<void(LegacyReader&)> prepare = nullptr;
  const char* hint = nullptr;
};

inline constexpr uint64_t kTestBase = 100;  // the class record of the first case gets this slot

inline void run_cases(const std::vector<RefCase>& cases) {
  for (const auto& c : cases) {
    LegacyReader r(c.bytes, 0, kTestBase, c.major);
    if (c.prepare) c.prepare(r);
    auto got = r.read_object_ref(c.hint);
    if (c.error.empty()) {
      EXPECT_TRUE(got.ok()) << c.what << ": " << got.error.message;
      if (got && c.check) c.check(r, *got);
    } else {
      EXPECT_FALSE(got.ok()) << c.what;
      EXPECT_TRUE(starts_with(got.error.message, c.error)) << c.what << ": " << got.error.message;
    }
  }
}

template <class R>
const R* record_in(const LegacyReader& r, uint64_t slot) {
  return r.record_at<R>(slot);
}

// Registers a class entry at `slot` as a class record would.
inline void known_class(LegacyReader& r, uint64_t slot, const std::string& name, uint32_t schema = 0) {
  r.slots[slot] = skp::legacy::SlotEntry{true, r.intern(name), skp::legacy::SkippedRecord{}};
  r.class_slots[name] = slot;
  r.class_schemas[name] = schema;
}

// Registers an object entry with a record at `slot`.
inline void known_object(LegacyReader& r, uint64_t slot, const std::string& name, skp::legacy::LegacyRecord record) {
  r.slots[slot] = skp::legacy::SlotEntry{false, r.intern(name), std::move(record)};
}

}  // namespace bm::test
