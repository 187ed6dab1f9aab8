#!/usr/bin/env bash
# The logger's systemd unit as systemd reads it (systemd-analyze verify), with the built zkl
# in place of the installed one, and the settings it relies on: its user in dialout, SIGTERM
# to stop, the journal (stderr), the service's own state folder.
set -euo pipefail
unit=$1 zkl=$2
command -v systemd-analyze >/dev/null || { echo "systemd-analyze missing: skipped"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sed "s#^ExecStart=/usr/bin/zkl #ExecStart=$zkl #" "$unit" >"$dir/zkl-log@ttyUSB0.service"
out=$(systemd-analyze verify --man=no "$dir/zkl-log@ttyUSB0.service" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
for want in '^User=zkl-log$' '^SupplementaryGroups=dialout$' '^StateDirectory=zkl-log/%i$' \
  '^ExecStart=/usr/bin/zkl log .*--port /dev/%I'; do
  grep -q "$want" "$unit" || { echo "unit lacks $want"; exit 1; }
done
! grep -qE '^(KillSignal|StandardError)=' "$unit" || { echo "SIGTERM and the journal are the defaults"; exit 1; }
grep -qx 'm zkl-log dialout' "$(dirname "$unit")/zkl-log.sysusers" || { echo "sysusers: no dialout"; exit 1; }
echo OK
