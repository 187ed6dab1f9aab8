#!/usr/bin/env bash
# Installs what is missing, builds, starts the module simulator on a virtual serial port and
# the tool against it. The simulator stops when the tool exits; every request it heard stays in
# its log (ZKL_DEMO_LOG, by default zkl-sim-requests.log beside the tool), one frame a line.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
scripts/setup.sh  # also brings xvfb-run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display. Run the demo in a virtual X server:  xvfb-run -a -s '-screen 0 1400x900x24' scripts/demo.sh" >&2
  exit 1
fi
# Only what the demo runs: the tool (with its panel and help files) and the simulator.
ZKL_TARGETS="zkl-config zkl-sim" scripts/build.sh

bin=$(realpath -m "${ZKL_BUILD_DIR:-build}/stage/bin")  # the build folder may be given absolute
link=$bin/ttyZKL-sim
port=${ZKL_DEMO_COM:-30}
log=$(realpath -m "${ZKL_DEMO_LOG:-$bin/zkl-sim-requests.log}")

# Pin the simulator's link to a COM number the tool will list and open.
map=$bin/COM_Map.txt
touch "$map"
grep -q "^COM$port=" "$map" || printf 'COM%d=%s\n' "$port" "$link" >>"$map"
[ -f "$bin/Com_Stat_Used.txt" ] || printf '%d\n0\n0\n8\n1\n' "$port" >"$bin/Com_Stat_Used.txt"

# The log is appended to; a line marks where this run begins.
printf '# demo started %s\n' "$(date -Is)" >>"$log"

fifo=$(mktemp -u)
mkfifo "$fifo"
"$bin/zkl-sim" --link "$link" --log "$log" >"$fifo" &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -f "$fifo"; echo "Requests the simulator heard: $log"' EXIT
read -r ready <"$fifo"
echo "$ready"
echo "Requests the simulator hears are appended to $log (watch them: tail -f '$log')"
(cat "$fifo" >/dev/null &)

"$bin/zkl-config"
