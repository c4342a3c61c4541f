#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the application.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh"
build="${ZENDLE_BUILD_DIR:-$here/build}"
if [ -x "$build/apps/Zendle" ]; then
  exec "$build/apps/Zendle" "$@"
fi
echo "Zendle: the application is not built yet. The helper libraries and their tests are;"
echo "run scripts/test.sh to run the tests."
