#!/usr/bin/env bash
# Starts the app on the current display and waits until its window is up, the page has told the
# editor it is ready and has answered the editor's reply. Run it under with-display.sh.
# Usage: app-round-trip.sh APP
set -uo pipefail
app="$1"
log="$TMPDIR/app.log"

"$app" >"$log" 2>&1 &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT

seen() { grep -qF "$1" "$log"; }
ok=0
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || { echo "the app exited early" >&2; break; }
  if seen "KELDRA page: kdReady" && seen "KELDRA page: kdFit"; then ok=1; break; fi
  sleep 0.1
done

if [ "$ok" = 1 ] && ! xwininfo -name KELDRA 2>/dev/null | grep -q "Map State: IsViewable"; then
  echo "no visible window named KELDRA" >&2
  ok=0
fi

echo "--- app log"; cat "$log"
if [ "$ok" != 1 ]; then
  seen "KELDRA page: kdReady" || echo "FAIL: the page's ready event did not reach the editor" >&2
  seen "KELDRA page: kdFit" || echo "FAIL: the page did not answer the editor's init event" >&2
  exit 1
fi
echo "PASS: window shown, page ready, event round trip done"
