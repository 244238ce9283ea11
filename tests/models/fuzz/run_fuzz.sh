#!/bin/sh
# Runs the fuzz target for a bounded time over the small generated models.
set -u
fuzzer=$1 seeds=$2 corpus=$3
mkdir -p "$corpus"
find "$seeds" -name '*.skp' -size -64k -exec cp {} "$corpus" \;
if ! "$fuzzer" -max_total_time="${BM_FUZZ_SECONDS:-15}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 "$corpus" >/dev/null 2>"$corpus.log"; then
  tail -40 "$corpus.log" >&2
  exit 1
fi
