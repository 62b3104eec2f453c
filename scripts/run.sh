#!/usr/bin/env bash
# Builds c2e and opens its window: the one command to try it.
#   scripts/run.sh
# Installs what is missing (Qt 6, the CJK font; scripts/deps.sh run), builds a
# Release into build/release, then starts build/release/app/c2e-gui. Without a
# display it builds all the same, says how to convert from the shell instead,
# and exits with status 1, since the window it was asked for did not open.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/release

"$root/scripts/deps.sh" run
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DC2E_BUILD_APP=ON -DC2E_BUILD_CLI=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target c2e-gui c2e

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display found: the window needs a desktop session;" \
    "convert from the shell with ${build#"$root/"}/cli/c2e FILE" >&2
  exit 1
fi
exec "$build/app/c2e-gui" "$@"
