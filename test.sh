#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless, except the soak tests (label
# "soak", minutes long; .ci/run runs them). Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}"
configure_and_build build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" -LE soak "$@"
