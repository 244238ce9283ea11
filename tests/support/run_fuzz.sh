#!/bin/sh
# Runs a fuzz target for a bounded time over the small generated files.
#   run_fuzz.sh <fuzzer> <seed folder> <seed name pattern> <corpus folder>
set -u
fuzzer=$1 seeds=$2 pattern=$3 corpus=$4
mkdir -p "$corpus"
find "$seeds" -type f -name "$pattern" -size -64k -exec cp {} "$corpus" \;
if ! "$fuzzer" -max_total_time="${BM_FUZZ_SECONDS:-15}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    "$corpus" >/dev/null 2>"$corpus.log"; then
  tail -40 "$corpus.log" >&2
  exit 1
fi
