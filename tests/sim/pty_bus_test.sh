#!/bin/bash
# zkl-sim with several modules on one pty, against an independent Modbus master (mbpoll): each
# module answers its own address with its own version register and serial number, an address
# nobody holds stays silent, and a module silenced and revived on standard input while running
# stops and starts answering; two modules at one address give a broken answer.
# Usage: pty_bus_test.sh PATH-TO-ZKL-SIM
set -u
SIM=$1
command -v mbpoll > /dev/null || { echo "mbpoll not installed; skipped"; exit 77; }
. "$(dirname "$0")/../support/sim_shell.sh"

# Sends a command on the simulator's standard input and checks its reply.
command_sim() {
    local line
    echo "$1" >&"${SIMPROC[1]}"
    if ! read -r -t 5 -u "${SIMPROC[0]}" line; then
        fail "no reply to '$1'"
        return 1
    fi
    [ "$line" = "zkl-sim: $2" ] || fail "reply to '$1': $line"
}

poll() { mbpoll -m rtu -P none -1 -0 -o 0.3 "$@" 2>&1; }

LINK=$WORK/line
start_sim --link "$LINK" --no-thermal --module 3:hw=0x150B --module 8:sn=42 --module 12 || exit 1
out=$(poll -a 3 -b 9600 -t 4:hex -r 7936 "$LINK")
grep -q '^\[7936\]:[[:space:]]*0x150B' <<< "$out" || fail "version of 3: $out"
out=$(poll -a 12 -b 9600 -t 4:hex -r 7936 "$LINK")
grep -q '^\[7936\]:[[:space:]]*0x150A' <<< "$out" || fail "version of 12: $out"
out=$(poll -a 8 -b 9600 -t 4:hex -r 198 "$LINK")
grep -q '^\[198\]:[[:space:]]*0xA02A' <<< "$out" || fail "serial of 8: $out"
out=$(poll -a 12 -b 9600 -t 4 -r 155 "$LINK")
grep -q '^\[155\]:[[:space:]]*12$' <<< "$out" || fail "address register of 12: $out"
out=$(poll -a 5 -b 9600 -t 4 -r 7936 "$LINK")
grep -q 'timed out' <<< "$out" || fail "nobody at 5 answered: $out"

command_sim "silence 8" "silenced address 8"
out=$(poll -a 8 -b 9600 -t 4 -r 7936 "$LINK")
grep -q 'timed out' <<< "$out" || fail "silenced 8 answered: $out"
out=$(poll -a 3 -b 9600 -t 4:hex -r 7936 "$LINK")
grep -q '0x150B' <<< "$out" || fail "3 with 8 silenced: $out"
command_sim "revive 8" "revived address 8"
out=$(poll -a 8 -b 9600 -t 4:hex -r 7936 "$LINK")
grep -q '0x150A' <<< "$out" || fail "revived 8: $out"
command_sim "silence 99" "no module at address 99"
stop_sim

# Two new modules, both at address 1: their answers collide.
start_sim --link "$LINK" --no-thermal --module 1:sn=1 --module 1:sn=2 || exit 1
out=$(poll -a 1 -b 9600 -t 4:hex -r 198 "$LINK")
grep -q '^\[198\]:' <<< "$out" && fail "a collision read as an answer: $out"
stop_sim

"$SIM" --link "$LINK" --module 2:loud > "$WORK/out" 2>&1 && fail "bad --module accepted"
grep -q "unknown key 'loud'" "$WORK/out" || fail "bad --module message: $(cat "$WORK/out")"

[ $FAILS -eq 0 ] && echo "all passed"
exit $((FAILS > 0))
