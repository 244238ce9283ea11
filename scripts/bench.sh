#!/usr/bin/env bash
# Runs every benchmark executable of the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] && "$b"
done

# Page speed in Chromium against the real back end.
if ls web/e2e/bench/*.bench.ts >/dev/null 2>&1; then
  (cd web && BM_BUILD_DIR="$PWD/../$build" npx vitest run --config vitest.bench.config.ts)
fi

# Navigating to a folder of 100,000 entries in the real window (WebKitGTK under Xvfb).
bash bench/window_list.sh "$build/src/brindlemoss"

# Starting the real window until both panels are drawn, each step timed.
bash bench/window_start.sh "$build/src/brindlemoss"

# The thumbnail view of 16 mixed files in the real window, cold and warm.
bash bench/window_tiles.sh "$build/src/brindlemoss" "$PWD/$build/tests/clip/fixtures/layers.clip"

# A huge folder's parts read as the panel reads them, in the window's script engine alone.
bash bench/engine_unpack.sh "$build"
