# Sourced by the scripts that refresh the guides' pictures: a private X display, and a picture of
# one program's main window on it. Expects to be called from the repository root.

# start_display [size]: an Xvfb display of its own (1024x700 unless a size is given) in $display,
# ended when the script exits.
start_display() {
  display=:$((90 + RANDOM % 9))
  Xvfb "$display" -screen 0 "${1:-1024x700}x24" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  sleep 1
}

# wait_for_window <window name>: waits for the largest window of that name, which must sit at the
# top left of the display (there is no window manager), and leaves its size in $geometry.
wait_for_window() {
  geometry=""
  for _ in $(seq 50); do
    geometry=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null |
      awk -v name="\"$1\"" '$0 ~ name {for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) print $i}' |
      sort -t x -k1,1nr | head -n 1)
    [ -n "$geometry" ] && break
    sleep 0.2
  done
}

# shoot_window <window name> <picture>: saves that window as docs/<picture>.
shoot_window() {
  wait_for_window "$1"
  # Keep the pointer off the window so that nothing shows a hint.
  DISPLAY=$display xdotool mousemove 1020 690
  sleep 1
  DISPLAY=$display import -window root -crop "${geometry%%+*}+0+0" +repage "docs/$2"
  echo "docs/$2"
}

# prepare_bench_shots <script> [display size] [arguments...]: what every picture of the bench
# needs first: the packages, a built program, a network of its own where only loopback is up
# (so the bench's default address and its peers never touch a real interface), a work folder
# holding a copy of the program (it keeps its settings beside itself, away from the user's)
# with its own port folder, and a display. Leaves $work and $helpers (pids ended on exit).
prepare_bench_shots() {
  local script=$1 size=${2:-}
  shift 2 || shift $#
  ensure_packages "${BUILD_PACKAGES[@]}" xvfb x11-utils xdotool imagemagick fonts-wqy-microhei \
    iproute2
  configure_and_build build
  if [ "$(id -u)" -eq 0 ] && [ -z "${SHOTS_IN_OWN_NETWORK:-}" ]; then
    exec unshare -n env SHOTS_IN_OWN_NETWORK=1 "$script" "$@"
  fi
  [ -n "${SHOTS_IN_OWN_NETWORK:-}" ] && ip link set lo up
  work=$(mktemp -d)
  cp build/bench/tavrin "$work/tavrin"
  mkdir -p "$work/comports" "$work/config"
  start_display $size
  helpers=()
  trap 'kill "$xvfb_pid" "${helpers[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
}

# click <x> <y>: a left click on the window, which sits at the top left of the display.
click() {
  DISPLAY=$display xdotool mousemove "$1" "$2" click 1
  sleep 0.5
}
