#!/usr/bin/env bash
# The long runs kept out of `make test` (`make soak`):
#   fuzz         each libFuzzer target for DOSIRIS_SOAK_FUZZ_SECONDS (600) and at least
#                DOSIRIS_SOAK_FUZZ_MIN_RUNS inputs (1000000), from the committed seeds plus the
#                corpus grown by earlier soaks (<build>/fuzz-soak-corpus)
#   interaction  the randomised interaction test for DOSIRIS_SOAK_ACTIONS actions (10000) in each
#                engine, with the PSS of the engine's processes at the start, after 1,000 actions
#                and at the end, and the growth from 1,000 to the end; the seed is
#                DOSIRIS_RANDOM_SEED or a fresh one, printed for replay
#   properties   the front end's property tests with a fresh seed each and
#                DOSIRIS_SOAK_PROPERTY_FACTOR (50) times their runs; a counterexample is printed
#                with the seed and path that replay it
# DOSIRIS_SOAK_PARTS chooses the parts ("properties fuzz interaction"); DOSIRIS_BUILD_DIR the build
# tree.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${DOSIRIS_BUILD_DIR:-$PWD/build/dev}
parts=${DOSIRIS_SOAK_PARTS:-properties fuzz interaction}
seconds=${DOSIRIS_SOAK_FUZZ_SECONDS:-600}
min_runs=${DOSIRIS_SOAK_FUZZ_MIN_RUNS:-1000000}
summary=()
failed=0
output=$(mktemp)
trap 'rm -f "$output"' EXIT

soak_fuzzer() {
  local target=$1 total=0 status=0 started=$SECONDS line runs
  export DOSIRIS_FUZZ_CORPUS=$build/fuzz-soak-corpus/$target
  local args=(-max_total_time="$seconds")
  # A slow target gets more time until it has seen enough inputs.
  while :; do
    tests/fuzz/run-fuzzer.sh "$build/sanitized/${target}_fuzzer" "tests/fuzz/corpus/$target" \
      "$build/fuzz-artifacts/$target" "${args[@]}" | tee "$output"
    status=${PIPESTATUS[0]}
    line=$(tail -1 "$output")
    runs=$(sed -n 's/.*: \([0-9]*\) executions.*/\1/p' <<<"$line")
    total=$((total + ${runs:-0}))
    [ "$status" -ne 0 ] || [ "$total" -ge "$min_runs" ] && break
    args=(-runs=$((min_runs - total)))
  done
  local crashes=0
  [ "$status" -eq 0 ] || { crashes=1; failed=1; }
  summary+=("fuzz $target: $total executions in $((SECONDS - started)) s, $crashes crashes (exit $status), corpus $(ls "$DOSIRIS_FUZZ_CORPUS" | wc -l) inputs")
}

if [[ " $parts " == *" properties "* ]]; then
  started=$SECONDS
  DOSIRIS_PROPERTY_SEED=fresh DOSIRIS_PROPERTY_RUNS_FACTOR=${DOSIRIS_SOAK_PROPERTY_FACTOR:-50} \
    node --test --test-reporter=spec $(find tests/frontend -name '*.test.js' | sort) | tee "$output"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || failed=1
  summary+=("properties: fresh seeds ($(grep -o 'property seed [0-9]*' "$output" | cut -d' ' -f3 | tr '\n' ' ')), exit $status in $((SECONDS - started)) s")
fi

if [[ " $parts " == *" fuzz "* ]]; then
  for target in serve brotli_decode; do soak_fuzzer "$target"; done
fi

if [[ " $parts " == *" interaction "* ]]; then
  seed=${DOSIRIS_RANDOM_SEED:-$(( $(date +%s) % 2147483647 ))}
  for engine in webkit chromium; do
    DOSIRIS_BUILD_DIR=$build node tests/soak/interaction.js "$engine" "${DOSIRIS_SOAK_ACTIONS:-10000}" "$seed" | tee "$output"
    [ "${PIPESTATUS[0]}" -eq 0 ] || failed=1
    summary+=("$(tail -1 "$output")")
  done
fi

echo
echo "soak summary"
printf '  %s\n' "${summary[@]}"
exit "$failed"
