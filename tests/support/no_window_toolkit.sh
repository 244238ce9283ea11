#!/usr/bin/env bash
# The suites that test commands run them without the window host: none of
# them may link GTK or WebKit (the application does, and the shell's own
# suite, which tests the host). Lists the suites that do and fails; fails
# too when it finds no suite at all.
#   no_window_toolkit.sh <build folder>
set -uo pipefail
build=${1:?build folder}
status=0
found=0
for suite in "$build"/tests/*/*_tests; do
  [ -x "$suite" ] || continue
  [ "$(basename "$suite")" = shell_tests ] && continue
  found=$((found + 1))
  linked=$(ldd "$suite" | grep -oE 'lib(gtk-3|gdk-3|webkit2gtk|javascriptcoregtk)[^ ]*' | sort -u | tr '\n' ' ')
  if [ -n "$linked" ]; then
    echo "$suite links $linked"
    status=1
  fi
done
[ "$found" -gt 0 ] || { echo "no test suite under $build/tests"; exit 1; }
[ "$status" -eq 0 ] && echo "$found command suites, none links GTK or WebKit"
exit $status
