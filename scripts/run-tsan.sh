#!/bin/sh
# Builds the code that runs on several threads with clang and ThreadSanitizer
# in ${BUILD_DIR:-build-tsan} (project tests/tsan/): the platform libraries
# with their 128-thread discovery test, and the common panel library with the
# panel's own discovery (findFC and its workers) against a busy bench. Runs
# both and fails on any failed check or sanitizer report. Needs clang and its
# sanitizer runtime: scripts/setup.sh --quality installs them.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-build-tsan}
scripts/setup.sh --quality
cmake -S tests/tsan -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel 2
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
export TSAN_OPTIONS
# Two calls at once on one card session end the program there and then.
SFP_BENCH_ONE_CALLER=abort
export SFP_BENCH_ONE_CALLER
"$BUILD_DIR/stress_discovery"
# Qt is not instrumented; tsan.supp says what that leaves to ignore, and why.
TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$ROOT/tests/tsan/tsan.supp" \
    QT_QPA_PLATFORM=offscreen "$BUILD_DIR/stress_findFC"
TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$ROOT/tests/tsan/tsan.supp" \
    "$BUILD_DIR/stress_patternRun"
