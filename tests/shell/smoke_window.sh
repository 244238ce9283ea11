#!/usr/bin/env bash
# Opens the real window under Xvfb: the page must load in WebKitGTK and its
# first command reach the back end; a later launch must exit 0 and be heard
# by the running instance; a screenshot of the screen is left for people.
#   smoke_window.sh <executable> <screenshot folder>
set -uo pipefail

. "$(dirname "$0")/../../scripts/private_display.sh"
in_private_display "$0" "$@"

exe=$2
shots=$3
mkdir -p "$shots"
start_window "$exe"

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
stop_window
code=$?
[ "$code" -eq 0 ] || fail "the first instance ended with $code"
[ $status -eq 0 ] || cat "$log"
exit $status
