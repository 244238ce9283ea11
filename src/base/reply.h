#pragma once
// The one answer of a command: a JSON value, raw bytes, or an error text.
#include <memory>
#include <string>
#include <utility>

#include "base/json.h"
#include "base/result.h"

namespace bm {

// A listing kept as records until it is sent, then written out in the form
// the receiver reads: plain JSON, or packed for the pages (see shell/wire.h),
// which is a sixth of the size and so crosses the page's channel that much
// faster.
class ReplyRecords {
 public:
  virtual ~ReplyRecords() = default;
  virtual std::string json_text() const = 0;
  virtual std::string packed_text() const = 0;
};

struct Reply {
  enum class Kind { Json, Bytes, Error };

  Kind kind = Kind::Json;
  bm::Json value;     // Kind::Json
  std::string bytes;  // Kind::Bytes: raw octets
  std::string error;  // Kind::Error: the message shown to the user
  // Kind::Error: the machine-readable code beside it ("CANCELLED",
  // "RENAME_EXISTS", …), empty when the failure has none. Pages decide what a
  // failure means by this code, never by the text (a path can hold any word).
  std::string code;
  // Kind::Json: the value already written out as JSON text, sent in place of
  // `value` when not empty (large listings write their JSON directly instead
  // of building a tree first).
  std::string json_text;
  // Kind::Json: a listing written out only when sent; takes the place of both.
  std::shared_ptr<const ReplyRecords> records;

  static Reply ok(bm::Json v = nullptr) {
    Reply r;
    r.value = std::move(v);
    return r;
  }
  static Reply ok_json_text(std::string text) {
    Reply r;
    r.json_text = std::move(text);
    return r;
  }
  static Reply ok_records(std::shared_ptr<const ReplyRecords> records) {
    Reply r;
    r.records = std::move(records);
    return r;
  }
  static Reply raw(std::string b) {
    Reply r;
    r.kind = Kind::Bytes;
    r.bytes = std::move(b);
    return r;
  }
  static Reply fail(std::string message, std::string code = {}) {
    Reply r;
    r.kind = Kind::Error;
    r.error = std::move(message);
    r.code = std::move(code);
    return r;
  }
  static Reply fail(const Error& error) { return fail(error.message, error.code); }
  bool is_error() const { return kind == Kind::Error; }
  // The JSON text of a Kind::Json reply, however it was given.
  std::string json_dump() const {
    if (records) return records->json_text();
    return json_text.empty() ? value.dump() : json_text;
  }
};

}  // namespace bm
