#!/usr/bin/env bash
# What the page costs, run by hand after a build: the web process's share of one core in each
# place (the app's front door, its rack stopped and playing, the plug-in editor idle, with its
# host processing, and shown then hidden by its host), how late typed keys and button presses show, and how long the app takes to
# draw its page. Each run has its own Xvfb, openbox and temporary HOME (tests/ui/with-display.sh);
# the app's audio device keeps real time through ALSA's file plugin into a FIFO drained at the
# stream's byte rate. Needs the app, the plug-in and keldra_editor_host_tests built.
# Usage: bench/ui-cost.sh [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
exec "$ROOT/tests/ui/with-display.sh" /usr/bin/python3 "$ROOT/bench/ui_cost.py" "$BUILD"
