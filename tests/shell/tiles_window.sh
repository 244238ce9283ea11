#!/usr/bin/env bash
# The thumbnail view in the real window (WebKitGTK under Xvfb): a PDF's first
# page and a 3D model are rendered in the page (pdf.js with its worker, WebGL
# in three.js) and stored in the thumbnail cache; a screenshot is left for people.
#   tiles_window.sh <executable> <screenshot folder>
set -uo pipefail

. "$(dirname "$0")/../../scripts/private_display.sh"
in_private_display "$0" "$@"

exe=$2
shots=$3
mkdir -p "$shots"
docs=$XDG_RUNTIME_DIR/docs
mkdir -p "$docs"
python3 "$(dirname "$0")/make_mixed_folder.py" rendered "$docs" || exit 1

start_window "$exe" "/l=$docs"

status=0
fail() { echo "tiles window: $1"; status=1; }
wait_for 'command list_dir from main' 60 || fail "the folder was never listed"
# The thumbnail view (Ctrl+3), typed into the window.
win=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
close_welcome_tour "$win" || fail "the welcome tour of the first start did not show and close"
sleep 1
xdotool windowfocus --sync "$win" key --window "$win" ctrl+3 || fail "no key reached the window"
puts() { grep -c 'command thumb_put from main' "$log"; }
for _ in $(seq 1 600); do
  [ "$(puts)" -ge 2 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ "$(puts)" -ge 2 ] || fail "the PDF and model tiles did not both draw ($(puts) pictures stored)"
stored=$(find "$XDG_CACHE_HOME/com.brindlemoss.app/thumbs" -name '*.png' | wc -l)
[ "$stored" -eq 2 ] || fail "the thumbnail cache holds $stored pictures, not 2"
sleep 1
import -window root "$shots/tiles-window.png" || fail "no screenshot"
stop_window
[ $status -eq 0 ] || cat "$log"
exit $status
