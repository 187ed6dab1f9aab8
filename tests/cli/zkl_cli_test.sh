#!/bin/bash
# zkl as a user runs it from a shell with no display: save, compare, restore, undo, provision,
# the files it refuses, a failing write, a cancelled save, and its exit codes; against zkl-sim
# on pseudo-terminals. It links neither Qt Widgets nor Qt Gui.
# Usage: zkl_cli_test.sh PATH-TO-ZKL-SIM PATH-TO-ZKL PART (1: the user's round trip; 2: failures
# and a batch; the two run side by side)
set -u
SIM=$1
PART=$3
WORK=$(mktemp -d)
mkdir -p "$WORK/bin"
# A copy of its own, so that the run's folders (history, COM map) are in $WORK/bin.
cp "$2" "$WORK/bin/zkl"
ZKL=$WORK/bin/zkl
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2> /dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
zkl() { (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$ZKL" "$@"); }

# A module on $WORK/NAME: start_sim NAME [zkl-sim options]; returns once it serves.
start_sim() {
    local name=$1
    shift
    "$SIM" --link "$WORK/$name" --no-thermal --quiet "$@" > "$WORK/$name.out" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 100); do
        grep -q 'zkl-sim ready' "$WORK/$name.out" 2> /dev/null && return 0
        sleep 0.05
    done
    echo "FAIL: zkl-sim $name never got ready: $(cat "$WORK/$name.out")"
    exit 1
}
# expect_rc WANT WHAT COMMAND...: runs zkl, keeps its output in $out.
expect_rc() {
    local want=$1 what=$2
    shift 2
    out=$(zkl "$@" 2>&1)
    local rc=$?
    [ $rc -eq "$want" ] || fail "$what: exit $rc, not $want: $out"
}

libs=$(ldd "$ZKL")
grep -Eq 'libQt6(Widgets|Gui)' <<< "$libs" && fail "links a widget or GUI library: $libs"
grep -q 'libQt6Core' <<< "$libs" || fail "ldd shows no Qt Core: $libs"

if [ "$PART" = 1 ]; then
expect_rc 0 "--help" --help
grep -q '^Usage: zkl VERB' <<< "$out" || fail "--help: $out"
expect_rc 2 "unknown option" save --bogus x.zkls
expect_rc 2 "no port" save x.zkls
expect_rc 2 "bad address" save --port /dev/null --addr 300 x.zkls

start_sim m1 --addr 5
P=(--port "$WORK/m1" --addr 5 --quiet)
expect_rc 0 "save" save "${P[@]}" a.zkls
grep -q '^hardware 0x15$' "$WORK/a.zkls" || fail "no identity in the snapshot"
expect_rc 0 "compare with the module just saved" compare "${P[@]}" a.zkls

# Two parameters and an alarm value changed in a copy: raw + 10, shown to match.
awk '$1 == "ch1" && ($2 == 0 || $2 == 7) || $1 == "alarms" && $2 == 208 {
         n = split($5, part, "."); d = n > 1 ? length(part[2]) : 0
         $4 += 10; $5 = sprintf("%." d "f", $4 / 10 ^ d) } { print }' "$WORK/a.zkls" > "$WORK/b.zkls"
expect_rc 1 "compare two snapshots" compare b.zkls a.zkls
[ "$(grep -c '^\*' <<< "$out")" -eq 3 ] || fail "three differences between the files: $out"

expect_rc 0 "restore" restore "${P[@]}" b.zkls
grep -q '^Written: 3 registers' <<< "$out" || fail "restore wrote other than 3: $out"
expect_rc 1 "compare after a restore of other values" compare "${P[@]}" a.zkls
[ "$(grep -c '^\*' <<< "$out")" -eq 3 ] || fail "three differences: $out"
grep -q '^\* ch1 *SV *0 *25.0 *26.0$' <<< "$out" || fail "SV row scaled as shown: $out"
expect_rc 0 "undo the restore" undo "${P[@]}"
expect_rc 0 "compare after undo" compare "${P[@]}" a.zkls
expect_rc 3 "COM number not in the map" restore --port COM7 --addr 5 --quiet b.zkls
echo "COM7=$WORK/m1" > "$WORK/bin/COM_Map.txt"
expect_rc 0 "restore by COM number" restore --port COM7 --addr 5 --quiet b.zkls
expect_rc 0 "restore back" restore "${P[@]}" a.zkls
expect_rc 0 "compare after restore back" compare "${P[@]}" a.zkls

# A serial device server: the port by its network name, as the platform's parser reads it.
"$SIM" --tcp 0 --no-thermal --quiet > "$WORK/tcp.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do grep -q 'zkl-sim ready' "$WORK/tcp.out" && break; sleep 0.05; done
net=$(grep -o 'tcp://[0-9.:]*' "$WORK/tcp.out")
expect_rc 0 "save over tcp" save --port "$net" --quiet net.zkls
expect_rc 1 "compare over tcp with another module's settings" compare --port "$net" --quiet \
    --groups settings b.zkls
else
start_sim m1 --addr 5
P=(--port "$WORK/m1" --addr 5 --quiet)
expect_rc 0 "save" save "${P[@]}" a.zkls
awk '$1 == "ch1" && ($2 == 0 || $2 == 7) || $1 == "alarms" && $2 == 208 {
         n = split($5, part, "."); d = n > 1 ? length(part[2]) : 0
         $4 += 10; $5 = sprintf("%." d "f", $4 / 10 ^ d) } { print }' "$WORK/a.zkls" > "$WORK/b.zkls"

# Files that are not whole snapshots: refused with their line, nothing written.
head -n 20 "$WORK/a.zkls" > "$WORK/cut.zkls"
expect_rc 2 "cut file" restore "${P[@]}" cut.zkls
grep -q 'cut.zkls: line 21: the file ends without its end line' <<< "$out" || fail "cut: $out"
sed 's/^firmware 0x0A$/firmware 0x0B/' "$WORK/a.zkls" > "$WORK/fw.zkls"
expect_rc 2 "other firmware" restore "${P[@]}" fw.zkls
grep -q 'firmware 0x0B, the module is hardware 0x15 firmware 0x0A' <<< "$out" || fail "fw: $out"

# A write that fails stops the restore and is named; nothing claims success.
start_sim m2 --fail 6:208
expect_rc 3 "failing write" restore --port "$WORK/m2" --quiet b.zkls
grep -q '^Failed write: alarms 208 AL_VALUE1$' <<< "$out" || fail "failed write not named: $out"
grep -q '^Written: 2 registers' <<< "$out" || fail "what went in: $out"
grep -q 'Restored' <<< "$out" && fail "a failed restore reports success: $out"

# Ctrl-C during a save: no file.
(cd "$WORK" && exec env -u DISPLAY "$ZKL" save "${P[@]}" int.zkls > /dev/null 2>&1) &
zpid=$!
sleep 0.5
kill -INT $zpid
wait $zpid
rc=$?
[ $rc -eq 3 ] || fail "interrupted save: exit $rc"
[ -e "$WORK/int.zkls" ] && fail "an interrupted save left a file"

# A silent module: a failure, no file.
expect_rc 3 "silent module" save --port "$WORK/m1" --addr 9 --quiet none.zkls
grep -q 'no answer' <<< "$out" || fail "silent module: $out"
[ -e "$WORK/none.zkls" ] && fail "a failed save left a file"

# A batch of three modules on one port, swapped between Enter presses: three CSV lines.
start_sim m3
start_sim m4
start_sim m5
{
    for m in m3 m4 m5; do
        ln -sfn "$WORK/$m" "$WORK/port"
        lines() { [ -f "$WORK/batch.csv" ] && wc -l < "$WORK/batch.csv" || echo 1; }
        n=$(lines)
        echo
        for _ in $(seq 200); do
            [ "$(lines)" -gt "$n" ] && break
            sleep 0.05
        done
    done
} | (cd "$WORK" && env -u DISPLAY "$ZKL" provision --port "$WORK/port" --csv batch.csv --quiet \
    b.zkls > "$WORK/prov.out" 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "provision: exit $rc: $(cat "$WORK/prov.out")"
[ "$(head -n 1 "$WORK/batch.csv")" = "time,serial,hardware,firmware,snapshot,written,not_taken,result" ] \
    || fail "CSV header: $(cat "$WORK/batch.csv")"
[ "$(grep -c ',0x15,0x0A,.*b.zkls,3,0,ok$' "$WORK/batch.csv")" -eq 3 ] \
    || fail "three modules provisioned: $(cat "$WORK/batch.csv")"
expect_rc 0 "provisioned" compare --port "$WORK/m4" --groups settings --quiet b.zkls
fi

[ $FAILS -eq 0 ] && echo "all checks passed"
exit $FAILS
