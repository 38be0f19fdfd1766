#!/usr/bin/env bash
# Starts the app on the current display and waits until its window is up and the page has told the
# editor it is ready (the editor notes it in the app's log). Run it under with-display.sh.
# Usage: app-round-trip.sh APP
set -uo pipefail
app="$1"
log="$TMPDIR/app.log"
applog="$HOME/.local/state/Ostrel/KELDRA.log"

"$app" >"$log" 2>&1 &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT

ready() { grep -qF "PAGE  ready" "$applog" 2>/dev/null; }
ok=0
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || { echo "the app exited early" >&2; break; }
  if ready; then ok=1; break; fi
  sleep 0.1
done

if [ "$ok" = 1 ] && ! xwininfo -name KELDRA 2>/dev/null | grep -q "Map State: IsViewable"; then
  echo "no visible window named KELDRA" >&2
  ok=0
fi

echo "--- app output"; cat "$log"
echo "--- app log"; cat "$applog" 2>/dev/null
if [ "$ok" != 1 ]; then
  ready || echo "FAIL: the page's ready event did not reach the editor" >&2
  exit 1
fi
echo "PASS: window shown, page ready"
