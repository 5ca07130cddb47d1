#!/usr/bin/env bash
# Refreshes the guide's pictures of the quick-send buttons and the Sequence panel, in English and
# in Chinese: a few buttons in each pane, and a sequence run to its end against an echo device
# on loopback, its steps listed with PASS and the dialogue in the network pane.
# docs/automation-screenshot.sh  (builds first; needs Xvfb, xdotool, ImageMagick and a CJK font,
# installed if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
. docs/shoot-window.sh
prepare_bench_shots "$0" 1500x760 "$@"

# The echo device: whatever a client sends comes back.
port=$((40000 + RANDOM % 20000))
socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" EXEC:cat &
helpers+=($!)

shoot() { # language code, picture name
  cat > "$work/tavrin.cfg" <<CFG
[Options]
Language=$1
sProtocol=2
ReceiveShowHex=1
ReceiveAutoReturn=1
ShowTimeStamps=1
ShowSentData=1
FrameGrouping=1
sProjectTitle_E=tavrin
sProjectTitle_C=tavrin
QuickSend1=AT|text|crlf||AT
QuickSend2=Version|text|crlf||AT+VERSION
QuickSend3=Read reg 0|hex|none|crc16-modbus|01 03 00 00 00 01
QuickSend4=Reset|text|crlf||AT+RESET
QuickSendL1=Ping|text|crlf||PING
QuickSendL2=Status|text|crlf||STATUS?
CFG
  DISPLAY=$display COMPORTS_DIR="$work/comports" XDG_CONFIG_HOME="$work/config" HOME="$work" \
    "$work/tavrin" &
  local pid=$!
  wait_for_window tavrin
  click 100 14  # Options
  click 115 285 # Sequence
  DISPLAY=$display xdotool search --name '^tavrin$' windowsize 1480 700
  sleep 1
  # A wider panel, so that the steps' words show whole: its edge dragged to the left.
  DISPLAY=$display xdotool mousemove 1121 366 mousedown 1 sleep 0.3 mousemove 1100 366 sleep 0.3 \
    mousemove 1000 366 sleep 0.3 mouseup 1
  sleep 0.5
  click 1250 200 # the sequence's text
  # Line by line: the display types a line end as a key of its own.
  local line
  while IFS= read -r line; do
    DISPLAY=$display xdotool type --delay 10 "$line"
    DISPLAY=$display xdotool key Return
  done <<SEQ
# Talk to the echo device
tcp 127.0.0.1:$port
send "AT\\r\\n"
expect "AT" 1000
repeat 2
  send hex 01 03 00 00 00 01 crc crc16-modbus
  expect hex 01 03 1000
end
close
SEQ
  click 1223 67 # Run
  sleep 3
  shoot_window tavrin "$2"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

shoot 0 tavrin-automation.png
shoot 1 tavrin-automation-chinese.png
