#!/usr/bin/env bash
# Builds the command suites (no window, no page) with AddressSanitizer and
# UndefinedBehaviorSanitizer into their own folder and runs them: a read of
# freed memory or undefined arithmetic stops its test with a report.
#   sanitized_suites.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
# -O1: the reports keep their lines and the suites run at a usable speed.
cmake -S . -B "$build" -G Ninja -DBM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build" --target bm_suites
# Hostile-input tests cap a child's memory and expect a refused allocation,
# not an abort: the sanitizer's allocator answers null (std::bad_alloc) too.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0:abort_on_error=0:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}
# PurLoopback starts the application, which this build does not make.
ctest --test-dir "$build" -L '^suite$' -E '^PurLoopback\.' --output-on-failure -j "$(nproc)"
