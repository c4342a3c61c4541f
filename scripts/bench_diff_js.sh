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

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZENDLE_BENCH_BUILD_DIR:-$ROOT/build-bench-diff}"
JS_PACKAGE="diff-match-patch@1.0.5"

"$ROOT/scripts/setup.sh"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "bench_diff_js: installing nodejs npm"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
build_type="$(grep -E '^CMAKE_BUILD_TYPE:' "$BUILD/CMakeCache.txt" | cut -d= -f2)"
if [ "$build_type" != "Release" ]; then
  echo "bench_diff_js: warning: $BUILD is a '$build_type' build; timings want Release" >&2
fi
ninja -C "$BUILD" diff_bench

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

echo "bench_diff_js: installing $JS_PACKAGE into a temporary folder"
mkdir -p "$WORK/js"
echo '{"private": true}' > "$WORK/js/package.json"
(cd "$WORK/js" && npm install --no-audit --no-fund --no-package-lock --loglevel=error "$JS_PACKAGE" >/dev/null)

"$BUILD/bench/diff_bench" --dump-json="$WORK/inputs.json"
"$BUILD/bench/diff_bench" --benchmark_out="$WORK/ours.json" --benchmark_out_format=json
node "$ROOT/scripts/bench_diff_js/run.mjs" "$WORK/js" "$WORK/inputs.json" "$WORK/ours.json"
