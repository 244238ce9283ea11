#!/usr/bin/env bash
# Add-ons of the real window under Xvfb, driven with xdotool as a user would:
# two selected files dragged out of a panel reach another program
# (drop_target) as text/uri-list; F3 with the viewer-window setting opens a
# viewerwin-* window whose arrow keys step through the folder's pictures and
# whose close leaves the main window working.
#   window_addons.sh <executable> <drop_target> <screenshot folder>
set -uo pipefail

. "$(dirname "$0")/../../scripts/private_display.sh"
in_private_display "$0" "$@"

exe=$2
drop=$3
shots=$4
mkdir -p "$shots"
files=$(mktemp -d /tmp/bm-addons-XXXXXX)
for n in 1 2 3; do convert -size $((40 + n * 8))x40 "xc:#${n}0a0c0" "$files/pic$n.png"; done
drops=$XDG_RUNTIME_DIR/drops.log
start_window "$exe" "/L=$files" "/R=$files"

status=0
fail() {
  echo "window_addons: $1"
  import -window root "$shots/window-addons-failure.png" 2>/dev/null
  status=1
}
done_with() {
  stop_window
  [ -n "${drop_pid:-}" ] && kill "$drop_pid" 2>/dev/null
  [ $status -eq 0 ] || { echo "--- shell log"; tail -60 "$log"; echo "--- drop target"; cat "$drops"; }
  rm -rf "$files"
  exit $status
}
# The window's title as X knows it.
title_of() { xdotool getwindowname "$1" 2>/dev/null; }
wait_title() {  # <window> <title>
  for _ in $(seq 1 100); do [ "$(title_of "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}

wait_for 'page loaded bmapp://localhost/index.html in main' || { fail "the page did not load"; done_with; }
wait_for 'answer cli_args' || fail "the page did not start"
sleep 2  # the panels list and paint
main=$(xdotool search --onlyvisible --name '^brindlemoss$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$main")"  # X Y WIDTH HEIGHT of the main window
close_welcome_tour "$main" || fail "the welcome tour of the first start did not show and close"
# Rows of the left panel's details list, below the parent row.
name_x=$((X + 310))
row_y() { echo $((Y + 222 + ($1 - 1) * 26)); }

# ---- dragging two files out -------------------------------------------------------------

xdotool mousemove "$name_x" "$(row_y 1)" click 1
sleep 0.3
xdotool mousemove "$name_x" "$(row_y 2)" keydown ctrl click 1 keyup ctrl
sleep 0.3
"$drop" $((X + WIDTH + 10)) 100 120 500 >"$drops" 2>&1 &
drop_pid=$!
for _ in $(seq 1 50); do grep -q READY "$drops" && break; sleep 0.1; done
xdotool mousemove "$name_x" "$(row_y 2)" mousedown 1
for x in $((name_x + 10)) $((name_x + 200)) $((X + WIDTH - 200)) $((X + WIDTH - 4)) $((X + WIDTH + 2)) $((X + WIDTH + 30)); do
  xdotool mousemove "$x" "$(row_y 2)"
  sleep 0.15
done
wait_for 'command plugin:drag|start_drag from main' 10 || fail "the drag did not leave the window"
for y in 300 320 340; do
  xdotool mousemove $((X + WIDTH + 60)) "$y"
  sleep 0.3
done
xdotool mouseup 1
for _ in $(seq 1 100); do grep -q DONE "$drops" && break; sleep 0.1; done
grep -qx 'OFFERED text/uri-list' "$drops" || fail "the drop was not offered text/uri-list"
grep -qx "DROPPED file://$files/pic1.png" "$drops" || fail "pic1.png did not arrive"
grep -qx "DROPPED file://$files/pic2.png" "$drops" || fail "pic2.png did not arrive"
[ "$(grep -c '^DROPPED' "$drops")" -eq 2 ] || fail "other files arrived"
wait "$drop_pid" 2>/dev/null
drop_pid=

# ---- a viewer window from F3 ---------------------------------------------------------------

xdotool windowfocus "$main"
xdotool mousemove "$name_x" "$(row_y 1)" click 1
sleep 0.3
xdotool key ctrl+p
sleep 0.5
xdotool type --delay 30 'F3 view in a new window'
sleep 0.8
xdotool key Return
sleep 1
# The settings dialog opens at the setting; its switch, in the window's middle.
xdotool mousemove $((X + 1110)) $((Y + 209)) click 1
sleep 0.5
xdotool key Escape
sleep 0.5
xdotool key F3
wait_for "page loaded bmapp://localhost/viewerwin.html?path=[^ ]*pic1.png[^ ]* in viewerwin-" 20 ||
  { fail "F3 opened no viewer window"; done_with; }
viewer=$(xdotool search --sync --onlyvisible --name '^pic1.png$' | head -1)
sleep 2  # the viewer shows the picture
xdotool windowfocus "$viewer"
xdotool key Right
wait_title "$viewer" pic2.png || fail "Right did not step to pic2.png (title: $(title_of "$viewer"))"
xdotool key Right
wait_title "$viewer" pic3.png || fail "Right did not step to pic3.png (title: $(title_of "$viewer"))"
xdotool key Left
wait_title "$viewer" pic2.png || fail "Left did not step back to pic2.png (title: $(title_of "$viewer"))"
import -window root "$shots/viewer-window.png"
xdotool key Escape
for _ in $(seq 1 50); do xdotool getwindowname "$viewer" >/dev/null 2>&1 || break; sleep 0.1; done
xdotool getwindowname "$viewer" >/dev/null 2>&1 && fail "Escape did not close the viewer window"

# The main window still answers: F3 opens another viewer window.
xdotool windowfocus "$main"
xdotool key F3
wait_for "page loaded bmapp://localhost/viewerwin.html?path=[^ ]* in viewerwin-[0-9]*-2" 20 ||
  fail "the main window did not open a second viewer window"
done_with
