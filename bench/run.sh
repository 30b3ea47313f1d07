#!/usr/bin/env bash
# Runs every benchmark in this folder and prints its figures. Benchmarks measure; they never fail on a figure.
# DOSIRIS_BUILD_DIR names the preset's build folder (default: build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
DOSIRIS_BUILD_DIR=$(realpath -m "${DOSIRIS_BUILD_DIR:-build/dev}")
export DOSIRIS_BUILD_DIR
shopt -s nullglob
# Each under a session bus of its own, as the suites run: without one, WebKit's WebDriver session
# waited without end for its browser (the toolkit may wait on an accessibility bus that another
# session left behind in ~/.cache/at-spi).
for bench in bench/*.bench.js; do
  echo "== $bench"
  sh tests/support/session.sh node "$bench"
done
for bench in bench/*.bench.sh; do
  echo "== $bench"
  bash "$bench"
done
