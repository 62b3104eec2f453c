#!/usr/bin/env bash
# Photographs the real window under a virtual X display:
#   docs/screenshot-start.png  the window as it opens (the sample in d1);
#   docs/screenshot.png        the same window after one click on 转换.
#   scripts/screenshot.sh [path/to/c2e-gui]
# Without an argument it builds build/release/app/c2e-gui first. Openbox, when
# installed, draws the frame; the script then also checks the frame's outer
# size, closes the window through the window manager and checks that the
# program exits with status 0.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
gui=${1:-}
if [[ -z $gui ]]; then
  build=$root/build/release
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DC2E_BUILD_APP=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target c2e-gui
  gui=$build/app/c2e-gui
fi
for tool in Xvfb xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh test" >&2; exit 1; }
done

source "$root/scripts/virtual-display.sh"
start_virtual_display 1280x720
export QT_QPA_PLATFORM=xcb

framed=0
if start_window_manager; then
  framed=1
fi

"$gui" >"$work/gui.log" 2>&1 &
gui_pid=$!
pids+=("$gui_pid")
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vornix' | head -1)
sleep 1  # first paint, and the frame fitted once the window manager reports it

shoot() {
  if ((framed)); then
    import -window "$window" -frame "$1"
  else
    import -window "$window" "$1"
  fi
}

mkdir -p "$root/docs"
shoot "$root/docs/screenshot-start.png"
# The middle of 转换钮, at (464, 16) size 64 x 328 in the client area.
xdotool mousemove --window "$window" 496 180 click 1
sleep 0.5
shoot "$root/docs/screenshot.png"
xdotool mousemove 1200 700  # off the window, so that no later shot shows hover
identify -format 'docs/screenshot.png: %wx%h\n' "$root/docs/screenshot.png"

if ((framed)); then
  xwininfo -id "$window" -frame | sed -n 's/^ *\(Absolute\|Width\|Height\)/  client \1/p'
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  status=0
  timeout 10 tail --pid="$gui_pid" -f /dev/null || { echo "c2e-gui did not exit" >&2; exit 1; }
  wait "$gui_pid" || status=$?
  echo "c2e-gui closed by the window manager, exit status $status"
  ((status == 0))
fi
