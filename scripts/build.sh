#!/usr/bin/env bash
# Configures and builds; extra arguments name the targets to build. When a package is missing it
# runs the installer, which needs root (it says what is missing otherwise).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup-deps.sh" --check 2>/dev/null || "$ROOT/scripts/setup-deps.sh"
# The shared compiler cache when this user may write it, else ccache's own per-user one.
if [ -z "${CCACHE_DIR:-}" ] && [ -w /var/cache/keldra-ccache ]; then export CCACHE_DIR=/var/cache/keldra-ccache; fi
export CCACHE_BASEDIR="$ROOT" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# A configured build needs no configure step: ninja runs CMake again itself when a CMake file or
# a globbed source folder changed.
if [ ! -f "$ROOT/build/build.ninja" ]; then
  cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$ROOT/build" -j "${KELDRA_JOBS:-$(nproc)}" "${targets[@]}"
