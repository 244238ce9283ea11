#pragma once
// The records the thumbnail commands answer with as `wire::<Name>` rows (base/wire_record.h).
#define BM_WIRE_ROWS "thumbs/replies.inc"
#include "base/wire_rows.h"
