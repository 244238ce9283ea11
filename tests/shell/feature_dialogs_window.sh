#!/usr/bin/env bash
# The dialogs that the window's features keep in folders of their own load
# and run in the real window under Xvfb, driven with xdotool as a user would:
# the palette opens the NFC sheet, which scans the folder for decomposed
# names; Alt+F7 opens the search sheet, which starts a search under the folder.
#   feature_dialogs_window.sh <executable> <screenshot folder>
set -uo pipefail

. "$(dirname "$0")/../../scripts/private_display.sh"
in_private_display "$0" "$@"

exe=$2
shots=$3
mkdir -p "$shots"
files=$(mktemp -d /tmp/bm-features-XXXXXX)
convert -size 48x40 "xc:#30a0c0" "$files/pic1.png"
# A name written decomposed (NFD), as some systems store Korean names.
python3 -c 'import sys, unicodedata; open(sys.argv[1] + "/" + unicodedata.normalize("NFD", "한글 메모.txt"), "w").close()' "$files"
start_window "$exe" "/L=$files" "/R=$files"

status=0
fail() {
  echo "feature_dialogs: $1"
  import -window root "$shots/feature-dialogs-failure.png" 2>/dev/null
  status=1
}
done_with() {
  stop_window
  rm -rf "$files"
  [ $status -eq 0 ] || cat "$log"
  exit $status
}

wait_for 'page loaded bmapp://localhost/index.html in main' || { fail "the page did not load"; done_with; }
wait_for 'answer cli_args' || fail "the page did not start"
sleep 2  # the panels list and paint
main=$(xdotool search --onlyvisible --name '^brindlemoss$' | head -1)
close_welcome_tour "$main" || fail "the welcome tour of the first start did not show and close"

# ---- the NFC sheet, from the palette --------------------------------------------------------

xdotool windowfocus --sync "$main"
xdotool key ctrl+p
sleep 0.5
xdotool type --delay 30 'nfc'
sleep 0.8
xdotool key Return
wait_for "command scan_nfd from main" 20 || fail "the NFC sheet did not scan the folder"
sleep 1  # the sheet shows the decomposed name
import -window root "$shots/nfc-sheet.png"
xdotool key Escape
sleep 0.5

# ---- the search sheet, from its key -----------------------------------------------------------

xdotool windowfocus --sync "$main"
xdotool key alt+F7
sleep 1
xdotool type --delay 30 'pic'
wait_for "command search_start from main" 20 || fail "the search sheet did not start a search"
sleep 1  # the hits arrive
import -window root "$shots/search-sheet.png"
done_with
