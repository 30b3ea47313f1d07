#!/usr/bin/env bash
# Runs a cross-built GoogleTest program under Wine and shows its report.
#   run_gtest.sh <build dir> <test.exe>
set -euo pipefail
. "$(dirname "$0")/wine-env.sh" "$1"
report="$build_dir/test-artifacts/windows/$(basename "$2" .exe).log"
status=0
"$wine64" "$2" --gtest_color=no </dev/null >"$report" 2>&1 || status=$?
cat "$report"
exit "$status"
