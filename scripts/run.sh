#!/usr/bin/env bash
# Starts the application built in the given build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "brindlemoss needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 2
fi
exec "$build/src/brindlemoss" "${@:2}"
