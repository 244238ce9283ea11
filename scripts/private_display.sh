# Sourced by the scripts that drive the real window under Xvfb.
#
#   in_private_display "$0" "$@"   re-runs the calling script inside a fresh
#                                  display with a private home and exits with
#                                  its status; inside, it returns at once and
#                                  the script's own arguments follow
#                                  "--in-display".
#   start_window EXE [ARGS...]     starts the window with its log in $log and
#                                  its process id in $pid.
#   wait_for PATTERN [SECONDS]     waits until $log holds PATTERN while the
#                                  process $pid lives (default 30 s).
#   stop_window                    ends the window and answers its exit code.
#   close_welcome_tour WINDOW      closes the welcome tour of a first start
#                                  with Escape, as a user would, once the
#                                  page reports it shown; waits until it is gone.

# The window's silent update check (30 s after start) asks a closed port on
# loopback, never the real update server.
BM_NO_UPDATES=http://127.0.0.1:9/latest.json

in_private_display() {
  local script=$1
  shift
  # Keys never repeat on this display (-r): a key whose release reaches the
  # server late, as under heavy load, would otherwise press again and again.
  [ "${1:-}" = "--in-display" ] && return 0
  private_home=$(mktemp -d)
  trap 'rm -rf "$private_home"' EXIT
  local home=$private_home
  mkdir -p "$home/run" && chmod 700 "$home/run"
  HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_CONFIG_HOME=$home/config BM_SHELL_TRACE=1 BM_UPDATE_ENDPOINT=$BM_NO_UPDATES \
    xvfb-run -a -s '-screen 0 1600x1000x24 -r' bash "$script" --in-display "$@"
  exit $?
}

start_window() {
  # Not in the home folder the window shows: each line written to it would
  # make the panel list that folder again.
  log=$XDG_RUNTIME_DIR/shell.log
  "$@" 2>"$log" &
  pid=$!
}

stop_window() {
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
}

wait_for() {
  local tenths=$(( ${2:-30} * 10 )) _
  for _ in $(seq 1 "$tenths"); do
    grep -q "$1" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

close_welcome_tour() {
  wait_for 'page event page-tour from main' 60 || return 1
  xdotool windowfocus --sync "$1" key --window "$1" Escape
  wait_for 'page event page-tour-closed from main' 10
}
