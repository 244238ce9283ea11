#!/usr/bin/env bash
# A huge folder's parts read as the panel reads them, in the window's script
# engine alone (JavaScriptCore, no window): where a folder's load spends its
# time on the page, apart from drawing and messages. Starts the engine afresh
# BM_ENGINE_ROUNDS times (5), printing each run and then the median of each
# figure.
#   engine_unpack.sh <build folder> [entries]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
entries=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$root/web" && node scripts/bundleForEngine.mjs e2e/bench/engine/unpackParts.ts "$work/bundle.js")
{ echo "var ENTRIES = $entries;"; cat "$work/bundle.js"; } >"$work/run.js"
for round in $(seq 1 "${BM_ENGINE_ROUNDS:-5}"); do
  "$build/bench/engine_run" "$work/run.js" | tee -a "$work/runs"
done
python3 - "$work/runs" <<'PY'
import json, statistics, sys
runs = [json.loads(line) for line in open(sys.argv[1])]
keys = [k for k in runs[0] if k.endswith('Ms')]
print(json.dumps({'engine': runs[0]['engine'], 'entries': runs[0]['entries'], 'runs': len(runs),
                  'median': {k: statistics.median(r[k] for r in runs) for k in keys}}))
PY
