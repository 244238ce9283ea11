#include "shell/wire.h"

#include <utility>

#include "base/base64.h"

namespace bm {

namespace {

// Wraps a large text where it lies: a listing is most of the reply.
std::string wrapped(std::string_view key, std::string text) {
  text.insert(0, "{\"" + std::string(key) + "\":");
  text += '}';
  return text;
}

}  // namespace

std::string wire_reply(const Reply& reply, WireForm form) {
  bm::Json out = bm::Json::object();
  switch (reply.kind) {
    case Reply::Kind::Json:
      if (reply.records) {
        return form == WireForm::Packed ? wrapped("entries", reply.records->packed_text())
                                        : wrapped("ok", reply.records->json_text());
      }
      // Large listings arrive as ready JSON text (always valid UTF-8).
      if (!reply.json_text.empty()) return "{\"ok\":" + reply.json_text + "}";
      out["ok"] = reply.value;
      break;
    case Reply::Kind::Bytes:
      out["bytes"] = base64_encode(reply.bytes);
      break;
    case Reply::Kind::Error:
      out["err"] = reply.error;
      if (!reply.code.empty()) out["code"] = reply.code;
      break;
  }
  // Invalid UTF-8 in a text is replaced rather than failing the reply.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string wire_reply(Reply&& reply, WireForm form) {
  if (reply.kind != Reply::Kind::Json || reply.json_text.empty() || reply.records) {
    return wire_reply(std::as_const(reply), form);
  }
  return wrapped("ok", std::move(reply.json_text));
}

}  // namespace bm
