#pragma once
// The text form of a reply as both hosts hand it to a page:
// {"ok":value} | {"err":"text"} | {"bytes":"base64"}.
#include <string>
#include <string_view>

#include "base/reply.h"

namespace bm {

std::string base64_encode(std::string_view bytes);
std::string wire_reply(const Reply& reply);
// The same, taking over a listing's text instead of copying it.
std::string wire_reply(Reply&& reply);

}  // namespace bm
