#pragma once
// The records the application's own commands answer with as `wire::<Name>` rows (base/wire_record.h).
#define BM_WIRE_ROWS "app/replies.inc"
#include "base/wire_rows.h"
