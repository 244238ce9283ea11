#pragma once
// The plug-in records, read by commands and written in answers, as `wire::<Name>` rows (base/wire_record.h).
#define BM_WIRE_ROWS "plugins/records.inc"
#include "base/wire_rows.h"
