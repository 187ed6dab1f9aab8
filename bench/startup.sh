#!/usr/bin/env bash
# Start-up to a painted communication panel against a Qt Widgets hello-world, in the same run,
# under Xvfb: the staged zkl-config, as a user starts it, and zkl-hello (one label), taking
# turns. Each start is timed from just before the program starts to the end of the first paint
# of its first window, by a probe preloaded into both (startup_probe.cpp) that ends it there.
#   bench/startup.sh [-r RUNS]   (default 15)
# Goal: the tool's median at most twice the hello-world's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZKL_BUILD_DIR:-$here/build}
stage=$build/stage
hello=$build/bench/zkl-hello
probe=$build/bench/libzkl-startup-probe.so
runs=15
while [ $# -gt 0 ]; do
    case $1 in
        -r) runs=$2; shift 2 ;;
        *) sed -n '2,6p' "$0" >&2; exit 2 ;;
    esac
done
[ -x "$hello" ] && [ -f "$probe" ] && [ -x "$stage/bin/zkl-config" ] || { echo "startup.sh: build first" >&2; exit 1; }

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
cp "$stage/bin/zkl-config" "$hello" "$tree/bin/"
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

# The first window either paints must be the one meant: the communication panel's title is
# checked once, so that a message box shown instead (a missing panel file) is not timed.
start() { ZKL_T0_NS=$(date +%s%N) LD_PRELOAD=$probe "$tree/bin/$1" 2>/dev/null; }
first=$(start zkl-config) && start zkl-hello >/dev/null  # also warms the file cache for both
case $first in
    *" ZKL Configuration - Communication") ;;
    *) echo "startup.sh: the first window painted is not the communication panel: $first" >&2; exit 1 ;;
esac
tool=() hello=()
for _ in $(seq "$runs"); do
    hello+=("$(start zkl-hello | cut -d' ' -f1)")
    tool+=("$(start zkl-config | cut -d' ' -f1)")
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
