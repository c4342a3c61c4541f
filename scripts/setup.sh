#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with. Idempotent and
# non-interactive: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  libicu-dev libsqlite3-dev libsodium-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev
  qt6-base-dev libqt6svg6 adwaita-icon-theme fonts-dejavu-core fonts-noto-cjk fonts-noto-cjk-extra fonts-open-sans fonts-arphic-ukai
  libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
