// The rows of one module's records as `wire::<Name>` constants (see
// base/wire_record.h). No include guard: a module's header includes it once
// for each of its row files, naming the file in BM_WIRE_ROWS first.
#include "base/wire_record.h"

namespace bm::wire {
#define BM_REPLY(name, fields) inline constexpr WireDecl name{#name, fields};
#define BM_RECORD(name, fields) inline constexpr WireDecl name{#name, fields};
#include BM_WIRE_ROWS
#undef BM_RECORD
#undef BM_REPLY
}  // namespace bm::wire

#undef BM_WIRE_ROWS
