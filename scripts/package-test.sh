#!/usr/bin/env bash
# The package as a user gets it: builds the .deb (scripts/package.sh), installs it with apt,
# starts the installed zkl-config offscreen as a throwaway ordinary user against zkl-sim with a
# direct connection and PV logging, checks that user's files, upgrades and removes the package
# (the user's files stay), and removes the user. Needs root or sudo without a
# password; otherwise it says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --as-root ]; then
  if [ "$(id -u)" -ne 0 ] && ! { command -v sudo >/dev/null && sudo -n true 2>/dev/null; }; then
    echo "package-test: skipped (needs root or sudo without a password)"
    exit 0
  fi
  out=$(mktemp -d "${TMPDIR:-/tmp}/zkl-package.XXXXXX")
  ZKL_PACKAGE_DIR="$out" scripts/package.sh >"$out/package.log" 2>&1 || {
    cat "$out/package.log"
    exit 1
  }
  deb=$(ls "$out"/zkl-config_*.deb)
  chmod 755 "$out"
  status=0
  if [ "$(id -u)" -eq 0 ]; then "$0" --as-root "$deb" || status=$?; else sudo -E "$0" --as-root "$deb" || status=$?; fi
  rm -rf "$out"
  exit $status
fi

deb=$2
export DEBIAN_FRONTEND=noninteractive
# One run at a time on a machine: each installs and removes the same package.
exec 8>/tmp/zkl-package-test.lock
flock 8
apt_log=$(mktemp)
fail() {
  echo "package-test: FAILED: $*" >&2
  exit 1
}
# apt's own chatter goes to a log, shown when it fails.
apt_quiet() {
  apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >"$apt_log" 2>&1 || { cat "$apt_log" >&2; return 1; }
}

# It installs and removes the package: a machine that has it installed keeps it untouched.
if dpkg-query -W -f='${Status}' zkl-config 2>/dev/null | grep -q "install ok installed"; then
  echo "package-test: skipped (zkl-config is installed here; remove it to run this test)"
  exit 0
fi
apt_quiet install "$deb" || fail "apt install $deb"

user=zklpkg$$
home=$(mktemp -d /tmp/zkl-package-home.XXXXXX)
rmdir "$home"
useradd --create-home --home-dir "$home" --shell /bin/sh "$user"
uid=$(id -u "$user")
run=$(mktemp -d /tmp/zkl-package-run.XXXXXX)
chown "$user:" "$run"
chmod 700 "$run"
sim_pid=
tool_pid=
cleanup() {
  set +e
  [ -n "$tool_pid" ] && kill -KILL "$tool_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  userdel --remove "$user" 2>/dev/null || true
  rm -rf "$run" "$home" "$apt_log"
  apt-get remove -y -q -o DPkg::Lock::Timeout=300 zkl-config >/dev/null 2>&1 || true
}
trap cleanup EXIT

# The user's own environment, as a desktop session gives it: no XDG folders set. setpriv and
# env replace themselves with the program, so a background job's pid is the program's.
as_user=(setpriv --reuid="$uid" --regid="$(id -g "$user")" --init-groups
  env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$run"
  QT_QPA_PLATFORM=offscreen)

# The installed files, checked where they landed.
desktop-file-validate /usr/share/applications/com.zkl.Config.desktop || fail "desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/com.zkl.Config.metainfo.xml >/dev/null ||
  fail "metainfo"
grep -q 'TAG+="uaccess"' /usr/lib/udev/rules.d/70-zkl-config.rules || fail "udev rule"
! grep -q 'MODE' /usr/lib/udev/rules.d/70-zkl-config.rules || fail "udev rule sets a mode"
# From the package itself: minimal images leave man pages out when unpacking.
contents=$(dpkg-deb -c "$deb")
for page in zkl-config zkl-sim; do
  grep -q "/usr/share/man/man1/$page.1.gz$" <<<"$contents" || fail "no man page $page"
done
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/com.zkl.Config.desktop)

# What this user's run will use.
paths=$("${as_user[@]}" zkl-config --paths)
echo "$paths" | grep -qx "PV records: $home/.local/share/zkl-config/Record" || fail "paths: $paths"

stamp=$(mktemp)
sim_out="$run/sim.out"
"${as_user[@]}" zkl-sim --link "$run/ttyZKL" --addr 3 --no-thermal >"$sim_out" &
sim_pid=$!
for _ in $(seq 100); do grep -q "^zkl-sim ready" "$sim_out" 2>/dev/null && break; sleep 0.1; done
grep -q "^zkl-sim ready" "$sim_out" || fail "zkl-sim did not start"

# The user's saved settings: COM200 is the simulator, 9600 bit/s N81, address 3.
"${as_user[@]}" sh -c 'mkdir -p "$HOME/.config/zkl-config" && cd "$HOME/.config/zkl-config" &&
  printf "COM200=%s\n" "$1" > COM_Map.txt && printf "200\n0\n0\n8\n1\n" > Com_Stat_Used.txt &&
  printf "3\n" > ZKL_ID.txt' sh "$run/ttyZKL"

# Started the way the desktop entry starts it, with the two switches for the unattended run.
records="$home/.local/share/zkl-config/Record"
# shellcheck disable=SC2086
"${as_user[@]}" $exec_line --connect --pv-log >"$run/tool.out" 2>&1 &
tool_pid=$!
ok=0
for _ in $(seq 200); do
  if grep -qsP '^\d\d:\d\d:\d\d\t(-?\d+\.\d\t){4}OK\t$' "$records"/ZKL_PV_*.txt; then ok=1; break; fi
  kill -0 "$tool_pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$tool_pid" 2>/dev/null || true
tool_status=0
wait "$tool_pid" || tool_status=$?
tool_pid=
[ "$ok" = 1 ] || { cat "$run/tool.out"; fail "no good PV line in $records"; }
[ "$tool_status" = 0 ] || { cat "$run/tool.out"; fail "zkl-config ended with status $tool_status"; }

config="$home/.config/zkl-config"
state="$home/.local/state/zkl-config"
[ "$(cat "$config/ZKL_ID_BAUD_RTU.txt")" = "$(printf '3\n0\n0')" ] || fail "ZKL_ID_BAUD_RTU.txt"
[ "$(cat "$config/Com_Stat_Used.txt")" = "$(printf '200\n0\n0\n8\n1')" ] || fail "Com_Stat_Used.txt"
grep -q "Modbus RW OK" "$state/Mobus_Error .txt" || fail "Mobus_Error .txt"
for f in All_DEV.txt ALL_COM.txt ALL_Prolific_COM.txt ALL_Not_Prolific_COM.txt Com_Num.txt; do
  [ -f "$state/$f" ] || fail "$state/$f missing"
done
head -n 1 "$records"/ZKL_PV_*.txt | grep -qP '^TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t$' || fail "record header"
owner=$(find "$home/.config" "$home/.local" ! -user "$user" | head -n 1)
[ -z "$owner" ] || fail "$owner is not the user's"
# Beside the program, among its own files or at the top of /usr (apt may be busy elsewhere).
written=$( (find /usr/bin /usr/share/zkl-config -newer "$stamp" ! -type d
  find /usr -maxdepth 1 -newer "$stamp") 2>/dev/null | head -n 5)
[ -z "$written" ] || fail "written under /usr at run time: $written"

# The logger as its service runs it: the unit's own command line, as its user zkl-log (in the
# dialout group), on a port only root and dialout may open, publishing to a broker on this
# machine that a subscriber watches.
unit=/usr/lib/systemd/system/zkl-log@.service
[ -f "$unit" ] && [ -f /usr/lib/sysusers.d/zkl-log.conf ] && [ -f /etc/zkl-config/logger.conf ] ||
  fail "the logger's unit, user or settings file is not installed"
id -nG zkl-log | tr ' ' '\n' | grep -qx dialout || fail "zkl-log is not in the dialout group"
if command -v mosquitto >/dev/null && command -v mosquitto_sub >/dev/null; then
  lg=$(mktemp -d /tmp/zkl-package-log.XXXXXX)
  chmod 755 "$lg"
  zkl-sim --link "$lg/ttyLOG" --addr 4 --no-thermal >"$lg/sim.out" &
  log_sim=$!
  for _ in $(seq 100); do grep -q "^zkl-sim ready" "$lg/sim.out" 2>/dev/null && break; sleep 0.1; done
  pty=$(readlink "$lg/ttyLOG")
  chgrp dialout "$pty" && chmod 660 "$pty"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  printf 'listener %s 127.0.0.1\nallow_anonymous true\nuser root\n' "$port" >"$lg/broker.conf"
  mosquitto -c "$lg/broker.conf" >"$lg/broker.log" 2>&1 &
  broker=$!
  sleep 0.5
  mosquitto_sub -h 127.0.0.1 -p "$port" -t 'zkl/#' -v -C 5 >"$lg/sub.txt" &
  sub=$!
  sleep 0.3
  printf 'addr = 4\nmqtt = 127.0.0.1:%s\n' "$port" >"$lg/logger.conf"
  state=/var/lib/zkl-log/package-test
  mkdir -p "$state" && chown zkl-log:zkl-log "$state"
  cmd=$(sed -n 's/^ExecStart=//p' "$unit" | sed -e "s#/dev/%I#$lg/ttyLOG#" \
    -e "s#\${STATE_DIRECTORY}#$state#g" -e "s#/etc/zkl-config/logger.conf#$lg/logger.conf#")
  # shellcheck disable=SC2086
  setpriv --reuid=zkl-log --regid=zkl-log --init-groups env -i HOME="$state" $cmd --count 2 \
    >"$lg/logger.out" 2>&1 || { cat "$lg/logger.out"; fail "the service's command line failed"; }
  for _ in $(seq 50); do kill -0 "$sub" 2>/dev/null || break; sleep 0.1; done
  grep -q '^zkl/19-01-10-123/ch1 {"time":' "$lg/sub.txt" || { cat "$lg/sub.txt" "$lg/logger.out"; fail "no reading at the subscriber"; }
  [ "$(find "$state/Record" -name 'ZKL_PV_*.txt' -user zkl-log | wc -l)" -ge 1 ] || fail "no record file of zkl-log"
  kill "$sub" "$broker" "$log_sim" 2>/dev/null || true
  wait "$broker" "$log_sim" 2>/dev/null || true
  rm -rf "$lg" "$state"
fi

# Upgrading and removing leave the user's files as they are. The upgrade is the same package
# under the next version, repacked.
before=$(cd "$home" && find .config .local -type f -exec md5sum {} + | sort)
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -R "$deb" "$run/next"
sed -i "s/^Version: .*/Version: $version+1/" "$run/next/DEBIAN/control"
dpkg-deb --root-owner-group --build "$run/next" "$run/zkl-config_next.deb" >/dev/null
apt_quiet install "$run/zkl-config_next.deb" || fail "upgrade"
[ "$(dpkg-query -W -f='${Version}' zkl-config)" = "$version+1" ] || fail "upgrade did not take"
apt_quiet remove zkl-config || fail "apt remove"
[ ! -e /usr/bin/zkl-config ] || fail "/usr/bin/zkl-config left after removal"
after=$(cd "$home" && find .config .local -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "the user's files changed on upgrade or removal"
rm -f "$stamp"
echo "package-test: OK ($(basename "$deb"): installed, run as $user against zkl-sim, records in ~/.local/share/zkl-config/Record, the logger's service command as zkl-log, upgraded, removed)"
