#!/bin/bash
# zkl survey and zkl watch from a shell with no display, against three modules zkl-sim serves
# on one pty: the survey lists exactly them; watch prints one line per module and round, as
# text or CSV; a module silenced on zkl-sim's standard input shows NG on its own lines only.
# Usage: zkl_bus_test.sh PATH-TO-ZKL-SIM PATH-TO-ZKL
set -u
SIM=$1
. "$(dirname "$0")/../support/sim_shell.sh"
use_zkl "$2"

LINE=$WORK/line
coproc SIMPROC { exec "$SIM" --link "$LINE" --no-thermal --quiet --module 3 --module 8:open=2 \
    --module 12:hw=0x150B 2>&1; }
SIM_PID=$SIMPROC_PID
read -r -t 10 -u "${SIMPROC[0]}" ready || { echo "FAIL: zkl-sim not ready"; exit 1; }

out=$(zkl survey --port "$LINE" --quiet --timeout 30)
rc=$?
[ $rc -eq 0 ] || fail "survey exit $rc"
expected=$'address 3\thardware 0x15\tfirmware 0x0A\tserial 19-01-10 #3
address 8\thardware 0x15\tfirmware 0x0A\tserial 19-01-10 #8
address 12\thardware 0x15\tfirmware 0x0B\tserial 19-01-10 #12'
[ "$out" = "$expected" ] || fail "survey: $out"
# Without --quiet, and with stderr in a file rather than on a terminal: no progress line
# redrawn in place.
out=$(zkl survey --port "$LINE" --format csv --timeout 30 2>"$WORK/survey.err")
[ "$(head -1 <<< "$out")" = "address,hardware,firmware,serial" ] || fail "survey csv: $out"
[ "$(wc -l <<< "$out")" -eq 4 ] || fail "survey csv lines: $out"
if grep -q $'\r' "$WORK/survey.err"; then fail "survey progress in a file: $(head -c 200 "$WORK/survey.err")"; fi

out=$(zkl watch --port "$LINE" --modules 3,8,12 --cycles 2 --format csv --quiet)
[ "$(head -1 <<< "$out")" = "time,address,pv1,pv2,pv3,pv4,tr,status" ] || fail "watch header: $out"
[ "$(grep -c ',OK$' <<< "$out")" -eq 6 ] || fail "watch: two rounds of three: $out"
grep -q '^[0-9:]*,3,25.0,25.0,25.0,25.0,25.0,OK$' <<< "$out" || fail "watch row of 3: $out"
open=$(grep ',8,' <<< "$out" | head -1 | cut -d, -f4)
[ "$open" != "25.0" ] && [ -n "$open" ] || fail "open input of 8 shown as a reading: $out"

echo "silence 8" >&"${SIMPROC[1]}"
read -r -t 5 -u "${SIMPROC[0]}" reply
[ "$reply" = "zkl-sim: silenced address 8" ] || fail "silence reply: $reply"
out=$(zkl watch --port "$LINE" --modules 3,8,12 --cycles 1 2> "$WORK/err")
grep -q $'^[0-9:]*\t8\tRxNG\tRxNG\tRxNG\tRxNG\tRxNG\tNG$' <<< "$out" || fail "8 silent: $out"
[ "$(grep -c $'\tOK$' <<< "$out")" -eq 2 ] || fail "3 and 12 with 8 silent: $out"
grep -q "address 8: no answer from slave 8" "$WORK/err" || fail "reason: $(cat "$WORK/err")"
# Without --modules a survey comes first: the silent module is not on the line.
out=$(zkl watch --port "$LINE" --cycles 1 --quiet --timeout 30)
[ "$(wc -l <<< "$out")" -eq 2 ] || fail "watch after a survey: $out"

zkl watch --port "$LINE" --modules 3,300 > /dev/null 2>&1
[ $? -eq 2 ] || fail "an address outside 1..247 accepted"
zkl survey > /dev/null 2>&1
[ $? -eq 2 ] || fail "survey without --port accepted"

[ $FAILS -eq 0 ] && echo "all passed"
exit $((FAILS > 0))
