#!/usr/bin/env bash
# The app's own window: the window manager draws its title bar, and its close (as the window
# manager sends it) ends an app with nothing unsaved, leaving the processor's state in the app's
# settings file. The app starts from a settings file nested too deep for the framework's parser,
# which it sets aside. The window opens at the editor's size for its stored window percentage:
# 1520 px wide and centred on the screen on a first start; 912 px wide (60 %) and where it was
# left on the next. Run it under with-display.sh. A second argument names a screenshot to write.
# Usage: app-window.sh APP [SCREENSHOT.png]
set -uo pipefail
app="$1" shot="${2:-}"
log="$TMPDIR/app.log"
settings="$HOME/.config/KELDRA 0.3.82.settings"
editorSettings="$HOME/.config/Ostrel/KELDRA.settings"
applog="$HOME/.local/state/Ostrel/KELDRA.log"
pid=""

mkdir -p "$HOME/.config"
{ printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>'; yes '<VALUE>' | head -n 200000 | tr -d '\n'; } >"$settings"

trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- app log" >&2; cat "$log" >&2; exit 1; }
value() { grep -o "<VALUE name=\"$1\" val=\"[^\"]*\"" "$settings" | sed 's/.*val="\([^"]*\)"/\1/'; }

. "$(dirname "$0")/../ui/app-window-kit.sh"

# A frame of the window manager's own means the native title bar: framedWindow finds it.
framed=""
start() {
  "$app" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || fail "the app exited early"
    if xwininfo -name KELDRA 2>/dev/null | grep -q "Map State: IsViewable"; then
      framed="$(framedWindow)"
      [ -n "$framed" ] && return 0
    fi
    sleep 0.1
  done
  fail "no visible window named KELDRA with a title bar from the window manager"
}

# The frame's extents: "left right top bottom".
frameExtents() { xprop -id "$framed" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g'; }

# The app window's client area: "x y width height".
geometry() {
  xwininfo -id "$framed" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

# Polls until the window is the given width; the page may still fit its height.
waitForWidth() {
  local want="$1" x y w h
  for _ in $(seq 100); do
    read -r x y w h <<<"$(geometry)"
    [ "$w" = "$want" ] && return 0
    sleep 0.1
  done
  fail "the window is $w px wide, not $want"
}

# Run one: a first start, the settings file set aside.
start
read -r fl fr ft fb <<<"$(frameExtents)"

[ -f "$settings.refused" ] || fail "the deep settings file was not set aside"
grep -q 'EVENT  app settings refused - set aside as "KELDRA 0.3.82.settings.refused"' "$applog" \
  || fail "no log line for the refused settings file"

waitForWidth 1520
read -r x y w h <<<"$(geometry)"
# Centred on the 1920 x 1080 screen, give or take the frame the window manager puts around it.
off_x=$((x + w / 2 - 960)) off_y=$((y + h / 2 - 540))
[ "${off_x#-}" -le $((fl + fr)) ] && [ "${off_y#-}" -le $((ft + fb)) ] \
  || fail "the window at $x,$y (${w}x$h) is not centred on the screen"

if [ -n "$shot" ]; then
  sleep 4 # the page draws on its own clock
  screenShot "$shot" || fail "no screenshot"
fi

leftAt="$x $y"
closeByWindowManager
[ -f "$settings" ] || fail "no app settings file at $settings"
grep -q 'name="filterState"' "$settings" || fail "the app settings hold no processor state"
grep -q 'name="audioSetup"' "$settings" || echo "note: no audio device setup stored (no device here)"
storedX="$(value windowX)" storedY="$(value windowY)"
[ -n "$storedX" ] && [ -n "$storedY" ] || fail "no window position stored"

# Run two: the editor's settings ask for 60 %, and the window comes back where it was left.
sed -i '/name="kdWindowPct"/d; s#</PROPERTIES>#  <VALUE name="kdWindowPct" val="60"/>\n</PROPERTIES>#' "$editorSettings"
grep -q 'name="kdWindowPct" val="60"' "$editorSettings" || fail "could not store the window percentage"
start
waitForWidth 912
read -r x y w h <<<"$(geometry)"
# Its inside exactly where it was, not a title bar lower.
[ "$x $y" = "$leftAt" ] || fail "the window opened at $x,$y, not where it was left ($leftAt; stored $storedX,$storedY)"
closeByWindowManager

echo "PASS: native title bar (top frame $ft px), deep settings set aside, 1520 px centred, then 912 px where it was left, closed by the window manager, state saved"
