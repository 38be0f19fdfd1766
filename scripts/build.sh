#!/usr/bin/env bash
# Installs what is missing, configures and builds. Extra arguments name the targets to build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup-deps.sh"
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/keldra-ccache}" CCACHE_BASEDIR="$ROOT" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$ROOT/build" -j "${KELDRA_JOBS:-$(nproc)}" "${targets[@]}"
