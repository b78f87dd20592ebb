#!/bin/sh
# Sets everything up, builds and starts the panel (on the simulated bench
# unless real instrument libraries take the place of the stand-ins).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display to show the panel on: start it from a desktop session," >&2
    echo "or under a virtual one: xvfb-run -a scripts/run-panel.sh" >&2
    exit 1
fi
exec build/vk7248/softfrontpanel/vk7248fp "$@"
