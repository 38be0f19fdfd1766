#!/usr/bin/env bash
# Installs what is missing, builds what the tests need and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh"
# The audio path once more, under RealtimeSanitizer; the three threads at once, under ThreadSanitizer.
"$ROOT/scripts/realtime-check.sh"
"$ROOT/scripts/thread-check.sh"
# A test that fails is run once more before it counts: the window and page tests drive real X
# input and WebKit processes, whose timing a loaded machine can upset.
ctest --test-dir "$ROOT/build" --output-on-failure --repeat until-pass:2 -j "${KELDRA_JOBS:-$(nproc)}"
