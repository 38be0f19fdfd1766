#!/usr/bin/env bash
# Builds the audio-path tests a second time with clang's RealtimeSanitizer and runs them. The
# processor's block functions are marked real-time there: any allocation, lock or blocking call
# under them ends the run with a report and a failure. Only the few targets these tests need.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/keldra-ccache}" CCACHE_BASEDIR="$ROOT" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export PATH="/usr/lib/llvm-22/bin:$PATH" # llvm-symbolizer, for readable reports

CC=clang-22 CXX=clang++-22 cmake -S "$ROOT" -B "$ROOT/build-rtsan" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKELDRA_BENCH=OFF \
    -DCMAKE_C_FLAGS="-fsanitize=realtime" \
    -DCMAKE_CXX_FLAGS="-fsanitize=realtime -Wno-function-effects" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=realtime" >/dev/null
cmake --build "$ROOT/build-rtsan" -j "${KELDRA_JOBS:-$(nproc)}" --target keldra_realtime_tests
RTSAN_OPTIONS="halt_on_error=true" "$ROOT/build-rtsan/tests/keldra_realtime_tests"
