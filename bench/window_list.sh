#!/usr/bin/env bash
# Navigating to a folder of many entries in the real window (WebKitGTK under
# Xvfb): the page's own timings of the load (listing and carrying, parsing,
# sorting and drawing of the first part; total: the first rows drawn;
# complete: every entry drawn; the longest stall of the page meanwhile) reach
# the back end's trace, which this prints together with the back end's time
# for the first part and the peak memory of the processes.
# The window's times vary much from start to start, so it starts afresh
# BM_WINDOW_ROUNDS times (5) and ends with the median of every step.
#   window_list.sh <executable> [entries]
set -uo pipefail

. "$(dirname "$0")/../scripts/private_display.sh"
. "$(dirname "$0")/window_rounds.sh"
# The folder is made once, outside the homes of the starts (each its own),
# unless BM_WINDOW_FOLDER names one made already (window_compare.sh runs
# one round at a time: make it once for all of them).
if [ "${1:-}" != "--in-display" ] && [ -z "${BM_WINDOW_FOLDER:-}" ]; then
  made=$(mktemp -d)
  trap 'rm -rf "$made"' EXIT
  export BM_WINDOW_FOLDER=$made/big
  mkdir "$BM_WINDOW_FOLDER"
  python3 -c '
import os, sys
for i in range(int(sys.argv[2])):
    open(os.path.join(sys.argv[1], "file%d.txt" % i), "w").close()
' "$BM_WINDOW_FOLDER" "${2:-100000}"
fi
if [ "${1:-}" != "--in-display" ] && [ -z "${BM_WINDOW_ROUND:-}" ]; then
  runs=$(mktemp)
  window_rounds "$0" "$runs" "$@"
  status=$?
  rm -f "$runs"
  exit $status
fi
in_private_display "$0" "$@"

exe=$2
entries=${3:-100000}
folder=$BM_WINDOW_FOLDER

# Not in the home folder the window shows: each line written to it would
# make the panel list that folder again.
log=$XDG_RUNTIME_DIR/shell.log
"$exe" 2>"$log" &
pid=$!

# Peak resident memory (kB) of the back end and every process it started.
peak_rss() {
  local total=0 p
  for p in $pid $(pgrep -P "$pid"); do
    total=$((total + $(awk '/VmHWM/ {print $2}' "/proc/$p/status" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

status=0
if ! wait_for 'page timing from main' 120; then
  echo "window bench: the start folder was never drawn"
  status=1
else
  # Work of the start (cloud remotes, plug-ins) settles first, so the figures
  # are the folder's own.
  sleep 3
  "$exe" "/l=$folder" >/dev/null 2>&1
  if wait_for "page timing from main: {\"path\":\"$folder\"" 120; then
    timing=$(grep "page timing from main: {\"path\":\"$folder\"" "$log" | tail -1 | sed 's/.*page timing from main: //')
    # The folder's first part is the largest answer of its kind (the other
    # parts come as events).
    answer=$(grep 'answer list_dir_stream after' "$log" | sort -t, -k2 -n | tail -1 | sed 's/.*after \([0-9.]*\) ms, \([0-9]*\) bytes/{"backEndMs":\1,"bytes":\2}/')
    echo "{\"window\":\"webkitgtk\",\"entries\":$entries,\"steps\":$timing,\"answer\":$answer,\"peakRssKb\":$(peak_rss)}"
  else
    echo "window bench: the folder was never drawn"
    status=1
  fi
fi
kill -TERM "$pid"
wait "$pid"
[ $status -eq 0 ] || tail -20 "$log"
exit $status
