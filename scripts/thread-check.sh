#!/usr/bin/env bash
# Builds the thread tests a second time with ThreadSanitizer and runs them: the audio thread, the
# message thread and a host's state calls at once, and in the app the file player and the bounce
# worker against them, where any data race ends the run with a report and a failure. Only the few
# targets these tests need, in a build folder of its own.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -z "${CCACHE_DIR:-}" ] && [ -w /var/cache/keldra-ccache ]; then export CCACHE_DIR=/var/cache/keldra-ccache; fi
export CCACHE_BASEDIR="$ROOT" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export PATH="/usr/lib/llvm-22/bin:$PATH" # llvm-symbolizer, for readable reports

FLAGS="-fsanitize=thread -gline-tables-only"
CC=clang-22 CXX=clang++-22 cmake -S "$ROOT" -B "$ROOT/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKELDRA_BENCH=OFF \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$ROOT/build-tsan" -j "${KELDRA_JOBS:-$(nproc)}" --target keldra_thread_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$ROOT/build-tsan/tests/keldra_thread_tests"
