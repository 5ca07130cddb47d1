#!/usr/bin/env bash
# Refreshes the user guide's pictures of the bench window, in English and in Chinese, with data
# in both receive boxes: a pseudo-terminal line on the serial pane and a TCP peer on the
# network pane.
# docs/screenshots.sh  (builds first; needs Xvfb, ImageMagick and a CJK font, installed if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
. docs/shoot-window.sh
prepare_bench_shots "$0" "" "$@"

shoot() { # language code, picture name
  local port=$((40000 + RANDOM % 20000))
  cat > "$work/tavrin.cfg" <<CFG
[Options]
Language=$1
sProtocol=1
LocalPort=$port
ReceiveShowHex=0
ReceiveAutoReturn=1
ReceiveShowHexL=1
ShowTimeStamps=1
sCompanyName=AT+VERSION
sHomePageUrl=Hello from tavrin
sProjectTitle_E=tavrin
sProjectTitle_C=tavrin
CFG
  # The serial pane's COM1 is one end of a pseudo-terminal pair; the test writes the other.
  socat pty,raw,echo=0,link="$work/comports/com1" pty,raw,echo=0,link="$work/far-end" &
  helpers+=($!)
  for _ in $(seq 50); do [ -e "$work/far-end" ] && break; sleep 0.1; done
  DISPLAY=$display COMPORTS_DIR="$work/comports" XDG_CONFIG_HOME="$work/config" \
    "$work/tavrin" &
  local pid=$!
  wait_for_window tavrin
  click 40 181  # the serial pane's Open
  click 510 182 # the network pane's Listening
  printf 'OK\r\n+VERSION:2.1.0\r\n' > "$work/far-end"
  local address
  address=$(ss -ltnH "sport = :$port" | awk '{print $4; exit}')
  { printf 'hello from a peer'; sleep 0.5; printf 'temperature=21.5'; sleep 5; } |
    socat - "TCP:$address" &
  helpers+=($!)
  sleep 2
  shoot_window tavrin "$2"
  kill "$pid" "${helpers[@]}" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  helpers=()
  rm -f "$work/comports/com1" "$work/far-end"
}

shoot 0 tavrin-english.png
shoot 1 tavrin-chinese.png
