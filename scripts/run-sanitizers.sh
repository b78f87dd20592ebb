#!/bin/sh
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) into ${BUILD_DIR:-build-asan} and runs the whole CTest suite under
# them, offscreen.  Any finding ends the test that made it, so CTest fails.
#
# The options and the leak suppressions live in tests/sanitizers/; to rerun one
# test by hand after this script, export the three *_OPTIONS lines it prints.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-build-asan}
scripts/setup.sh --quality

# -O1 keeps the instrumented suite fast enough for CI; asserts stay on (Debug).
FLAGS="-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DSFP_MANUAL_PAGES=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

SAN=$ROOT/tests/sanitizers
# Whole stacks through Qt, which has no frame pointers, so that the leak
# suppressions can match Qt's own frames (see lsan.supp).
ASAN_OPTIONS="include=$SAN/asan.options:fast_unwind_on_malloc=0"
UBSAN_OPTIONS="include=$SAN/ubsan.options"
LSAN_OPTIONS="include=$SAN/lsan.options:suppressions=$SAN/lsan.supp"
ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS ASAN_SYMBOLIZER_PATH
echo "ASAN_OPTIONS=$ASAN_OPTIONS"
echo "UBSAN_OPTIONS=$UBSAN_OPTIONS"
echo "LSAN_OPTIONS=$LSAN_OPTIONS"

cd "$BUILD_DIR"
# Instrumented code runs a few times slower, hence the longer per-test limit.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 900
