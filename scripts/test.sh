#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh"
build="${ZENDLE_BUILD_DIR:-$here/build}"
# Tests run headless and never touch the user's own folders.
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)"
