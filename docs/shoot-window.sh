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
