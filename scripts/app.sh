#!/usr/bin/env bash
# Installs what is missing, builds the app and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/build.sh" KELDRA_Standalone
APP="$ROOT/build/KELDRA_artefacts/Release/Standalone/KELDRA"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Built $APP, but there is no display to show it on (DISPLAY is not set)." >&2
  exit 1
fi
exec "$APP"
