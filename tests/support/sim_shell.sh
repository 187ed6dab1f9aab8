# Sourced by the shell tests that run zkl-sim (and zkl) as a user would: a work folder that goes
# at exit with the simulator stopped, and a count of failed checks.
WORK=$(mktemp -d)
SIM_PID=
cleanup() {
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2> /dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

# A copy of zkl of its own in $WORK/bin, so that the run's folders (history, COM map, records)
# are in $WORK; zkl runs it there with no display.
use_zkl() {
    mkdir -p "$WORK/bin"
    cp "$1" "$WORK/bin/zkl"
    ZKL=$WORK/bin/zkl
}
zkl() { (cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$ZKL" "$@"); }

# Starts $SIM with the given options and waits for its ready line (a pty of its own linked at
# the --link path); its input and output stay open as ${SIMPROC[1]} / ${SIMPROC[0]}.
start_sim() {
    coproc SIMPROC { exec "$SIM" "$@" 2>&1; }
    SIM_PID=$SIMPROC_PID
    local line
    if ! read -r -t 10 -u "${SIMPROC[0]}" line; then
        fail "no ready line from zkl-sim $*"
        return 1
    fi
    case $line in
        "zkl-sim ready on /dev/pts/"*" linked at "*) ;;
        *) fail "unexpected ready line: $line"; return 1 ;;
    esac
}

# Ends it with SIGTERM, as a user would, and expects a clean exit.
stop_sim() {
    kill -TERM "$SIM_PID"
    wait "$SIM_PID"
    local rc=$?
    SIM_PID=
    [ $rc -eq 0 ] || fail "zkl-sim exit code $rc after SIGTERM"
}
