#!/usr/bin/env bash
# Renders each panel under Xvfb against the simulated module into PNG files
# (default doc/shots/): commu.png, commu-scan.png, pvm.png, cfg-0.png .. cfg-3.png, help-en.png,
# and in Traditional / Simplified Chinese pvm-tc.png, cfg-0-tc.png .. commu-sc.png, help-ch.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-doc/shots}")
mkdir -p "$out"
scripts/setup.sh
scripts/build.sh
QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1400x900x24' build/tests/app/zkl-shots "$out" "${ZKL_SHOT_SECONDS:-20}"
