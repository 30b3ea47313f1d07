#!/usr/bin/env bash
# Runs every benchmark in this folder and prints its figures. Benchmarks measure; they never fail on a figure.
set -euo pipefail
cd "$(dirname "$0")/.."
export DOSIRIS_BUILD_DIR=${DOSIRIS_BUILD_DIR:-$PWD/build}
shopt -s nullglob
for bench in bench/*.bench.js; do
  echo "== $bench"
  node "$bench"
done
for bench in bench/*.bench.sh; do
  echo "== $bench"
  bash "$bench"
done
