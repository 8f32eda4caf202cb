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
  desktop-file-utils                 # desktop-file-validate: the install test checks the entry
  locales                            # the locales the tests pin (below)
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

# The locales whose number and date texts the tests check; a test skips when its locale is
# missing. Each is uncommented in /etc/locale.gen (or added) and generated once.
test_locales=(de_DE.UTF-8 en_US.UTF-8)
installed=$(locale -a 2>/dev/null | sed 's/\.utf8$/.UTF-8/')
wanted=()
for l in "${test_locales[@]}"; do
  grep -qx "$l" <<<"$installed" || wanted+=("$l")
done
if [ ${#wanted[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  for l in "${wanted[@]}"; do
    line="$l ${l#*.}"
    if grep -qx "# *$line" /etc/locale.gen; then
      $SUDO sed -i "s/^# *$line\$/$line/" /etc/locale.gen
    elif ! grep -qx "$line" /etc/locale.gen; then
      echo "$line" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen >/dev/null
fi
