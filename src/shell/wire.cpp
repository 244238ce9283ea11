#include "shell/wire.h"

#include <utility>

namespace bm {

std::string base64_encode(std::string_view bytes) {
  static const char* kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(n >> s) & 63];
  }
  if (i < bytes.size()) {
    uint32_t n = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= uint8_t(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string wire_reply(const Reply& reply) {
  bm::Json out = bm::Json::object();
  switch (reply.kind) {
    case Reply::Kind::Json:
      // Large listings arrive as ready JSON text (always valid UTF-8).
      if (!reply.json_text.empty()) return "{\"ok\":" + reply.json_text + "}";
      out["ok"] = reply.value;
      break;
    case Reply::Kind::Bytes:
      out["bytes"] = base64_encode(reply.bytes);
      break;
    case Reply::Kind::Error:
      out["err"] = reply.error;
      break;
  }
  // Invalid UTF-8 in a text is replaced rather than failing the reply.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string wire_reply(Reply&& reply) {
  if (reply.kind != Reply::Kind::Json || reply.json_text.empty()) return wire_reply(std::as_const(reply));
  // A listing's text is most of the reply (16 MB for 100,000 entries): it is
  // wrapped where it lies.
  std::string text = std::move(reply.json_text);
  text.insert(0, "{\"ok\":");
  text += '}';
  return text;
}

}  // namespace bm
