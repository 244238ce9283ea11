#pragma once
// The text form of a reply as both hosts hand it to a page:
// {"ok":value} | {"err":"text"[,"code":"CODE"]} | {"bytes":"base64"}, and for a page that
// reads it, a listing as {"entries":packed} (fsops/fsops_entry.h describes
// the packed form; web/src/shell/packedEntries.ts reads it; an archive
// listing carries its packed sizes beside, see zipfs/zipfs.h and
// web/src/shell/packedArchive.ts).
#include <string>
#include <string_view>

#include "base/reply.h"

namespace bm {

// How the page asked for its answers.
enum class WireForm { Plain, Packed };

std::string wire_reply(const Reply& reply, WireForm form = WireForm::Plain);
// The same, taking over a listing's text instead of copying it.
std::string wire_reply(Reply&& reply, WireForm form = WireForm::Plain);

}  // namespace bm
