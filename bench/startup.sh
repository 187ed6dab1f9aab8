#!/usr/bin/env bash
# Start-up to a painted communication panel against a Qt Widgets hello-world, in the same run,
# under Xvfb: each start is timed from just before the program starts to the end of the first
# paint of its window (zkl-cpu-target startup / hello-startup), taking turns.
#   bench/startup.sh [-r RUNS]   (default 15)
# Goal: the tool's median at most twice the hello-world's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZKL_BUILD_DIR:-$here/build}
stage=$build/stage
target=$build/bench/zkl-cpu-target
runs=15
while [ $# -gt 0 ]; do
    case $1 in
        -r) runs=$2; shift 2 ;;
        *) sed -n '2,6p' "$0" >&2; exit 2 ;;
    esac
done
[ -x "$target" ] && [ -x "$stage/bin/zkl-sim" ] || { echo "startup.sh: build first" >&2; exit 1; }

tree=$(mktemp -d /tmp/zkl-start-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tree"
}
trap cleanup EXIT
mkdir -p "$tree/bin" "$tree/Record"
cp -r "$stage/ui" "$stage/help" "$tree/"
cp "$target" "$tree/bin/"
display=$((100 + RANDOM % 400))
Xvfb ":$display" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
sleep 1
"$stage/bin/zkl-sim" --link "$tree/bin/ttyZKL" --addr 1 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$tree/bin/ttyZKL" ] && break; sleep 0.1; done
printf 'COM200=%s\n' "$tree/bin/ttyZKL" >"$tree/bin/COM_Map.txt"
printf '200\n0\n0\n8\n1\n' >"$tree/bin/Com_Stat_Used.txt"
printf '1\n' >"$tree/bin/ZKL_ID.txt"
printf '0\n' >"$tree/bin/Scan_type_Used.txt"

start() { ZKL_T0_NS=$(date +%s%N) "$tree/bin/zkl-cpu-target" "$1" 2>/dev/null; }
start hello-startup >/dev/null  # warm the file cache for both
start startup >/dev/null
tool=() hello=()
for _ in $(seq "$runs"); do
    hello+=("$(start hello-startup)")
    tool+=("$(start startup)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
mt=$(median "${tool[@]}") mh=$(median "${hello[@]}")
printf 'startup.sh: %d starts each, load %s\n' "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'tool  to a painted communication panel: median %s ms (%s)\n' "$mt" "${tool[*]}"
printf 'hello to a painted label:               median %s ms (%s)\n' "$mh" "${hello[*]}"
awk -v t="$mt" -v h="$mh" 'BEGIN {
    r = t / h
    printf "verdict: %s (%.2fx the hello-world, goal <= 2x)\n", r <= 2 ? "PASS" : "FAIL", r
    exit !(r <= 2) }'
