# Sourced by the scripts that show a window: a virtual X display (Xvfb) on a
# free display number, and the work folder and processes it leaves behind.
#   source scripts/virtual-display.sh
#   start_virtual_display 1280x720   # exports DISPLAY
#   start_window_manager             # openbox, when installed; 1 if started
# Everything started is stopped, and $work removed, when the script exits.

work=$(mktemp -d)
pids=()
cleanup() {
  # Last started first: the window manager and the programs before the display.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display() {
  # Xvfb picks a free display number and writes it to fd 3.
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$work/display")
  unset WAYLAND_DISPLAY
}

start_window_manager() {
  command -v openbox >/dev/null || return 1
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    xwininfo -root -tree 2>/dev/null | grep -qi openbox && break
    sleep 0.1
  done
}
