#!/bin/bash
# zkl-sim on its pty against an independent Modbus master (mbpoll): reads, a write read back,
# exceptions, silence on the wrong baud rate or stop bits, the log, a targeted fault and inputs
# set by option, the link's life cycle and the refusal of bad options.
# Usage: pty_mbpoll_test.sh PATH-TO-ZKL-SIM
set -u
SIM=$1
command -v mbpoll > /dev/null || { echo "mbpoll not installed; skipped"; exit 77; }
. "$(dirname "$0")/../support/sim_shell.sh"

poll() { mbpoll -m rtu -P none -1 -0 -o 0.3 "$@" 2>&1; }

LINK=$WORK/zkl
ln -s /nonexistent "$LINK"  # a stale link is replaced
start_sim --link "$LINK" --hw 0x1507 --log "$WORK/requests.txt" --no-thermal || exit 1
[ "$(readlink "$LINK")" != /nonexistent ] || fail "stale link not replaced"

out=$(poll -a 1 -b 9600 -t 4:hex -r 7936 "$LINK")
grep -q '^\[7936\]:[[:space:]]*0x1507' <<< "$out" || fail "version register: $out"
out=$(poll -a 1 -b 9600 -t 4 -r 152 "$LINK" 5)
grep -q 'Written 1 references' <<< "$out" || fail "write DO: $out"
out=$(poll -a 1 -b 9600 -t 4 -r 152 -c 1 "$LINK")
grep -q '^\[152\]:[[:space:]]*5$' <<< "$out" || fail "DO read back: $out"
out=$(poll -a 1 -b 9600 -t 4 -r 197 -c 1 "$LINK")
grep -q 'Illegal data address' <<< "$out" || fail "unheld register: $out"
out=$(poll -a 1 -b 19200 -t 4 -r 152 -c 1 "$LINK")
grep -q 'timed out' <<< "$out" || fail "answered at the wrong baud rate: $out"
out=$(poll -a 2 -b 9600 -t 4 -r 152 -c 1 "$LINK")
grep -q 'timed out' <<< "$out" || fail "answered at another address: $out"
stop_sim
[ -e "$LINK" ] || [ -L "$LINK" ] && fail "link left behind"
expected=$'01 03 1F 00 00 01 83 DE\n01 06 00 98 00 05 C8 26\n01 03 00 98 00 01 05 E5\n01 03 00 C5 00 01 94 37'
[ "$(cat "$WORK/requests.txt")" = "$expected" ] || fail "log: $(cat "$WORK/requests.txt")"

# Address 7 at 9600 bit/s with two stop bits (code 0), and a moved address taking effect.
start_sim --link "$LINK" --addr 7 --line 0 || exit 1
out=$(poll -a 7 -b 9600 -s 2 -t 4 -r 155 -c 1 "$LINK")
grep -q '^\[155\]:[[:space:]]*7$' <<< "$out" || fail "address register: $out"
out=$(poll -a 7 -b 9600 -s 1 -t 4 -r 155 -c 1 "$LINK")
grep -q 'timed out' <<< "$out" || fail "answered with one stop bit: $out"
poll -a 7 -b 9600 -s 2 -t 4 -r 155 "$LINK" 9 > /dev/null
out=$(poll -a 9 -b 9600 -s 2 -t 4 -r 155 -c 1 "$LINK")
grep -q '^\[155\]:[[:space:]]*9$' <<< "$out" || fail "new address: $out"
stop_sim

# A fault aimed at writes of 153 leaves its reads alone; a PV and Tr as set, without noise.
start_sim --link "$LINK" --quiet --fail 6:153:exc2 --pv 1:-200 --tr 231 || exit 1
out=$(poll -a 1 -b 9600 -t 4 -r 153 "$LINK" 5)
grep -q 'Illegal data address' <<< "$out" || fail "targeted write fault: $out"
out=$(poll -a 1 -b 9600 -t 4 -r 153 -c 1 "$LINK")
grep -q '^\[153\]:[[:space:]]*0$' <<< "$out" || fail "read of the write-failed register: $out"
out=$(poll -a 1 -b 9600 -t 4:hex -r 156 -c 1 "$LINK")
grep -q '^\[156\]:[[:space:]]*0xFF38' <<< "$out" || fail "PV as set: $out"
out=$(poll -a 1 -b 9600 -t 4 -r 206 -c 1 "$LINK")
grep -q '^\[206\]:[[:space:]]*231$' <<< "$out" || fail "raw Tr: $out"
stop_sim

# Refusals: a regular file in the link's place, bad options.
echo keep > "$WORK/file"
"$SIM" --link "$WORK/file" > /dev/null 2>&1 && fail "replaced a regular file"
[ "$(cat "$WORK/file")" = keep ] || fail "regular file changed"
for bad in "--addr 0" "--line 16" "--hw 0x10000" "--drop 0" "--bogus" "--addr" "--fail 6:x"; do
    # shellcheck disable=SC2086
    msg=$("$SIM" --link "$WORK/x" $bad 2>&1)
    rc=$?
    [ $rc -ne 0 ] && [ -n "$msg" ] || fail "accepted $bad"
    [ -e "$WORK/x" ] && fail "made a link despite $bad"
done
for opt in '--link PATH' '--fail FC:REGS' '--quiet' '--pv CH:V' '--input CH:X' '--tr TENTHS' \
    '--status V' '--versions V:V' '--log-keep N'; do
    "$SIM" --help | grep -q -- "$opt" || fail "--help lacks $opt"
done

[ $FAILS -eq 0 ] && echo "all checks passed"
exit $FAILS
