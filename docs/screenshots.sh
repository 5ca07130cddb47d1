#!/usr/bin/env bash
# Refreshes the user guide's pictures of the bench window, in English and in Chinese:
# docs/screenshots.sh  (builds first; needs Xvfb, ImageMagick and a CJK font, installed if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
. docs/shoot-window.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb x11-utils xdotool imagemagick fonts-wqy-microhei
configure_and_build build

work=$(mktemp -d)
# A copy of the program keeps its settings beside itself, away from the user's own.
cp build/bench/tavrin "$work/tavrin"
start_display
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

shoot() { # language code, picture name
  cat > "$work/tavrin.cfg" <<CFG
[Options]
Language=$1
sProtocol=1
ReceiveShowHex=0
sCompanyName=AT+VERSION
sHomePageUrl=Hello from tavrin
sProjectTitle_E=tavrin
sProjectTitle_C=tavrin
CFG
  DISPLAY=$display "$work/tavrin" &
  local pid=$!
  shoot_window tavrin "$2"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

shoot 0 tavrin-english.png
shoot 1 tavrin-chinese.png
