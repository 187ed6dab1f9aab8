#!/usr/bin/env bash
# CPU used by the staged program itself, measured from outside: the run time of all its threads
# in nanoseconds (/proc/<pid>/task/*/schedstat) over a window after a warm-up, as a share of
# one core, with the verdict of each goal.
#   bench/cpu_usage.sh [-n SECONDS] [-w WARMUP] [-r RUNS] [-s SHOTDIR] [MODE...]
# MODE: commu   zkl-config with only the communication panel shown (port open to zkl-sim)
#       pvm     zkl-config --connect: the PV monitor polls zkl-sim over a pty, trend shown
#       pvm24   the same with the trend's span set to 24 h on its ring (clicked with xdotool)
#       cfg0 .. cfg3  the configuration panel on that page ("Config" of CH1, then the tab),
#               clicked with xdotool as a user would
#       hello   a Qt hello-world, for comparison
# Default: all of them, 60 s each after 5 s, one run each, under Xvfb. -s saves a picture of the
# screen at the end of each window (SHOTDIR/<mode>.png), to see what was measured.
# Goals: pvm at most 0.3 % of a core, commu at most 0.1 %; the pages and hello are figures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZKL_BUILD_DIR:-$here/build}
stage=$build/stage
target=$build/bench/zkl-cpu-target
seconds=60 warmup=5 runs=1 shots="" modes=()
while [ $# -gt 0 ]; do
    case $1 in
        -n) seconds=$2; shift 2 ;;
        -w) warmup=$2; shift 2 ;;
        -r) runs=$2; shift 2 ;;
        -s) shots=$(realpath -m "$2"); mkdir -p "$shots"; shift 2 ;;
        commu|pvm|pvm24|cfg0|cfg1|cfg2|cfg3|hello) modes+=("$1"); shift ;;
        *) sed -n '2,15p' "$0" >&2; exit 2 ;;
    esac
done
[ ${#modes[@]} -gt 0 ] || modes=(commu pvm pvm24 cfg0 cfg1 cfg2 cfg3 hello)
for f in "$stage/bin/zkl-config" "$stage/bin/zkl-sim" "$target"; do
    [ -x "$f" ] || { echo "cpu_usage.sh: $f missing; build first" >&2; exit 1; }
done
for t in Xvfb xdotool; do
    command -v $t >/dev/null || { echo "cpu_usage.sh: $t missing (scripts/setup.sh)" >&2; exit 1; }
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

display=$((100 + RANDOM % 400))
Xvfb ":$display" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
sleep 1

"$stage/bin/zkl-sim" --link "$tree/bin/ttyZKL" --addr 1 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$tree/bin/ttyZKL" ] && break; sleep 0.1; done

# Nanoseconds on a processor of each thread of a process, one "tid ns" line each.
task_ns() {
    for t in /proc/"$1"/task/*; do
        read -r ns _ <"$t/schedstat" 2>/dev/null && echo "${t##*/} $ns"
    done || true
}
# The time the threads alive at the end ran since the first reading (all of it for a thread
# started since). A thread that ended in between takes its last share with it: the figure
# never counts less than nothing.
delta_ns() {
    awk 'NR == FNR { before[$1] = $2; next } { s += $2 - ($1 in before ? before[$1] : 0) }
         END { printf "%d", s }' "$1" "$2"
}
sum_ns() { awk '{ s += $2 } END { printf "%d", s }' "$1"; }
threads() { ls /proc/"$1"/task | wc -l; }

# Positions in the windows as the panel files lay them out (no window manager: the windows sit
# at 0,0): the "Config" button of CH1 and the four tabs of the configuration panel.
config_button=(152 234) span_ring=(407 305)
tab_x=(55 165 283 382) tab_y=41
window() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 && return 0
        sleep 0.1
    done
    return 1
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

goal_of() {
    case $1 in pvm | pvm24) echo 0.3 ;; commu) echo 0.1 ;; *) echo "" ;; esac
}

printf 'cpu_usage.sh: %s s after %s s warm-up, Xvfb on %s cores; load before: %s\n' \
    "$seconds" "$warmup" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
declare -A worst
for mode in "${modes[@]}"; do
    for run in $(seq "$runs"); do
        # Fresh working files each run: the port on COM200, address 1, direct connection.
        printf 'COM200=%s\n' "$tree/bin/ttyZKL" >"$tree/bin/COM_Map.txt"
        printf '200\n0\n0\n8\n1\n' >"$tree/bin/Com_Stat_Used.txt"
        printf '1\n' >"$tree/bin/ZKL_ID.txt"
        printf '0\n' >"$tree/bin/Scan_type_Used.txt"
        case $mode in
            commu) "$tree/bin/zkl-config" >/dev/null 2>&1 & ;;
            hello) "$tree/bin/zkl-cpu-target" hello >/dev/null 2>&1 & ;;
            *) "$tree/bin/zkl-config" --connect >/dev/null 2>&1 & ;;
        esac
        pid=$!
        pids+=($pid)
        if [ "$mode" = pvm24 ]; then
            pvm=$(window "PV Monitor") || { echo "cpu_usage.sh: no PV monitor" >&2; exit 1; }
            sleep 1
            click "$pvm" "${span_ring[@]}"
            sleep 0.5
            xdotool key End Return
        fi
        if [ "${mode#cfg}" != "$mode" ]; then
            page=${mode#cfg}
            pvm=$(window "PV Monitor") || { echo "cpu_usage.sh: no PV monitor" >&2; exit 1; }
            sleep 1
            click "$pvm" "${config_button[@]}"
            cfg=$(window "ZKL Configuration") || { echo "cpu_usage.sh: no configuration panel" >&2; exit 1; }
            sleep 1
            click "$cfg" "${tab_x[$page]}" "$tab_y"
        fi
        sleep "$warmup"
        [ -e "/proc/$pid/stat" ] || { echo "cpu_usage.sh: $mode exited early" >&2; exit 1; }
        task_ns $pid >"$tree/t0" && w0=$(date +%s.%N)
        sleep "$seconds"
        task_ns $pid >"$tree/t1" && w1=$(date +%s.%N)
        n0=0 n1=$(delta_ns "$tree/t0" "$tree/t1") total=$(sum_ns "$tree/t1")
        count=$(threads $pid)
        shown=$( (xdotool search --onlyvisible --name "ZKL" getwindowname %@ 2>/dev/null || true) |
            sort | tr '\n' ',' | sed 's/,$//')
        [ -z "$shots" ] || import -window root "$shots/$mode.png"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        share=$(awk -v ns="$((n1 - n0))" -v a="$w0" -v b="$w1" 'BEGIN { printf "%.3f", 100 * ns / 1e9 / (b - a) }')
        goal=$(goal_of "$mode")
        verdict=""
        if [ -n "$goal" ]; then
            verdict=$(awk -v s="$share" -v g="$goal" 'BEGIN { print (s <= g ? "PASS" : "FAIL") }')
            verdict=" (goal <= $goal %: $verdict)"
        fi
        printf '%-6s run %d: %s %% of a core, %d ns in %.1f s (%d ns since start), %d threads [%s]%s\n' \
            "$mode" "$run" "$share" "$((n1 - n0))" "$(awk -v a="$w0" -v b="$w1" 'BEGIN { print b - a }')" \
            "$total" "$count" "${shown:-$mode}" "$verdict"
        if [ -z "${worst[$mode]:-}" ] ||
            awk -v s="$share" -v w="${worst[$mode]}" 'BEGIN { exit !(s > w) }'; then
            worst[$mode]=$share
        fi
    done
done
printf 'load after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
status=0
for mode in "${modes[@]}"; do
    goal=$(goal_of "$mode")
    [ -n "$goal" ] || continue
    [ -n "${worst[$mode]:-}" ] || continue
    if awk -v s="${worst[$mode]}" -v g="$goal" 'BEGIN { exit !(s <= g) }'; then
        v=PASS
    else
        v=FAIL status=1
    fi
    printf 'verdict %-6s: %s (highest %s %% of a core, goal <= %s %%)\n' "$mode" "$v" "${worst[$mode]}" "$goal"
    worst[$mode]=""
done
exit $status
