#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need, when any is missing:
# as root with apt-get, otherwise through sudo; when neither works it prints the command.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-charts-dev libqt6opengl6-dev
  libgtest-dev libgmock-dev libmodbus-dev mbpoll
  locales xvfb xauth x11-apps imagemagick xdotool fonts-wqy-microhei
  xdg-utils  # xdg-open: "File / Open PV log" shows the record folder with it
  clang libclang-rt-14-dev  # libFuzzer for the fuzz targets the test run exercises
  fonts-noto-cjk  # Noto Sans CJK TC and SC: Traditional and Simplified glyph forms of the panels
  dpkg-dev lintian desktop-file-utils appstream  # the .deb: shlibdeps, and its checks
  libmosquitto-dev mosquitto mosquitto-clients  # zkl log publishes over MQTT; its tests run a broker
  openssl  # the broker test of TLS makes a CA and a server certificate of its own
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
cmd=(apt-get install -y "${missing[@]}")
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -q && "${cmd[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo -E apt-get update -q && sudo -E "${cmd[@]}"
elif command -v sudo >/dev/null; then
  sudo apt-get update -q && sudo "${cmd[@]}"
else
  echo "Cannot install packages without root. Run as root:" >&2
  echo "  apt-get update && ${cmd[*]}" >&2
  exit 1
fi
