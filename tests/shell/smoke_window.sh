#!/usr/bin/env bash
# Opens the real window under Xvfb: the page must load in WebKitGTK and its
# first command reach the back end; a later launch must exit 0 and be heard
# by the running instance; a screenshot of the screen is left for people.
#   smoke_window.sh <executable> <screenshot folder>
set -uo pipefail

if [ "${1:-}" != "--in-display" ]; then
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  mkdir -p "$home/run" && chmod 700 "$home/run"
  export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data \
    XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config BM_SHELL_TRACE=1
  xvfb-run -a -s '-screen 0 1600x1000x24' bash "$0" --in-display "$@"
  exit $?
fi

exe=$2
shots=$3
mkdir -p "$shots"
log=$HOME/shell.log
"$exe" 2>"$log" &
pid=$!

wait_for() {
  for _ in $(seq 1 300); do
    grep -q "$1" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

status=0
fail() { echo "smoke: $1"; status=1; }
wait_for 'page loaded bmapp://localhost/index.html in main' || fail "the page did not load"
wait_for 'command [^ ]* from main' || fail "no command arrived from the page"
"$exe" --smoke-second-launch "인자 둘"
later=$?
[ "$later" -eq 0 ] || fail "the later launch ended with $later"
wait_for 'later launch .*"--smoke-second-launch","인자 둘"' || fail "the later launch was not heard"
sleep 1  # lets the page paint its answers
import -window root "$shots/main-window.png" || fail "no screenshot"
kill -TERM "$pid"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "the first instance ended with $code"
[ $status -eq 0 ] || cat "$log"
exit $status
