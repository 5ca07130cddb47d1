#!/usr/bin/env bash
# Refreshes the help page's picture of the redirector's main window:
# docs/norvex-screenshot.sh  (builds first; needs Xvfb and ImageMagick, installed if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
. docs/shoot-window.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb x11-utils xdotool imagemagick
configure_and_build build

work=$(mktemp -d)
# A copy of the program keeps its session file beside itself; its ports, its autostart entry
# and its lock stay in the work folder too, away from the user's own.
export COMPORTS_DIR=$work/ports XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
cp build/redirector/norvex "$work/norvex"
# An active server on a virtual COM5, and a client for a device on COM3.
cat > "$work/default.vmr" <<VMR
[Velmar]
MainLeft=0
MainTop=0
MainWidth=15300
MainHeight=8400
NumSessions=2
[Session1]
Connector=5
BaudRate=12
Databits=3
CreateVirtualPort=1
TCPOption=1
LocalIP=127.0.0.1
PortNumber=4005
AutoActivate=1
[Session2]
Connector=3
BaudRate=6
Databits=3
IPAddress=192.0.2.10
PortNumber=4001
VMR
start_display
DISPLAY=$display "$work/norvex" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 2
# Window -> Tile Vertical, through the menu's access keys.
DISPLAY=$display xdotool search --onlyvisible --name '^Norvex$' windowfocus --sync key alt+w v
shoot_window Norvex norvex-main.png
