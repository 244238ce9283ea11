#pragma once
// What a command body sees. The dispatcher has already checked every argument
// against the command's row of the table, so the getters below only convert:
// a body never re-validates types. Args holds exactly the row's keys: "or
// null" keys read as null when absent, records arrive as objects with every
// field in declared order (defaults filled in, array forms turned into
// objects), and a Resize as {"mode","value"} or null.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_handle.h"
#include "base/json.h"
#include "base/path_codec.h"
#include "base/reply.h"

namespace bm {

// The checked arguments of one call, read by their camelCase keys.
class Args {
 public:
  Args() : object_(bm::Json::object()) {}
  explicit Args(bm::Json object) : object_(std::move(object)) {}

  bool has(std::string_view key) const {
    auto it = object_.find(key);
    return it != object_.end() && !it->is_null();
  }
  const bm::Json& json(std::string_view key) const {
    static const bm::Json null_value;
    auto it = object_.find(key);
    return it == object_.end() ? null_value : *it;
  }
  std::string str(std::string_view key) const { return json(key).get<std::string>(); }
  bool boolean(std::string_view key) const { return json(key).get<bool>(); }
  int64_t i64(std::string_view key) const { return json(key).get<int64_t>(); }
  uint64_t u64(std::string_view key) const { return json(key).get<uint64_t>(); }
  uint32_t u32(std::string_view key) const { return json(key).get<uint32_t>(); }
  uint16_t u16(std::string_view key) const { return json(key).get<uint16_t>(); }
  int32_t i32(std::string_view key) const { return json(key).get<int32_t>(); }
  uint8_t u8(std::string_view key) const { return json(key).get<uint8_t>(); }
  double f64(std::string_view key) const { return json(key).get<double>(); }
  std::vector<std::string> strings(std::string_view key) const {
    return json(key).get<std::vector<std::string>>();
  }

  // Paths and names as bytes for the system: the page's text decoded (an
  // escape code point gives back the byte it carries; base/path_codec.h).
  std::string path(std::string_view key) const { return decode_path(str(key)); }
  std::vector<std::string> paths(std::string_view key) const { return decode_paths(strings(key)); }
  std::optional<std::string> opt_path(std::string_view key) const {
    return has(key) ? std::optional(path(key)) : std::nullopt;
  }

  // "or null" keys: absent or null read as nullopt.
  std::optional<std::string> opt_str(std::string_view key) const {
    return has(key) ? std::optional(str(key)) : std::nullopt;
  }
  std::optional<bool> opt_bool(std::string_view key) const {
    return has(key) ? std::optional(boolean(key)) : std::nullopt;
  }
  std::optional<int64_t> opt_i64(std::string_view key) const {
    return has(key) ? std::optional(i64(key)) : std::nullopt;
  }
  std::optional<uint64_t> opt_u64(std::string_view key) const {
    return has(key) ? std::optional(u64(key)) : std::nullopt;
  }
  std::optional<uint32_t> opt_u32(std::string_view key) const {
    return has(key) ? std::optional(u32(key)) : std::nullopt;
  }

  const bm::Json& raw() const { return object_; }

 private:
  bm::Json object_;
};

struct CommandContext {
  AppHandle& app;
  std::string window;  // label of the calling window

  // The application state of type T; the dispatcher has checked that the
  // state of the command's row exists before the body runs.
  template <class T>
  std::shared_ptr<T> state() const {
    return app.states().get<T>();
  }
};

// Every body is a plain function; the dispatcher decides on which thread it
// runs (main thread, async worker or blocking pool) from the table's row.
using CommandBody = std::function<Reply(CommandContext&, const Args&)>;

}  // namespace bm
