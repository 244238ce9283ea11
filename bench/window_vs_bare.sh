#!/usr/bin/env bash
# The window's start set beside a bare WebKitGTK window's on one display under
# the same load: each round starts the application (each build given, with a
# fresh home, until both panels are drawn, as window_start.sh times it) and
# then the bare window (bare_window, built beside the benches: one heading
# loaded from a string, until its first frame is painted), in an order that
# turns from round to round, BM_WINDOW_ROUNDS times (5). Every time is milliseconds from the moment the process was
# started. It ends with one line per build: the medians of its steps and of
# the bare window's, the difference of the two and the machine's load before
# and after. A first start of the bare window, not counted, readies the
# display (the first window on a display starts its accessibility bus).
#   window_vs_bare.sh <bare_window executable> <brindlemoss executable>...
set -uo pipefail

here=$(dirname "$0")
. "$here/../scripts/private_display.sh"
in_private_display "$0" "$@"

shift  # --in-display
bare=$1
shift
apps=("$@")
runs=$XDG_RUNTIME_DIR/runs
: >"$runs"
# Each round's home lies inside the private home of this display.
rounds_dir=$HOME

load() { python3 -c 'import os; print(" ".join("%.2f" % v for v in os.getloadavg()), os.cpu_count())'; }

# A fresh home for one start: prints its folder.
fresh_home() {
  local home
  home=$(mktemp -d -p "$rounds_dir")
  mkdir -p "$home/run" && chmod 700 "$home/run"
  echo "$home"
}

# One start of build $2 (its index $1), a first start as every round of
# window_start.sh is, on this display; its line is tagged with the index.
app_round() {
  local home
  home=$(fresh_home)
  HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_CONFIG_HOME=$home/config BM_WINDOW_ROUND=1 bash "$here/window_start.sh" --in-display "$2" 2>/dev/null |
    python3 -c 'import json, sys
for line in sys.stdin:
    try:
        run = json.loads(line)
    except ValueError:
        print(line, end="", file=sys.stderr)
        continue
    run["build"] = int(sys.argv[1])
    print(json.dumps(run, separators=(",", ":")))' "$1"
}

# One start of the bare window, in a home of its own as well.
bare_round() {
  local home launched out
  home=$(fresh_home)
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

bare_round >/dev/null 2>&1
load_before=$(load)
status=0
# The order turns each round, so that no build always follows the bare window.
for round in $(seq 1 "${BM_WINDOW_ROUNDS:-5}"); do
  for k in $(seq 0 ${#apps[@]}); do
    i=$(( (round + k) % (${#apps[@]} + 1) ))
    if [ "$i" -eq "${#apps[@]}" ]; then
      bare_round | tee -a "$runs" >&2 || status=1
    else
      app_round "$i" "${apps[$i]}" | tee -a "$runs" >&2 || status=1
    fi
  done
done
load_after=$(load)

python3 - "$runs" "$load_before" "$load_after" "${apps[@]}" <<'PY'
import json, statistics, sys
runs = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
load = {"before": sys.argv[2], "after": sys.argv[3], "form": "1 min, 5 min, 15 min, processors"}
def median(rows, step):
    values = [r["steps"][step] for r in rows if isinstance(r["steps"].get(step), (int, float))]
    return (round(statistics.median(values), 1), len(values)) if values else (None, 0)
bare_rows = [r for r in runs if r.get("window") == "bare"]
bare, bare_n = median(bare_rows, "painted")
status = 0 if bare_n else 1
for i, exe in enumerate(sys.argv[4:]):
    rows = [r for r in runs if r.get("build") == i]
    app, app_n = median(rows, "bothDrawn")
    status |= 0 if app_n else 1
    steps = {k: median(rows, k)[0] for k in rows[0]["steps"]} if rows else {}
    print(json.dumps({
        "build": exe, "bothDrawnMs": app, "starts": app_n,
        "barePaintedMs": bare, "bareStarts": bare_n,
        "overBareMs": round(app - bare, 1) if app is not None and bare is not None else None,
        "medianSteps": {k: v for k, v in steps.items() if v is not None},
        "bareMedianSteps": {k: median(bare_rows, k)[0] for k in ("view", "loaded", "painted")},
        "load": load,
    }, separators=(",", ":")))
sys.exit(status)
PY
[ $? -eq 0 ] || status=1
exit $status
