#!/bin/sh
# Sets everything up, builds and starts the panel (on the simulated bench).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/vk7248/softfrontpanel/vk7248fp "$@"
