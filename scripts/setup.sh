#!/bin/sh
# Installs the Debian packages the build, the panel and the tests need.
# Runs apt-get only when something is missing; uses sudo when not root.
#
#   scripts/setup.sh            what the panel, its manual pages and the tests
#                               need
#   scripts/setup.sh --quality  also what the quality gates need (sanitizer and
#                               fuzz builds with clang, the symbolizer for their
#                               reports, the Debian package tools, lintian and
#                               man to check and show the package)
set -eu
PKGS="cmake ninja-build g++ qtbase5-dev libqt5svg5 libqt5svg5-dev libqwt-qt5-dev \
qt5-style-plugin-plastique fonts-liberation xvfb xauth nlohmann-json3-dev sigrok-cli help2man \
libzip-dev"
QUALITY_PKGS="clang libclang-rt-14-dev llvm dpkg-dev file lintian man-db"
if [ "${1:-}" = "--quality" ]; then PKGS="$PKGS $QUALITY_PKGS"; fi
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
