#!/usr/bin/env bash
# Hostile files in the real window (WebKitGTK under Xvfb), each shown in the
# quick preview as a user would (click the row, Ctrl+Q): a Markdown document,
# a Word document (numbering text that breaks out of its style rule, an
# alternative-format chunk with scripts, one of them a local file named
# through the file route) and an HTML page. A listener on 127.0.0.1 stands for
# a host on the internet. For each: the view shows (its green block or
# picture is on screen; the Markdown's local picture shows), nothing but the
# Markdown picture target reaches the listener, no script writes its file,
# and the window keeps its own look (none of the file's magenta).
#   hostile_window.sh <executable> <screenshot folder>
set -uo pipefail

. "$(dirname "$0")/../../scripts/private_display.sh"
in_private_display "$0" "$@"

exe=$2
shots=$3
here=$(dirname "$0")
mkdir -p "$shots"
files=$(mktemp -d /tmp/bm-hostile-XXXXXX)
asked=$XDG_RUNTIME_DIR/asked.log
: >"$asked"
python3 "$here/hostile_files.py" listen "$asked" "$XDG_RUNTIME_DIR/port" &
listener=$!
for _ in $(seq 1 50); do [ -s "$XDG_RUNTIME_DIR/port" ] && break; sleep 0.1; done
web=http://127.0.0.1:$(cat "$XDG_RUNTIME_DIR/port")
pwned=$files/pwned.txt
python3 "$here/hostile_files.py" make "$files" "$web" "$pwned"

status=0
fail() {
  echo "hostile window: $1"
  import -window root "$shots/hostile-window-failure-$case.png" 2>/dev/null
  status=1
}
# How many pixels of the screen have exactly this colour.
pixels() {
  import -window root "$XDG_RUNTIME_DIR/shot.png" 2>/dev/null
  convert "$XDG_RUNTIME_DIR/shot.png" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null || echo 0
}
wait_pixels() {  # <colour> <at least> <seconds>
  for _ in $(seq 1 $(($3 * 2))); do
    [ "$(pixels "$1")" -ge "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

first=1
for case in md docx html; do
  : >"$asked"
  start_window "$exe" "/l=$files/$case" "/r=$files/$case"
  wait_for 'page loaded bmapp://localhost/index.html in main' 60 || { fail "$case: the page did not load"; stop_window; continue; }
  wait_for 'answer cli_args' || fail "$case: the page did not start"
  sleep 2  # the panels list and paint
  main=$(xdotool search --onlyvisible --name '^brindlemoss$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$main")"
  if [ $first -eq 1 ]; then
    close_welcome_tour "$main" || fail "the welcome tour of the first start did not show and close"
    first=0
  fi
  xdotool mousemove $((X + 310)) $((Y + 222)) click 1
  sleep 0.3
  xdotool windowfocus --sync "$main" key --window "$main" ctrl+q
  # Markdown: the local picture; Word: the chunk's block in its frame; HTML: the page's block.
  wait_pixels '#00ff00' 15000 30 || fail "$case: the view did not show ($(pixels '#00ff00') green pixels)"
  sleep 3  # whatever the view would still fetch
  magenta=$(pixels '#ff00ff')
  [ "$magenta" -eq 0 ] || fail "$case: the file restyled the window ($magenta magenta pixels)"
  import -window root "$shots/hostile-window-$case.png" 2>/dev/null
  expected=""
  [ "$case" = md ] && expected="/ok.png"
  got=$(sort -u "$asked" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "$case: the listener was asked for: '$got' (expected '$expected')"
  [ -e "$pwned" ] && fail "$case: a script of the file ran (it wrote $pwned)"
  grep -q 'command write_text_file' "$log" && fail "$case: a script of the file invoked write_text_file"
  stop_window
  [ $status -eq 0 ] || { echo "--- shell log ($case)"; tail -40 "$log"; }
done

kill "$listener" 2>/dev/null
wait "$listener" 2>/dev/null
rm -rf "$files"
exit $status
