#!/usr/bin/env bash
# Runs the diff and patch benchmark (bench/diff_bench.cpp) side by side with the reference
# JavaScript implementation of the same algorithm, checks that both produce identical diffs,
# patches and patched texts with the deadline off, and prints both timings and the speed ratio.
#
#   scripts/bench_diff_js.sh
#
# The JavaScript package is installed from the npm registry into a temporary folder made with
# mktemp (removed on exit); nothing of it enters the source tree. Environment:
#   ZENDLE_BENCH_BUILD_DIR   Release build folder for diff_bench (default: build-bench-diff)
# Exit status: 0 when every output matched, 1 when any differed.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/bench_js_common.sh"
bench_js_prepare bench_diff_js diff_bench build-bench-diff "diff-match-patch@1.0.5"

"$BUILD/bench/diff_bench" --dump-json="$WORK/inputs.json"
"$BUILD/bench/diff_bench" --benchmark_out="$WORK/ours.json" --benchmark_out_format=json
node "$ROOT/scripts/bench_diff_js/run.mjs" "$WORK/js" "$WORK/inputs.json" "$WORK/ours.json"
