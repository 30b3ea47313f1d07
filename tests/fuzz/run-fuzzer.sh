#!/usr/bin/env bash
# Runs one libFuzzer target from its committed seeds without writing into them: new inputs go to
# a scratch corpus that is dropped at the end (or to DOSIRIS_FUZZ_CORPUS, kept for the next run),
# crash inputs to ARTIFACTS.
# Usage: run-fuzzer.sh FUZZER SEED_DIR ARTIFACTS_DIR [libFuzzer options...]
# Prints "fuzz <name>: <executions> executions, exit <status>" as its last line.
set -uo pipefail
fuzzer=$1 seeds=$2 artifacts=$3
shift 3
mkdir -p "$artifacts"
log=$(mktemp)
if [ -n "${DOSIRIS_FUZZ_CORPUS:-}" ]; then
  scratch=$DOSIRIS_FUZZ_CORPUS
  mkdir -p "$scratch"
  trap 'rm -f "$log"' EXIT
else
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch" "$log"' EXIT
fi

"$fuzzer" -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" "$scratch" "$seeds" 2>&1 | tee "$log" |
  grep -E '^(INFO: Seed|#[0-9]+ +(INITED|DONE)|Done |==[0-9]+==ERROR|SUMMARY|stat::)' || true
status=${PIPESTATUS[0]}
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
echo "fuzz $(basename "$fuzzer"): ${runs:-0} executions, exit $status"
exit "$status"
