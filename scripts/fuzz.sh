#!/usr/bin/env bash
# Builds a fuzz target of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own, and runs it for a bounded time
# over its seed corpus (fuzz/corpus/<name without _fuzz>).
#
#   scripts/fuzz.sh [TARGET] [SECONDS]     e.g. scripts/fuzz.sh merge_fuzz 300
#
# TARGET defaults to merge_fuzz, SECONDS to 60 (either may come first). Environment:
#   ZENDLE_FUZZ_BUILD_DIR   build folder (default: build-fuzz in the source tree)
#   ZENDLE_FUZZ_TIMEOUT     seconds one input may take before it counts as a hang (default 10)
#   ZENDLE_FUZZ_FLAGS       further libFuzzer flags, e.g. "-jobs=4 -workers=4"
# New inputs the fuzzer finds go to <build>/corpus/<target>, crashes and hangs to
# <build>/artifacts/; the seed corpus in the tree is only read. Exit status: 0 when the run ended
# clean, libFuzzer's non-zero status when it found a crash, a hang or a leak.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TARGET="merge_fuzz"
SECONDS_TO_RUN=60
for arg in "$@"; do
  if [[ "$arg" =~ ^[0-9]+$ ]]; then
    SECONDS_TO_RUN="$arg"
  elif [[ "$arg" =~ ^[A-Za-z0-9_]+$ ]]; then
    TARGET="$arg"
  else
    echo "usage: $0 [TARGET] [SECONDS]" >&2
    exit 2
  fi
done
if [[ "$TARGET" != *_fuzz ]]; then TARGET="${TARGET}_fuzz"; fi
if [ ! -f "$ROOT/fuzz/$TARGET.cpp" ]; then
  echo "fuzz: no target fuzz/$TARGET.cpp" >&2
  exit 2
fi
BUILD="${ZENDLE_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
HANG_TIMEOUT="${ZENDLE_FUZZ_TIMEOUT:-10}"

# The project's own packages, then clang with its libFuzzer and sanitizer runtimes. Clang 16:
# Debian's default clang (14) cannot compile std::source_location from the system's libstdc++.
"$ROOT/scripts/setup.sh"
CLANG_VERSION=16
CC_FUZZ="clang-$CLANG_VERSION"
CXX_FUZZ="clang++-$CLANG_VERSION"
PACKAGES=("clang-$CLANG_VERSION" "libclang-rt-$CLANG_VERSION-dev")
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "fuzz: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Everything is compiled with coverage instrumentation (fuzzer-no-link) and the sanitizers. The
# targets link libFuzzer's runtime without its main (last on the link line), and the driver's main()
# calls into it (ZENDLE_FUZZ_WITH_LIBFUZZER); a plain -fsanitize=fuzzer link would bring a second
# main() into every program, CMake's compiler checks included.
SAN="address,undefined"
CFLAGS_FUZZ="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,$SAN -fno-sanitize-recover=undefined"
FUZZER_LIB="$("$CXX_FUZZ" -print-runtime-dir)/libclang_rt.fuzzer_no_main-$(uname -m).a"
if [ ! -f "$FUZZER_LIB" ]; then
  echo "fuzz: libFuzzer runtime $FUZZER_LIB not found" >&2
  exit 1
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER="$CC_FUZZ" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$CFLAGS_FUZZ" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$CFLAGS_FUZZ -DZENDLE_FUZZ_WITH_LIBFUZZER" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$SAN" \
  -DCMAKE_CXX_STANDARD_LIBRARIES="$FUZZER_LIB" >/dev/null

# Only the target to run: another target that fails to build does not stop this one.
ninja -C "$BUILD" "$TARGET"

SEEDS="$ROOT/fuzz/corpus/${TARGET%_fuzz}"
WORK="$BUILD/corpus/$TARGET"
ARTIFACTS="$BUILD/artifacts"
mkdir -p "$WORK" "$ARTIFACTS"
corpora=("$WORK")
if [ -d "$SEEDS" ]; then corpora+=("$SEEDS"); fi

echo "fuzz: running $TARGET for ${SECONDS_TO_RUN}s (hang limit ${HANG_TIMEOUT}s per input)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# shellcheck disable=SC2086
"$BUILD/fuzz/$TARGET" \
  -max_total_time="$SECONDS_TO_RUN" \
  -timeout="$HANG_TIMEOUT" \
  -print_final_stats=1 \
  -artifact_prefix="$ARTIFACTS/$TARGET-" \
  ${ZENDLE_FUZZ_FLAGS:-} \
  "${corpora[@]}"
