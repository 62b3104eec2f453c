#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with apt-get, checks
# that both programs run, that the desktop entry validates and that the man
# page covers every option of `c2e --help`, then removes the package again.
# Needs root (or sudo).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/package
sudo=()
((EUID == 0)) || sudo=(sudo)

"$root/scripts/deps.sh" test

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/c2e_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/c2e_*.deb)
echo "built $(basename "$deb")"
dpkg-deb --field "$deb" Depends Recommends

cleanup() { "${sudo[@]}" apt-get remove -y -qq c2e >/dev/null 2>&1 || true; }
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$deb" >/dev/null

failures=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

version=$(sed -n 's/^project(c2e VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
check "c2e --version names $version" bash -c "/usr/bin/c2e --version | grep -qF '$version'"
check "c2e converts the sample" bash -c \
  "/usr/bin/c2e '$root/tests/golden/sample.c' | cmp -s - '$root/tests/golden/sample.e'"
# The window runs until it is closed: alive after two seconds means it started.
check "c2e-gui starts" bash -c \
  "QT_QPA_PLATFORM=offscreen timeout 2 /usr/bin/c2e-gui; test \$? -eq 124"
check "desktop entry validates" desktop-file-validate /usr/share/applications/c2e.desktop
check "license installed as the copyright file" \
  cmp -s /usr/share/doc/c2e/copyright "$root/LICENSE"
check "icon installed" test -f /usr/share/icons/hicolor/scalable/apps/c2e.svg
man_page=/usr/share/man/man1/c2e.1.gz
check "man page installed" test -f "$man_page"
for option in $(/usr/bin/c2e --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  check "man page documents $option" bash -c "zcat '$man_page' | sed 's/\\\\-/-/g' | grep -qF -- '$option'"
done

if ((failures)); then
  echo "package: $failures checks failed"
  exit 1
fi
echo "package: all checks passed"
