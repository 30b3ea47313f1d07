#!/bin/sh
# Runs a command under a session bus of its own, as on a desktop, whose accessibility bus is its
# own too: at-spi-bus-launcher puts the bus's socket in the runtime folder, and without one in
# ~/.cache/at-spi/bus, a path every session of the machine would share (each launcher taking it
# from the last, and the toolkit of another session's app waiting on a bus that is gone).
set -eu
runtime=$(mktemp -d "${TMPDIR:-/tmp}/dosiris-session-XXXXXX")
trap 'rm -rf "$runtime"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$@"
