#!/usr/bin/env bash
# PDF, video and sound in the real window (WebKitGTK under Xvfb), opened as a
# user would with keys and the pointer: a one-page PDF drawn by the page in
# the F3 viewer, the quick preview and a viewer window of its own; a WebM
# (VP9/Opus) and an MP4 (H.264/AAC) that show their colour and play once
# their play button is pressed. What is drawn is checked in screenshots, the
# steps by the page's own trace. The clips are made here by ffmpeg.
#   media_window.sh <executable> <screenshot folder>
set -uo pipefail

. "$(dirname "$0")/../../scripts/private_display.sh"
in_private_display "$0" "$@"

exe=$2
shots=$3
mkdir -p "$shots"
files=$XDG_RUNTIME_DIR/media
mkdir -p "$files"

# Colours to find again on the screen: the PDF's page, the two films.
pdf_colour='#1f9e3b'
webm_colour='#d02828'
mp4_colour='#2848d0'
# The whole page in the PDF's colour.
python3 "$(dirname "$0")/make_pdf.py" "$files/doc.pdf" 400 300 "0.122 0.62 0.231 rg 0 0 400 300 re f" ||
  { echo "media window: no PDF made"; exit 1; }
clip() {  # <file> <colour> <codec arguments...>
  local out=$1 colour=$2
  shift 2
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=${colour/\#/0x}:s=320x240:r=25:d=6" \
    -f lavfi -i 'sine=f=440:d=6' "$@" -shortest -- "$out"
}
clip "$files/clip.webm" "$webm_colour" -c:v libvpx-vp9 -b:v 300k -c:a libopus || { echo "media window: ffmpeg made no WebM"; exit 1; }
clip "$files/film.mp4" "$mp4_colour" -c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart ||
  { echo "media window: ffmpeg made no MP4"; exit 1; }

start_window "$exe" "/L=$files" "/R=$files"

status=0
fail() {
  echo "media window: $1"
  import -window root "$shots/media-window-failure-$(date +%s%N).png" 2>/dev/null
  status=1
}
done_with() {
  stop_window
  cp "$log" "$shots/media-window.log"
  # The whole log on a failure: which windows opened and closed, and when.
  [ $status -eq 0 ] || { echo "--- shell log"; grep -v '^$' "$log"; }
  exit $status
}
count() { grep -c "$1" "$log"; }
# Waits until the log holds PATTERN more than N times.
wait_count() {  # <pattern> <n> <seconds>
  for _ in $(seq 1 $(($3 * 10))); do
    [ "$(count "$1")" -gt "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# The box ("WxH+X+Y", in screen pixels) of the pixels near a colour within
# the region WxH+X+Y of the screen, in a screenshot named NAME; "0x0+0+0"
# when there are none.
colour_box() {  # <name> <colour> <region>
  local shot=$shots/$1.png
  import -window root "$shot" || return 1
  local found
  found=$(convert "$shot" -crop "$3" +repage -fill black -opaque white -fuzz 8% -fill white -opaque "$2" \
    -fuzz 0 -fill black +opaque white -format '%@' info: 2>/dev/null)
  local at=${3#*+}
  local w=${found%%x*} rest=${found#*x}
  local h=${rest%%+*} pos=${rest#*+}
  echo "${w}x${h}+$((${pos%%+*} + ${at%%+*}))+$((${pos#*+} + ${at#*+}))"
}
box_at_least() {  # <box> <min width> <min height>
  local w=${1%%x*} rest=${1#*x}
  local h=${rest%%+*}
  [ "$w" -ge "$2" ] && [ "$h" -ge "$3" ]
}
# The middle of a box, as "x y".
box_middle() {
  local w=${1%%x*} rest=${1#*x}
  local h=${rest%%+*} at=${rest#*+}
  local x=${at%%+*} y=${at#*+}
  echo $((x + w / 2)) $((y + h / 2))
}
# Puts the left panel's cursor on row N (0 is the parent row) as a user would.
cursor_to() {
  xdotool windowfocus --sync "$main" key --window "$main" Home
  for _ in $(seq 1 "$1"); do xdotool key --window "$main" Down; done
  sleep 0.5
}

wait_for 'page loaded bmapp://localhost/index.html in main' 60 || { fail "the page did not load"; done_with; }
wait_for 'command list_dir' 60 || fail "the folder was never listed"
main=$(xdotool search --sync --onlyvisible --name '^brindlemoss$' | head -1)
close_welcome_tour "$main" || fail "the welcome tour of the first start did not show and close"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"  # X Y WIDTH HEIGHT of the main window
# Regions of the screen searched for colours: the viewer's box in the middle
# of the main window, the main window's right half, the whole screen.
middle="$((WIDTH * 3 / 4))x$((HEIGHT * 3 / 4))+$((X + WIDTH / 8))+$((Y + HEIGHT / 8))"
right_half="$((WIDTH / 2))x${HEIGHT}+$((X + WIDTH / 2))+$Y"
screen=1600x1000+0+0  # the private display's

# ---- the PDF: F3, then the quick preview ----------------------------------------------------

drawn='page event page-pdf-page from main'
cursor_to 2  # doc.pdf
xdotool key --window "$main" F3
wait_count "$drawn" 0 30 || fail "F3 drew no page of the PDF"
sleep 0.5
box=$(colour_box pdf-viewer "$pdf_colour" "$middle")
box_at_least "$box" 600 400 || fail "the PDF's page does not fill the viewer (its colour covers $box)"
xdotool key --window "$main" Escape
sleep 0.5

before=$(count "$drawn")
xdotool key --window "$main" ctrl+q
wait_count "$drawn" "$before" 30 || fail "the quick preview drew no page of the PDF"
sleep 0.5
box=$(colour_box pdf-preview "$pdf_colour" "$right_half")
# The pane is the panel's width beside the sidebar: the page fills it at 4:3.
box_at_least "$box" $((WIDTH * 3 / 10)) $((WIDTH * 3 / 10 * 3 / 4 - 4)) ||
  fail "the PDF's page does not fill the quick preview (its colour covers $box)"
xdotool key --window "$main" ctrl+q
sleep 0.5

# ---- the films: their first frame shows; the play button plays them --------------------------

play() {  # <row> <name> <colour>
  local advanced="page event page-media-advanced from main: {\"path\":\"$files/$2\""
  cursor_to "$1"
  xdotool key --window "$main" F3
  local box=0x0+0+0
  for _ in $(seq 1 60); do
    box=$(colour_box "$2-paused" "$3" "$middle")
    box_at_least "$box" 200 150 && break
    sleep 0.5
  done
  box_at_least "$box" 200 150 || { fail "$2 shows no frame of its colour (only $box)"; xdotool key Escape; return; }
  # The player's middle holds its play button.
  read -r px py <<<"$(box_middle "$box")"
  xdotool mousemove "$px" "$py" click 1
  wait_for "$advanced" 30 || fail "$2 did not play (its time never passed a second)"
  box=$(colour_box "$2-playing" "$3" "$middle")
  box_at_least "$box" 200 150 || fail "$2 playing shows no frame of its colour (only $box)"
  grep -q "page event page-media-error from main: {\"path\":\"$files/$2\"" "$log" && fail "$2 reported an error"
  xdotool key --window "$main" Escape
  sleep 0.5
}
play 1 clip.webm "$webm_colour"
play 3 film.mp4 "$mp4_colour"

# ---- the PDF in a viewer window of its own ----------------------------------------------------

# The setting "Open F3 view in a new window", through the command palette.
xdotool key --window "$main" ctrl+p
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
cursor_to 2
xdotool key --window "$main" F3
wait_for "page loaded bmapp://localhost/viewerwin.html?path=[^ ]*doc.pdf[^ ]* in viewerwin-" 20 ||
  { fail "F3 opened no viewer window"; done_with; }
wait_for 'page event page-pdf-page from viewerwin-' 30 || fail "the viewer window drew no page of the PDF"
sleep 0.5
box=$(colour_box pdf-window "$pdf_colour" "$screen")
box_at_least "$box" 600 400 || fail "the PDF's page does not fill the viewer window (its colour covers $box)"
done_with
