#!/usr/bin/env bash
# Runs every test: the C++ suites and the window smoke test (CTest), the page
# logic (Vitest), the browser tests (Chromium against the real back end) and
# the command suites built with the sanitizers.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=$(nproc)
status=0

echo "== C++ tests (ctest)"
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=1

echo "== page logic (vitest)"
(cd web && npx vitest run) || status=1

if ls web/e2e/*.e2e.ts >/dev/null 2>&1; then
  echo "== browser tests (vitest + chromium)"
  (cd web && BM_BUILD_DIR="$PWD/../$build" npx vitest run --config vitest.browser.config.ts) || status=1
fi

# The command suites once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of their own; after the rest, so
# that its build never slows the timed browser and window tests.
sanitized=${BM_SANITIZED_BUILD:-$build-sanitized}
echo "== C++ suites with ASan and UBSan ($sanitized)"
if ! bash scripts/sanitized_suites.sh "$sanitized" >"$sanitized.log" 2>&1; then
  status=1
  tail -n 200 "$sanitized.log"
else
  tail -n 3 "$sanitized.log"
fi

exit $status
