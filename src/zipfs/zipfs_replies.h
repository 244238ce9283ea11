#pragma once
// The records the archive listings answer with as `wire::<Name>` rows (base/wire_record.h).
#define BM_WIRE_ROWS "zipfs/replies.inc"
#include "base/wire_rows.h"
