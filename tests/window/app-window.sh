#!/usr/bin/env bash
# The app's own window: the window manager draws its title bar, and its close (as the window
# manager sends it) ends an app with nothing unsaved, leaving the processor's state in the app's
# settings file. The app starts from a settings file nested too deep for the framework's parser,
# which it sets aside. Run it under with-display.sh. A second argument names a screenshot to write.
# Usage: app-window.sh APP [SCREENSHOT.png]
set -uo pipefail
app="$1" shot="${2:-}"
log="$TMPDIR/app.log"
settings="$HOME/.config/KELDRA 0.3.82.settings"
applog="$HOME/.local/state/Ostrel/KELDRA.log"

mkdir -p "$HOME/.config"
{ printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>'; yes '<VALUE>' | head -n 200000 | tr -d '\n'; } >"$settings"

"$app" >"$log" 2>&1 &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- app log" >&2; cat "$log" >&2; exit 1; }

for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || fail "the app exited early"
  xwininfo -name KELDRA 2>/dev/null | grep -q "Map State: IsViewable" && break
  sleep 0.1
done
xwininfo -name KELDRA 2>/dev/null | grep -q "Map State: IsViewable" || fail "no visible window named KELDRA"

# A frame of the window manager's own means the native title bar: its top extent is the bar.
# Several X windows carry the name (the web view's among them); the framed one is ours.
top=0 framed=""
for id in $(xdotool search --name '^KELDRA$' 2>/dev/null); do
  t="$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p')"
  [ -n "$t" ] && [ "$t" -gt "$top" ] && top="$t" framed="$id"
done
[ "$top" -gt 0 ] || fail "no title bar from the window manager"

[ -f "$settings.refused" ] || fail "the deep settings file was not set aside"
grep -q 'EVENT  app settings refused - set aside as "KELDRA 0.3.82.settings.refused"' "$applog" \
  || fail "no log line for the refused settings file"

if [ -n "$shot" ]; then
  sleep 4 # the page draws on its own clock
  import -window root "$shot" || fail "no screenshot"
fi

# The framework names its windows in WM_NAME as UTF8_STRING only, which wmctrl does not match
# by title: close the window by its id, through the same request to the window manager.
wmctrl -i -c "$framed" || fail "wmctrl could not close the window"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the app is still running after the window manager's close"
wait "$pid"
code=$?
[ "$code" = 0 ] || fail "the app ended with $code"
[ -f "$settings" ] || fail "no app settings file at $settings"
grep -q 'name="filterState"' "$settings" || fail "the app settings hold no processor state"
grep -q 'name="audioSetup"' "$settings" || echo "note: no audio device setup stored (no device here)"
echo "PASS: native title bar (top frame $top px), deep settings set aside, closed by the window manager, state saved"
