#!/usr/bin/env bash
# Builds the Debian package with CPack: zkl-config_<version>_<arch>.deb in the repository's top
# folder (or $ZKL_PACKAGE_DIR), then checks it with lintian (no errors), desktop-file-validate
# and appstreamcli. Installs what is missing first. Install it with
#   sudo apt install ./zkl-config_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
scripts/setup.sh
dir=${ZKL_BUILD_DIR:-build}
out=${ZKL_PACKAGE_DIR:-$PWD}
# Only the programs and the installed files are built for the package; the tests need not be.
ZKL_TARGETS="zkl-config zkl-sim zkl zkl_package_files" scripts/build.sh -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
rm -rf "$dir/_CPack_Packages"
(cd "$dir" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls -t "$out"/zkl-config_*.deb | head -n 1)

desktop-file-validate packaging/com.zkl.Config.desktop
appstreamcli validate --no-net --explain "$dir/packaging/com.zkl.Config.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net --explain "$dir/packaging/com.zkl.Config.metainfo.xml"
# lintian refuses to run as root without this; errors (E:) fail the build, warnings are shown.
lint=$(lintian --allow-root --tag-display-limit 0 "$deb" 2>&1 || true)
[ -n "$lint" ] && echo "$lint"
if echo "$lint" | grep -q '^E: '; then
  echo "lintian found errors in $deb" >&2
  exit 1
fi
echo "$deb"
