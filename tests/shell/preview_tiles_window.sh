#!/usr/bin/env bash
# Paint, board and model files and a folder of mixed files in the real window
# (WebKitGTK under Xvfb), typed as a user would: the thumbnail view (Ctrl+3)
# of 16 files of mixed kinds draws a picture on every tile, and the quick
# preview (Ctrl+Q) mounts the paint view for a PSD and a CLIP file, the board
# view for a PureRef board and the 3D view for a model, each drawn. The page
# reports what it drew to the back end's trace; screenshots are left for people.
#   preview_tiles_window.sh <executable> <screenshot folder> <CLIP document> <board>
set -uo pipefail

. "$(dirname "$0")/../../scripts/private_display.sh"
in_private_display "$0" "$@"

exe=$2
shots=$3
clip=$4
board=$5
mkdir -p "$shots"
mixed=$XDG_RUNTIME_DIR/mixed
paint=$XDG_RUNTIME_DIR/paint
python3 "$(dirname "$0")/make_mixed_folder.py" tiles "$mixed" "$clip" || exit 1
python3 "$(dirname "$0")/make_mixed_folder.py" paint "$paint" "$clip" "$board" || exit 1

start_window "$exe" "/l=$mixed"

status=0
fail() { echo "preview and tiles window: $1"; status=1; }
wait_for 'command list_dir from main' 60 || fail "the folder was never listed"
win=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
close_welcome_tour "$win" || fail "the welcome tour of the first start did not show and close"
sleep 1
# Waits up to SECONDS for the page's report holding KEY, prints it and fails
# with WHY unless it holds WANT; answers 1 when no report came.
checked_report() {
  local key=$1 seconds=$2 want=$3 why=$4 line
  wait_for "page timing from main: {$key" "$seconds" || return 1
  line=$(grep "page timing from main: {$key" "$log" | tail -1)
  echo "$line"
  echo "$line" | grep -q "$want" || fail "$why: $line"
}
keys() { xdotool windowfocus --sync "$win" key --window "$win" "$@" || fail "no key reached the window"; }

# The thumbnail view of the mixed folder: every tile a picture.
keys ctrl+3
checked_report '"tiles"' 90 '"tiles":16,"pictures":16,"missing":\[\]' "not every tile drew its picture" ||
  fail "the thumbnail view never reported its tiles"
import -window root "$shots/preview-tiles-window.png" || fail "no screenshot"

# The quick preview of a PSD, a model, a board and a CLIP file (in name order).
"$exe" "/l=$paint" >/dev/null 2>&1
wait_for "command list_dir from main" 30
sleep 1
keys ctrl+1
sleep 0.5
keys ctrl+q
for expected in 'psd","name":"art.psd' 'model","name":"cube.obj' 'pur","name":"page.pur' 'psd","name":"paint.clip'; do
  keys Down
  if checked_report "\"quickview\":{\"kind\":\"$expected\"" 60 '"drawn":true' "the quick preview did not draw"; then
    import -window root "$shots/preview-$(echo "$expected" | sed 's/.*name":"//').png" || fail "no screenshot"
  else
    fail "the quick preview never showed the view of $expected"
  fi
done

stop_window
[ $status -eq 0 ] || tail -60 "$log"
exit $status
