#pragma once
// The records the remote listings answer with as `wire::<Name>` rows (base/wire_record.h).
#define BM_WIRE_ROWS "vfs/replies.inc"
#include "base/wire_rows.h"
