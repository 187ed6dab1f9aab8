#!/usr/bin/env bash
# Renders each panel under Xvfb against the simulated module into PNG files
# (default doc/shots/): commu.png, commu-scan.png, pvm.png, cfg-0.png .. cfg-3.png, cfg-range.png,
# cfg-notread.png, commu-survey.png, bus.png, bus-silent.png, bus-pvm.png, bus-cfg.png, bus-traffic.png,
# help-en.png,
# and in Traditional / Simplified Chinese pvm-tc.png, cfg-0-tc.png .. commu-sc.png, help-ch.png;
# then the trend over a day of records made by the soak bench: pvm-history.png (24 h) and
# pvm-history-zoom.png (ten minutes, markers and cursor), with the export's first lines printed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
out=$(realpath -m "${1:-doc/shots}")
mkdir -p "$out"
scripts/setup.sh
ZKL_TARGETS="zkl-shots zkl-bus-shots zkl-trend-shots zkl-soak-pvm zkl-config zkl-sim" scripts/build.sh
QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1400x900x24' build/tests/app/zkl-shots "$out" "${ZKL_SHOT_SECONDS:-20}"
QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1400x900x24' build/tests/app/zkl-bus-shots build/stage/bin/zkl-sim "$out"
records=$(mktemp -d)
trap 'rm -rf "$records"' EXIT
build/bench/zkl-soak-pvm --hours 24 --keep-records "$records" | tail -1
QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1400x900x24' build/tests/app/zkl-trend-shots "$out" "$records" 20260105
