#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
set -euo pipefail
packages=(
  cmake make g++ binutils pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev
  clang-14 libclang-rt-14-dev        # libFuzzer targets
  mdbtools python3 python3-dbfread   # independent readers the corpus tests compare with
  qt6-base-dev libgl-dev             # the desktop programs (Qt 6 Widgets, Qt Test)
  fonts-dejavu-core                  # a font for the offscreen windows of the GUI tests
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
