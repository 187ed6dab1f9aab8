#!/usr/bin/env bash
# CPU used by the staged program, measured from outside: utime + stime of its process from
# /proc/<pid>/stat over a window after a warm-up, as a share of one core.
#   bench/cpu_usage.sh [-n SECONDS] [-w WARMUP] [-r RUNS] [--offscreen] [MODE...]
# MODE: commu   the staged zkl-config, only the communication panel shown (port open to zkl-sim)
#       pvm     the PV monitor polling zkl-sim over a pty (Connect pressed by zkl-cpu-target)
#       hello   a Qt hello-world, for comparison
# Default: all three, 60 s each after 5 s, one run each; under Xvfb unless --offscreen.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZKL_BUILD_DIR:-$here/build}
stage=$build/stage
target=$build/bench/zkl-cpu-target
seconds=60 warmup=5 runs=1 offscreen=0 modes=()
while [ $# -gt 0 ]; do
    case $1 in
        -n) seconds=$2; shift 2 ;;
        -w) warmup=$2; shift 2 ;;
        -r) runs=$2; shift 2 ;;
        --offscreen) offscreen=1; shift ;;
        commu|pvm|hello) modes+=("$1"); shift ;;
        *) sed -n '2,9p' "$0" >&2; exit 2 ;;
    esac
done
[ ${#modes[@]} -gt 0 ] || modes=(commu pvm hello)
for f in "$stage/bin/zkl-config" "$stage/bin/zkl-sim" "$target"; do
    [ -x "$f" ] || { echo "cpu_usage.sh: $f missing; build first" >&2; exit 1; }
done

tree=$(mktemp -d /tmp/zkl-cpu-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tree"
}
trap cleanup EXIT

mkdir -p "$tree/bin" "$tree/Record"
cp -r "$stage/ui" "$stage/help" "$tree/"
cp "$stage/bin/zkl-config" "$target" "$tree/bin/"

if [ $offscreen = 1 ]; then
    export QT_QPA_PLATFORM=offscreen
else
    display=$((100 + RANDOM % 400))
    Xvfb ":$display" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
    sleep 1
fi

"$stage/bin/zkl-sim" --link "$tree/bin/ttyZKL" --addr 1 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$tree/bin/ttyZKL" ] && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Nanoseconds on a processor of the main thread, where all the program's work runs (finer than
# the ticks of stat, which also count its helper threads).
cpu_ns() { awk '{ printf "%d", $1 }' "/proc/$1/schedstat"; }

printf 'cpu_usage.sh: %s s after %s s warm-up, %s on %s; load before: %s\n' "$seconds" "$warmup" \
    "$([ $offscreen = 1 ] && echo offscreen || echo Xvfb)" "$(nproc) cores" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
for mode in "${modes[@]}"; do
    for run in $(seq "$runs"); do
        # Fresh working files each run: the port on COM200, address 1, direct connection.
        printf 'COM200=%s\n' "$tree/bin/ttyZKL" >"$tree/bin/COM_Map.txt"
        printf '200\n0\n0\n8\n1\n' >"$tree/bin/Com_Stat_Used.txt"
        printf '1\n' >"$tree/bin/ZKL_ID.txt"
        printf '0\n' >"$tree/bin/Scan_type_Used.txt"
        case $mode in
            commu) "$tree/bin/zkl-config" >/dev/null 2>&1 & ;;
            pvm) "$tree/bin/zkl-cpu-target" pvm >/dev/null 2>&1 & ;;
            hello) "$tree/bin/zkl-cpu-target" hello >/dev/null 2>&1 & ;;
        esac
        pid=$!
        pids+=($pid)
        sleep "$warmup"
        [ -e "/proc/$pid/stat" ] || { echo "cpu_usage.sh: $mode exited early" >&2; exit 1; }
        t0=$(cpu_ticks $pid) n0=$(cpu_ns $pid)
        w0=$(date +%s.%N)
        sleep "$seconds"
        t1=$(cpu_ticks $pid) n1=$(cpu_ns $pid)
        w1=$(date +%s.%N)
        polls=""
        if [ "$mode" = pvm ]; then
            polls=", record: $(head -c 60 "$tree/bin/Mobus_Error .txt" | tr '\n\t' '  ')"
        fi
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        awk -v m="$mode" -v r="$run" -v d="$((t1 - t0))" -v hz="$ticks" -v a="$w0" -v b="$w1" \
            -v ns="$((n1 - n0))" -v p="$polls" 'BEGIN {
                printf "%-6s run %d: %.3f %% of a core (utime+stime, %d ticks in %.1f s); %.3f %% main thread by schedstat%s\n",
                m, r, 100 * d / hz / (b - a), d, b - a, 100 * ns / 1e9 / (b - a), p }'
    done
done
printf 'load after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
