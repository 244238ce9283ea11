#!/bin/sh
# Runs one CLIP fuzz target for a bounded time from the small seeds in
# $2 (if any); a crash, a hang, a leak or an allocation past the limits fails.
set -u
fuzzer=$1 seeds=$2 corpus=$3
mkdir -p "$corpus"
if [ -n "$seeds" ]; then
  find "$seeds" -maxdepth 1 \( -name '*.bin' -o -name '*.clip' \) -size -64k -exec cp {} "$corpus" \;
fi
if ! "$fuzzer" -max_total_time="${BM_FUZZ_SECONDS:-15}" -max_len=65536 -timeout=10 -rss_limit_mb=1024 \
    -malloc_limit_mb=256 "$corpus" >/dev/null 2>"$corpus.log"; then
  tail -40 "$corpus.log" >&2
  exit 1
fi
