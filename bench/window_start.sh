#!/usr/bin/env bash
# Starting the real window (WebKitGTK under Xvfb) until both panels are drawn:
# every step as milliseconds from the moment the process was started — the
# page's navigation, its document, its scripts, its load event, its first
# command, the start-up sequence, both panels drawn — and the figure that
# matters, both panels drawn after the page's load event. The page sends its
# steps as wall clock times to the back end's trace; this script notes when
# it started the process and when each trace line came.
# The window starts afresh BM_WINDOW_ROUNDS times (5) and ends with the
# median of every step (window_rounds.sh).
#   window_start.sh <executable>
set -uo pipefail

. "$(dirname "$0")/../scripts/private_display.sh"
. "$(dirname "$0")/window_rounds.sh"
if [ "${1:-}" != "--in-display" ] && [ -z "${BM_WINDOW_ROUND:-}" ]; then
  runs=$(mktemp)
  trap 'rm -f "$runs"' EXIT
  window_rounds "$0" "$runs" "$@"
  exit $?
fi
in_private_display "$0" "$@"

exe=$2
log=$XDG_RUNTIME_DIR/shell.log
# Each trace line with the wall clock time it came, in milliseconds.
stamp_lines='
import sys, time
for line in iter(sys.stdin.buffer.readline, b""):
    sys.stdout.write("%.1f %s" % (time.time() * 1000, line.decode("utf-8", "replace")))
    sys.stdout.flush()
'
launched=$(date +%s%N)
"$exe" 2> >(python3 -u -c "$stamp_lines" >"$log") &
pid=$!

status=0
if wait_for 'page timing from main: {"start"' 120; then
  python3 - "$log" "$launched" <<'PY'
import json, re, sys
log, launched = sys.argv[1], int(sys.argv[2]) / 1e6
lines = open(log, encoding="utf-8").read().splitlines()
def seen(pattern):
    for line in lines:
        if pattern in line:
            return round(float(line.split(" ", 1)[0]) - launched, 1)
    return None
start = next(l for l in lines if 'page timing from main: {"start"' in l)
steps = json.loads(start.split("page timing from main: ", 1)[1])["start"]
steps = {k: round(v - launched, 1) for k, v in steps.items()}
# The back end's own start steps (its set-up, the page's assets asked), each
# the first time it came.
for line in lines:
    if " start step " in line:
        step, _, at = line.split(" start step ", 1)[1].rpartition(" at ")
        if step.startswith("asked "):
            step = "pageAsked"
        steps.setdefault("backEnd:" + step, round(float(at) - launched, 1))
steps["pageLoadedTrace"] = seen("page loaded ")
steps["firstCommandTrace"] = seen("command ")
steps["firstListing"] = seen("command list_dir ")
if "loaded" in steps:
    steps["total"] = round(steps["bothDrawn"] - steps["loaded"], 1)
print(json.dumps({"window": "webkitgtk", "start": True, "steps": steps}, separators=(",", ":")))
PY
else
  echo "start bench: both panels were never drawn"
  status=1
fi
kill -TERM "$pid"
wait "$pid"
[ $status -eq 0 ] || tail -20 "$log"
exit $status
