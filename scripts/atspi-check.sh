#!/usr/bin/env bash
# Starts the window under Xvfb with Qt's accessibility bridge always on and reads its
# AT-SPI tree with scripts/atspi-tree.py, as a screen reader would see it: every
# interactive control must have a name.
#
# The Debian python3 runs the reader: python3-pyatspi is installed for it.
# Usage: scripts/atspi-check.sh [--dump] [-- PROGRAM ARGUMENTS...]
#   --dump   prints the whole tree, one line per node: role and name
#   after --, arguments for the program (--verify SHA256SUMS opens the verification window too)
#   BUILD=DIR takes DIR/bin/dorvane (default build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --gui-tools >/dev/null
program=$(cd "${BUILD:-build/asan}/bin" && pwd)/dorvane
tmp=$(mktemp -d)
display=95
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$tmp"' EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# A settings folder of its own: the program's folder may hold a Settings.ini of another run.
mkdir -p "$tmp/config"
reader_args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do reader_args+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  sleep 1
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME="$2/config"
  reader_args=(${3:-})
  "$1" "${@:4}" &
  app=$!
  /usr/bin/python3 scripts/atspi-tree.py dorvane "${reader_args[@]}"
  status=$?
  kill $app
  exit $status' _ "$program" "$tmp" "${reader_args[*]:-}" "$@"
