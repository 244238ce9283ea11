#!/usr/bin/env bash
# The window's start set beside a bare WebKitGTK window's on one display under
# the same load: each round starts the application (with a fresh home, until
# both panels are drawn, as window_start.sh times it) and then the bare window
# (bare_window, built beside the benches: one heading loaded from a string,
# until its first frame is painted), BM_WINDOW_ROUNDS times (5). Every time is
# milliseconds from the moment the process was started. It ends with the
# medians of both, the difference of the medians and the machine's load before
# and after. A first start of the bare window, not counted, readies the display.
#   window_vs_bare.sh <brindlemoss executable> <bare_window executable>
set -uo pipefail

here=$(dirname "$0")
. "$here/../scripts/private_display.sh"
in_private_display "$0" "$@"

app=$2 bare=$3
runs=$XDG_RUNTIME_DIR/runs
# Each round's home lies inside the private home of this display.
rounds_dir=$HOME
: >"$runs"

load() { python3 -c 'import os; print(" ".join("%.2f" % v for v in os.getloadavg()), os.cpu_count())'; }

# One start of the application in a home of its own (a first start, as every
# round of window_start.sh is), on this display.
app_round() {
  local home
  home=$(mktemp -d -p "$rounds_dir")
  mkdir -p "$home/run" && chmod 700 "$home/run"
  HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_CONFIG_HOME=$home/config BM_WINDOW_ROUND=$1 bash "$here/window_start.sh" --in-display "$app"
}

# One start of the bare window, in a home of its own as well.
bare_round() {
  local home launched out
  home=$(mktemp -d -p "$rounds_dir")
  mkdir -p "$home/run" && chmod 700 "$home/run"
  launched=$(date +%s%N)
  out=$(HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_CONFIG_HOME=$home/config timeout 60 "$bare" 2>/dev/null)
  python3 - "$launched" "$out" <<'PY'
import json, sys
launched = int(sys.argv[1]) / 1e6
steps = {}
for line in sys.argv[2].splitlines():
    name, _, at = line.partition(" ")
    try:
        steps[name] = round(float(at) - launched, 1)
    except ValueError:
        pass
if "painted" not in steps:
    print("bare window: never painted: " + sys.argv[2], file=sys.stderr)
    sys.exit(1)
print(json.dumps({"window": "bare", "steps": steps}, separators=(",", ":")))
PY
}

# The first window on a display starts the accessibility bus that later ones
# find there: a start of the bare window, not counted, does it for both.
bare_round >/dev/null 2>&1
load_before=$(load)
status=0
for round in $(seq 1 "${BM_WINDOW_ROUNDS:-5}"); do
  app_round "$round" | tee -a "$runs" >&2 || status=1
  bare_round | tee -a "$runs" >&2 || status=1
done
load_after=$(load)

python3 - "$runs" "$load_before" "$load_after" <<'PY'
import json, statistics, sys
runs = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
def median(kind, step):
    values = [r["steps"][step] for r in runs if r.get("window") == kind and isinstance(r["steps"].get(step), (int, float))]
    return (round(statistics.median(values), 1), len(values)) if values else (None, 0)
app, app_n = median("webkitgtk", "bothDrawn")
bare, bare_n = median("bare", "painted")
summary = {
    "appBothDrawnMs": app, "appStarts": app_n,
    "appNavigationMs": median("webkitgtk", "navigation")[0],
    "appScriptsRunMs": median("webkitgtk", "scriptsRun")[0],
    "appLoadedMs": median("webkitgtk", "loaded")[0],
    "barePaintedMs": bare, "bareStarts": bare_n,
    "bareLoadedMs": median("bare", "loaded")[0],
    "bareViewMs": median("bare", "view")[0],
    "overBareMs": round(app - bare, 1) if app is not None and bare is not None else None,
    "load": {"before": sys.argv[2], "after": sys.argv[3], "form": "1 min, 5 min, 15 min, processors"},
}
print(json.dumps(summary, separators=(",", ":")))
sys.exit(0 if app_n and bare_n else 1)
PY
[ $? -eq 0 ] || status=1
exit $status
