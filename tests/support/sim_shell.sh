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
