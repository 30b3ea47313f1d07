#!/usr/bin/env bash
# Prepares the build folder's Wine prefix once and keeps a Wine server running for the suites
# that follow (`start`), or stops it (`stop`).
#   wine-prefix.sh start|stop <build dir>
set -euo pipefail
. "$(dirname "$0")/wine-env.sh" "$2"

case "$1" in
  start)
    # Stays up between the suites, so that each Wine start does not pay for a new server; it
    # ends by itself ten minutes after the last program. One already running is used as it is.
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p600 </dev/null >>"$wine_log" 2>&1 || true
    "$wine64" wineboot --init </dev/null >>"$wine_log" 2>&1
    echo "Wine prefix ready: $WINEPREFIX"
    ;;
  stop)
    "$wineserver" -k </dev/null >>"$wine_log" 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop <build dir>" >&2
    exit 2
    ;;
esac
