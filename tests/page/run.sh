#!/usr/bin/env bash
# Runs one page test module on an X display of its own: run.sh BUILD_DIR MODULE
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export KELDRA_BUILD_DIR="$1" PYTHONDONTWRITEBYTECODE=1
# WebKit paints on the CPU here: its GPU painting threads over Mesa's software GL crash the web
# process now and then when several page tests run at once.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1
exec "$here/../ui/with-display.sh" /usr/bin/python3 "$here/$2.py"
