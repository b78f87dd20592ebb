#!/bin/sh
# Builds the platform libraries and their 128-thread concurrency test with
# clang and ThreadSanitizer in ${BUILD_DIR:-build-tsan}, runs the test, and
# fails on any failed check or sanitizer report.  Needs clang and its
# sanitizer runtime: scripts/setup.sh --quality installs them.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-tsan}
cmake -S tests/platform/tsan -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel 2
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "$BUILD_DIR/stress_discovery"
