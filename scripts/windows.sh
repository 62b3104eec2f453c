#!/usr/bin/env bash
# Cross-builds c2e for 64-bit Windows into build/windows, runs its tests under
# Wine and makes the Windows packages, installing the Debian packages it needs.
# The window test runs on a virtual X display (Xvfb) with a window manager.
#
# Example: scripts/windows.sh        (C2E_JOBS=2 scripts/windows.sh on a busy machine)
#          scripts/windows.sh --screenshot   also renews docs/screenshot-windows.png
set -euo pipefail
screenshot=0
[[ ${1:-} == --screenshot ]] && screenshot=1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${C2E_JOBS:-$(nproc)}
build=$root/build/windows

scripts/deps.sh windows

echo "== cross build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DC2E_WERROR=ON -DC2E_BUILD_CLI=ON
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
scripts/wine-fonts.sh
# regedit's server stays a few seconds after it, with a desktop the size of
# the display regedit saw, 1024 x 768 when it saw none: a test that found
# it still running had its window sized for that desktop (in one CI run a
# window 1508 pixels wide came out 1038 wide, three times). The tests get a
# server of their own, on the display below.
wineserver --wait

# The window test needs a display and a window manager; the screen holds
# the window at 150 % too.
source scripts/virtual-display.sh
start_virtual_display 1920x1080
start_window_manager
# One Wine server for all the tests, its first start (services, the desktop
# window) done before any test's clock runs.
wineserver -p 120 2>/dev/null || true  # or the one already running
wine cmd /c exit

# Wine now and then fails to start a test program at all (a failure in
# about 20 ms with no output, seen once in a CI run on a passing test), so a
# failed test gets up to two more runs; a real fault fails all three.
ctest --test-dir "$build" --output-on-failure -j"$jobs" --repeat until-pass:3

if ((screenshot)); then
  echo "== docs/screenshot-windows.png"
  wine "$build/app/c2e-gui.exe" >"$work/gui.log" 2>&1 &
  gui_pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vornix' | head -1)
  sleep 1
  # The middle of 转换钮, at (464, 16) size 64 x 328 in the client area.
  xdotool mousemove --window "$window" 496 180 click 1
  sleep 0.5
  xdotool mousemove 1900 1000
  sleep 0.3
  import -window "$window" -frame docs/screenshot-windows.png
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  wait "$gui_pid"
fi

echo "== c2e.exe against the Linux c2e"
# Only the filter, built natively beside the cross build.
cmake -S . -B "$build/linux-c2e" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DC2E_BUILD_APP=OFF >/dev/null
cmake --build "$build/linux-c2e" -j"$jobs" --target c2e
scripts/windows-compare.sh "$build/cli/c2e.exe" "$build/linux-c2e/cli/c2e"

echo "== packages"
(cd "$build" && cpack -G "ZIP;NSIS" >/dev/null)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
zip=$build/c2e-$version-win64.zip
installer=$build/c2e-$version-win64.exe

echo "== package check"
# The zip holds the programs, the README and the license, in one folder.
files=(c2e-gui.exe README.md LICENSE.txt)
[[ -f $build/cli/c2e.exe ]] && files+=(c2e.exe)
listing=$(unzip -l "$zip")
for file in "${files[@]}"; do
  grep -q " c2e-$version-win64/$file\$" <<<"$listing" || { echo "$zip lacks $file" >&2; exit 1; }
done
# The installer installs silently, with its Start-menu entry and uninstaller,
# and the uninstaller takes everything away again.
target='C:\c2e-package-check'
target_unix=$(winepath -u "$target")
rm -rf "$target_unix"
wine "$installer" /S "/D=$target"
for file in "${files[@]}" Uninstall.exe; do
  [[ -f $target_unix/$file ]] || { echo "the installer left no $file" >&2; exit 1; }
done
shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname 'c2e.lnk' | head -1)
[[ -n $shortcut ]] || { echo "the installer made no Start-menu entry" >&2; exit 1; }
# The uninstaller runs on from a copy of itself and returns at once.
wine "$target_unix/Uninstall.exe" /S
for _ in $(seq 50); do [[ -e $target_unix/c2e-gui.exe || -e $shortcut ]] || break; sleep 0.2; done
[[ ! -e $target_unix/c2e-gui.exe && ! -e $shortcut ]] || { echo "the uninstaller left files" >&2; exit 1; }
echo "$(basename "$zip") and $(basename "$installer") in $build: checked"
# Wine's processes end before the display they are connected to.
wineserver -k
