#pragma once
// The records several modules answer with as `wire::<Name>` rows (base/wire_record.h).
#define BM_WIRE_ROWS "base/replies.inc"
#include "base/wire_rows.h"
