#!/usr/bin/env bash
# Runs the event phrase benchmark (bench/phrase_bench.cpp) side by side with the chrono-node
# package on the English phrases of the same set, and prints both throughputs and the ratio.
#
#   scripts/bench_phrase_js.sh
#
# The JavaScript package is installed from the npm registry into a temporary folder made with
# mktemp (removed on exit); nothing of it enters the source tree. Environment:
#   ZENDLE_BENCH_BUILD_DIR   Release build folder for phrase_bench (default: build-bench-phrase)
#   CHRONO_NODE_VERSION      the version installed (default: 2.10.3)
# Exit status: 0 when ours parses the English phrases at least 10 times as fast, 1 otherwise.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/bench_js_common.sh"
bench_js_prepare bench_phrase_js phrase_bench build-bench-phrase "chrono-node@${CHRONO_NODE_VERSION:-2.10.3}"

"$BUILD/bench/phrase_bench" --dump-phrases="$WORK/phrases.json"
"$BUILD/bench/phrase_bench" --benchmark_out="$WORK/ours.json" --benchmark_out_format=json
TZ=America/New_York node "$ROOT/scripts/bench_phrase_js/run.mjs" "$WORK/js" "$WORK/phrases.json" "$WORK/ours.json"
