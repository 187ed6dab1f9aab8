#!/bin/bash
# A program on the device core alone reads zkl-sim's parameter block over a pty with no
# display, and links neither Qt Widgets nor Qt Gui.
# Usage: core_read_params_test.sh PATH-TO-ZKL-SIM PATH-TO-CORE-READ-PARAMS
set -u
SIM=$1
READ=$2
. "$(dirname "$0")/../support/sim_shell.sh"

libs=$(ldd "$READ")
grep -Eq 'libQt6(Widgets|Gui)' <<< "$libs" && fail "links a widget or GUI library: $libs"
grep -q 'libQt6Core' <<< "$libs" || fail "ldd shows no Qt Core, so it looked at the wrong file: $libs"

coproc SIMPROC { exec "$SIM" --link "$WORK/zkl" --addr 5 --no-thermal --quiet --pv 2:-200 2>&1; }
SIM_PID=$SIMPROC_PID
read -r -t 10 -u "${SIMPROC[0]}" line || { echo "FAIL: no ready line from zkl-sim"; exit 1; }
echo "COM201=$WORK/zkl" > "$WORK/COM_Map.txt"

out=$(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$READ" 201 5 2 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc: $out"
# Channel 2 of a fresh module: DP 1, so SV (raised per channel) and AR show one decimal, PVSE four, TYPE unscaled.
for want in "HW 0x15" "FW 0x0A" "SV 50.0" "PB 5.0" "TI 240" "AR 100.0" "HYS 1.0" "TYPE 2" "SCAH 1000.0" "DP 1" \
    "PVSE 1.0000" "PV -20.0"; do
    grep -qx -- "$want" <<< "$out" || fail "no line \"$want\" in:
$out"
done
[ "$(wc -l <<< "$out")" -eq 36 ] || fail "expected the identity, 32 parameters and the PV: $out"

# A silent slave is a clear failure, not a block of zeros.
out=$(cd "$WORK" && env -u DISPLAY "$READ" 201 9 1 2>&1)
[ $? -ne 0 ] && grep -q 'no answer' <<< "$out" || fail "silent slave: $out"

kill "$SIM_PID"
wait "$SIM_PID" 2> /dev/null

# Another hardware code is named as such.
coproc SIMPROC2 { exec "$SIM" --link "$WORK/zkl" --hw 0x1607 --no-thermal --quiet 2>&1; }
SIM_PID=$SIMPROC2_PID
read -r -t 10 -u "${SIMPROC2[0]}" line || { echo "FAIL: no ready line from zkl-sim"; exit 1; }
out=$(cd "$WORK" && env -u DISPLAY "$READ" 201 1 1 2>&1)
grep -qx "HW 0x16 (not a ZKL module)" <<< "$out" && grep -qx "FW 0x07" <<< "$out" ||
    fail "other hardware: $out"

[ $FAILS -eq 0 ] && echo "all checks passed"
exit $FAILS
