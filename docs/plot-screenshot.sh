#!/usr/bin/env bash
# Refreshes the user guide's picture of the plot window (docs/tavrin-plot.png), drawn on the
# offscreen platform from a simulated heater run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
ensure_packages "${BUILD_PACKAGES[@]}"
configure_tree build
build_tree build PlotScreenshot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
HOME=$work XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work build/perf/plot/PlotScreenshot docs/tavrin-plot.png
