#pragma once
// The one answer of a command: a JSON value, raw bytes, or an error text.
#include <string>
#include <utility>

#include "shell/json.h"

namespace bm {

struct Reply {
  enum class Kind { Json, Bytes, Error };

  Kind kind = Kind::Json;
  bm::Json value;     // Kind::Json
  std::string bytes;  // Kind::Bytes: raw octets
  std::string error;  // Kind::Error: the message shown to the user

  static Reply ok(bm::Json v = nullptr) {
    Reply r;
    r.value = std::move(v);
    return r;
  }
  static Reply raw(std::string b) {
    Reply r;
    r.kind = Kind::Bytes;
    r.bytes = std::move(b);
    return r;
  }
  static Reply fail(std::string message) {
    Reply r;
    r.kind = Kind::Error;
    r.error = std::move(message);
    return r;
  }
  bool is_error() const { return kind == Kind::Error; }
};

}  // namespace bm
