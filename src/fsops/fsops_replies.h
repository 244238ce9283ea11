#pragma once
// The records the file commands answer with as `wire::<Name>` rows (base/wire_record.h).
#define BM_WIRE_ROWS "fsops/replies.inc"
#include "base/wire_rows.h"
