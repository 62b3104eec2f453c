#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing c2e need,
# only those that are missing. Usage: scripts/deps.sh [run|test|windows]
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libcli11-dev fonts-wqy-microhei)
if [[ "${1:-run}" == windows ]]; then
  # The cross build and its tests under Wine: no Qt, GoogleTest from source.
  packages=(cmake make g++ g++-mingw-w64-x86-64-posix wine wine64 nsis googletest
            libcli11-dev xvfb xauth openbox xdotool x11-utils imagemagick
            fonts-wqy-microhei zip)
elif [[ "${1:-run}" == test ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
             xvfb xauth x11-apps imagemagick help2man desktop-file-utils file
             x11-utils xdotool openbox time bc)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
