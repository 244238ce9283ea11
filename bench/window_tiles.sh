#!/usr/bin/env bash
# The thumbnail view of a folder of 16 mixed files (pictures, PSD, CLIP, PDF,
# models, code, Markdown) in the real window (WebKitGTK under Xvfb): the time
# from the view showing the folder until every tile holds its picture, as the
# page measures it and sends it to the back end's trace. Cold: a fresh home,
# nothing cached; warm: the same home started again, the thumbnail disk cache
# filled by the cold start. The window starts afresh BM_WINDOW_ROUNDS times
# (5) and ends with the median of each.
#   window_tiles.sh <executable> <CLIP document>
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
folder=$XDG_RUNTIME_DIR/mixed
python3 "$(dirname "$0")/../tests/shell/make_mixed_folder.py" tiles "$folder" "$3" || exit 1
log=$XDG_RUNTIME_DIR/shell.log

# One start: the thumbnail view of the folder; prints the page's time in ms.
tiles_once() {
  "$exe" "/l=$folder" >/dev/null 2>"$log" &
  pid=$!
  local ms="" win
  if wait_for 'page timing from main: {"start"' 120; then
    win=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
    # Work of the start (cloud remotes, plug-ins) settles first; the first
    # start's welcome tour is closed.
    sleep 3
    if grep -q 'page event page-tour from main' "$log"; then
      xdotool windowfocus --sync "$win" key --window "$win" Escape
      wait_for 'page event page-tour-closed from main' 10
    fi
    xdotool windowfocus --sync "$win" key --window "$win" ctrl+3
    if wait_for 'page timing from main: {"tiles"' 90; then
      ms=$(grep 'page timing from main: {"tiles"' "$log" | tail -1 | sed 's/.*page timing from main: //' |
        python3 -c 'import json, sys; t = json.load(sys.stdin)["tiles"]; print(t["ms"] if not t["missing"] else "null")')
    fi
  fi
  kill -TERM "$pid"
  wait "$pid"
  echo "${ms:-null}"
}

cold=$(tiles_once)
warm=$(tiles_once)
echo "{\"window\":\"webkitgtk\",\"tiles\":16,\"steps\":{\"coldMs\":$cold,\"warmMs\":$warm}}"
[ "$cold" != null ] && [ "$warm" != null ]
