#!/usr/bin/env bash
# Runs every benchmark in this folder and prints its figures. Benchmarks measure; they never fail on a figure.
# DOSIRIS_BUILD_DIR names the preset's build folder (default: build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
DOSIRIS_BUILD_DIR=$(realpath -m "${DOSIRIS_BUILD_DIR:-build/dev}")
export DOSIRIS_BUILD_DIR
shopt -s nullglob
for bench in bench/*.bench.js; do
  echo "== $bench"
  node "$bench"
done
for bench in bench/*.bench.sh; do
  echo "== $bench"
  bash "$bench"
done
