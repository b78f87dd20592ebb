#!/bin/sh
# Builds the libFuzzer targets of fuzz/ (clang, ASan and UBSan) into
# ${BUILD_DIR:-build-fuzz} and runs each for FUZZ_SECONDS (60) seconds,
# starting from its corpus in fuzz/corpus/<target>/.  A crash, a failed check,
# a leak or an input slower than FUZZ_TIMEOUT (10) seconds fails; the input
# that did it is left in <build dir>/artifacts/<target>/ and belongs in the
# target's corpus from then on, as a regression case.
#
#   scripts/run-fuzz.sh                      all targets
#   scripts/run-fuzz.sh fuzz_addressHistory  only the ones named
#
# New inputs the runs find go to <build dir>/corpus/<target>/, not into the
# tree.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
FUZZ_TIMEOUT=${FUZZ_TIMEOUT:-10}
scripts/setup.sh --quality

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSFP_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DSFP_MANUAL_PAGES=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target sfp_fuzzers

targets=${*:-$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')}
SAN=$ROOT/tests/sanitizers
ASAN_OPTIONS="include=$SAN/asan.options"
UBSAN_OPTIONS="include=$SAN/ubsan.options"
LSAN_OPTIONS="include=$SAN/lsan.options:suppressions=$SAN/lsan.supp"
ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
# The bench description target loads benches: a bench private to it, as in
# the test suite.
SFP_BENCH_STATE=none
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS ASAN_SYMBOLIZER_PATH SFP_BENCH_STATE

failed=""
for t in $targets; do
    work=$BUILD_DIR/corpus/$t
    artifacts=$BUILD_DIR/artifacts/$t
    mkdir -p "$work" "$artifacts"
    dict=""
    [ -f "fuzz/dict/$t.dict" ] && dict="-dict=fuzz/dict/$t.dict"
    echo "== $t: $FUZZ_SECONDS s"
    # The first folder takes what the run finds; the tree's corpus is read only.
    if ! "$BUILD_DIR/fuzz/$t" $dict -max_total_time="$FUZZ_SECONDS" -timeout="$FUZZ_TIMEOUT" \
        -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$t" > "$BUILD_DIR/$t.log" 2>&1; then
        tail -n 60 "$BUILD_DIR/$t.log"
        echo "== $t FAILED; inputs: $(ls "$artifacts" | tr '\n' ' ')"
        failed="$failed $t"
    else
        grep -E '^stat::number_of_executed_units|^Done' "$BUILD_DIR/$t.log" || true
    fi
done
if [ -n "$failed" ]; then
    echo "Fuzzing failed:$failed (logs in $BUILD_DIR/<target>.log)"
    exit 1
fi
