#!/usr/bin/env bash
# Two builds of the window side by side under the same load: each round starts
# one, then the other, with one window bench (window_start.sh or
# window_list.sh), BM_WINDOW_ROUNDS times (5), and ends with the median of
# every step of each (window_median.py), first build first.
#   window_compare.sh <bench script> <executable A> <executable B> [bench args...]
set -uo pipefail

script=$1 first=$2 second=$3
shift 3
runs_first=$(mktemp)
runs_second=$(mktemp)
trap 'rm -f "$runs_first" "$runs_second"' EXIT
status=0
for round in $(seq 1 "${BM_WINDOW_ROUNDS:-5}"); do
  BM_WINDOW_ROUND=$round bash "$script" "$first" "$@" | tee -a "$runs_first" >&2 || status=1
  BM_WINDOW_ROUND=$round bash "$script" "$second" "$@" | tee -a "$runs_second" >&2 || status=1
done
for runs in "$runs_first" "$runs_second"; do
  python3 "$(dirname "$0")/window_median.py" <"$runs" || status=1
done
exit $status
