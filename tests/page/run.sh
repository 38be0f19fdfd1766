#!/usr/bin/env bash
# Runs one page test module on an X display of its own: run.sh BUILD_DIR MODULE
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export KELDRA_BUILD_DIR="$1" PYTHONDONTWRITEBYTECODE=1
exec "$here/../ui/with-display.sh" /usr/bin/python3 "$here/$2.py"
