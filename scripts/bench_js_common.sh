# Shared steps of the side-by-side benchmark scripts (sourced, not run): installs Node.js when
# missing, builds one benchmark program in a Release folder, and installs one npm package into a
# temporary folder that is removed on exit. The npm package is never put into the tree.
#
# After `bench_js_prepare NAME TARGET DEFAULT_BUILD_DIR PACKAGE`:
#   ROOT    the source tree
#   BUILD   the build folder ($ZENDLE_BENCH_BUILD_DIR, else DEFAULT_BUILD_DIR under ROOT)
#   WORK    the temporary folder; the package is installed in "$WORK/js"

bench_js_prepare() {
  local name="$1" target="$2" default_build="$3" package="$4"
  ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  BUILD="${ZENDLE_BENCH_BUILD_DIR:-$ROOT/$default_build}"

  "$ROOT/scripts/setup.sh"
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "$name: installing nodejs npm"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends nodejs npm
  fi

  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  local build_type
  build_type="$(grep -E '^CMAKE_BUILD_TYPE:' "$BUILD/CMakeCache.txt" | cut -d= -f2)"
  if [ "$build_type" != "Release" ]; then
    echo "$name: warning: $BUILD is a '$build_type' build; timings want Release" >&2
  fi
  ninja -C "$BUILD" "$target"

  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT

  echo "$name: installing $package into a temporary folder"
  mkdir -p "$WORK/js"
  echo '{"private": true}' > "$WORK/js/package.json"
  (cd "$WORK/js" && npm install --no-audit --no-fund --no-package-lock --loglevel=error "$package" >/dev/null)
}
