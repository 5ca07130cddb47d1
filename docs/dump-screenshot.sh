#!/usr/bin/env bash
# Refreshes the guide's picture of the hex dump view: the network pane listening, a peer that
# sends two frames, the bench's own reply between them, with time stamps and sent data shown.
# docs/dump-screenshot.sh  (builds first; needs Xvfb, xdotool and ImageMagick, installed if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
. docs/shoot-window.sh
prepare_bench_shots "$0" 1300x700 "$@"

port=$((40000 + RANDOM % 20000))
cat > "$work/tavrin.cfg" <<CFG
[Options]
Language=0
sProtocol=1
LocalPort=$port
ReceiveShowHex=0
ReceiveShowDump=1
ShowTimeStamps=1
ShowSentData=1
FrameGrouping=1
sHomePageUrl=Hello, device!
sProjectTitle_E=tavrin
sProjectTitle_C=tavrin
CFG
DISPLAY=$display COMPORTS_DIR="$work/comports" XDG_CONFIG_HOME="$work/config" "$work/tavrin" &
pid=$!
wait_for_window tavrin
click 510 182 # the network pane's Listening
address=$(ss -ltnH "sport = :$port" | awk '{print $4; exit}')
{ printf '\x01\x03\x00\x00\x00\x0A\xC5\xCD'; sleep 1.5; printf 'OK\r\n+VERSION:2.1.0 build 0417\r\n'; sleep 5; } |
  socat - "TCP:$address" &
helpers+=($!)
sleep 0.8
click 901 503 # the network pane's Send
sleep 2
# Wide enough for the dump's rows on one line each: a wider window, most of it for the network
# pane (the splitter between the panes dragged to the left).
DISPLAY=$display xdotool search --name '^tavrin$' windowsize 1290 576
sleep 1
DISPLAY=$display xdotool mousemove 632 303 mousedown 1 sleep 0.3 mousemove 600 303 sleep 0.3 mousemove 240 303 sleep 0.3 mouseup 1
sleep 1
shoot_window tavrin tavrin-dump.png
kill "$pid" "${helpers[@]}" 2>/dev/null || true
