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

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZENDLE_BENCH_BUILD_DIR:-$ROOT/build-bench-phrase}"
JS_PACKAGE="chrono-node@${CHRONO_NODE_VERSION:-2.10.3}"

"$ROOT/scripts/setup.sh"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "bench_phrase_js: installing nodejs npm"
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
  echo "bench_phrase_js: warning: $BUILD is a '$build_type' build; timings want Release" >&2
fi
ninja -C "$BUILD" phrase_bench

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

echo "bench_phrase_js: installing $JS_PACKAGE into a temporary folder"
mkdir -p "$WORK/js"
echo '{"private": true}' > "$WORK/js/package.json"
(cd "$WORK/js" && npm install --no-audit --no-fund --no-package-lock --loglevel=error "$JS_PACKAGE" >/dev/null)

"$BUILD/bench/phrase_bench" --dump-phrases="$WORK/phrases.json"
"$BUILD/bench/phrase_bench" --benchmark_out="$WORK/ours.json" --benchmark_out_format=json
TZ=America/New_York node "$ROOT/scripts/bench_phrase_js/run.mjs" "$WORK/js" "$WORK/phrases.json" "$WORK/ours.json"
