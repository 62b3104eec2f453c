#!/usr/bin/env bash
# Cross-builds c2e for 64-bit Windows into build/windows, runs its tests under
# Wine and makes the Windows packages, installing the Debian packages it needs.
#
# Example: scripts/windows.sh        (C2E_JOBS=2 scripts/windows.sh on a busy machine)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${C2E_JOBS:-$(nproc)}
build=$root/build/windows

scripts/deps.sh windows

echo "== cross build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DC2E_WERROR=ON
cmake --build "$build" -j"$jobs"

echo "== tests under Wine"
# A prefix of the build's own, made once before the tests so that parallel
# tests do not race to create it. ctest passes the same prefix to Wine
# (CMAKE_CROSSCOMPILING_EMULATOR in the toolchain file).
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  # Without a display, wineboot would still try to open windows for the
  # Mono and Gecko installers; the tests need neither.
  WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= wineboot --init
  wineserver --wait
fi
ctest --test-dir "$build" --output-on-failure -j"$jobs"

echo "== packages"
