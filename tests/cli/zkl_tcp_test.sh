#!/bin/bash
# zkl and zkl log with --port tcp://HOST:PORT, as against a serial device server in raw mode:
# zkl-sim --tcp on 127.0.0.1 plays it. A save and a compare, one logging round, and the reason
# when nothing listens.
# Usage: zkl_tcp_test.sh PATH-TO-ZKL-SIM PATH-TO-ZKL
set -u
SIM=$1
. "$(dirname "$0")/../support/sim_shell.sh"
use_zkl "$2"
expect_rc() {
    local want=$1 what=$2
    shift 2
    out=$(zkl "$@" 2>&1)
    local rc=$?
    [ $rc -eq "$want" ] || fail "$what: exit $rc, not $want: $out"
}

"$SIM" --tcp 0 --addr 5 --no-thermal --quiet > "$WORK/sim.out" 2>&1 &
SIM_PID=$!
for _ in $(seq 100); do
    grep -q 'zkl-sim ready' "$WORK/sim.out" 2> /dev/null && break
    sleep 0.05
done
ADDRESS=$(sed -n 's/^zkl-sim ready on \(tcp:\/\/127\.0\.0\.1:[0-9]*\)$/\1/p' "$WORK/sim.out")
[ -n "$ADDRESS" ] || { echo "FAIL: zkl-sim --tcp never got ready: $(cat "$WORK/sim.out")"; exit 1; }

P=(--port "$ADDRESS" --addr 5 --quiet)
expect_rc 0 "save over TCP" save "${P[@]}" a.zkls
grep -q '^hardware 0x15$' "$WORK/a.zkls" || fail "no identity in the snapshot"
expect_rc 0 "compare over TCP" compare "${P[@]}" a.zkls
expect_rc 0 "one logging round over TCP" log --port "$ADDRESS" --addr 5 --once --records "$WORK/rec"
rec=$(find "$WORK/rec" -name 'ZKL_PV_*.txt' | head -1)
[ -n "$rec" ] && grep -q $'\t25.0\t25.0\t25.0\t25.0\tOK' "$rec" || fail "no record line: $(cat "$rec" 2> /dev/null)"
# Nothing on the COM map was added or changed by a port given by name.
[ ! -s "$WORK/bin/COM_Map.txt" ] || grep -vq tcp "$WORK/bin/COM_Map.txt" ||
    fail "the address went into the COM map: $(cat "$WORK/bin/COM_Map.txt")"

kill "$SIM_PID"
wait "$SIM_PID" 2> /dev/null
SIM_PID=
out=$(zkl save "${P[@]}" b.zkls 2>&1)
[ $? -ne 0 ] || fail "save with nothing listening succeeded: $out"
grep -q "connection to ${ADDRESS#tcp://} refused" <<< "$out" || fail "no reason for the refusal: $out"

[ $FAILS -eq 0 ] && echo "all checks passed"
exit $FAILS
