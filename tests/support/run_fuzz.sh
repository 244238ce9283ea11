#!/bin/sh
# Runs a fuzz target for a bounded time over small seed files: the files under
# the seed folder that match the pattern (every file when none is given).
set -u
fuzzer=$1 seeds=$2 corpus=$3 pattern=${4:-*}
mkdir -p "$corpus"
find "$seeds" -type f -name "$pattern" -size -64k -exec cp {} "$corpus" \;
if ! "$fuzzer" -max_total_time="${BM_FUZZ_SECONDS:-15}" -max_len=65536 -timeout=10 "$corpus" >/dev/null 2>"$corpus.log"; then
  tail -40 "$corpus.log" >&2
  exit 1
fi
