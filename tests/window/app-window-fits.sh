#!/usr/bin/env bash
# Whatever size the window is, the whole rack fits inside it: the app's window on this screen
# (with-display.sh's KELDRA_SCREEN), as it opens and maximised, keeps the web view inside the
# window and the window on the screen; maximised, it fills the work area; a restore brings back
# the stored size, which a maximise never changes. Run it under with-display.sh. A second argument
# names a folder for screenshots.
# Usage: app-window-fits.sh APP [SHOTS]
set -uo pipefail
app="$1" shots="${2:-}"
log="$TMPDIR/app.log"
editorSettings="$HOME/.config/Ostrel/KELDRA.settings"
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/../ui/app-window-kit.sh"

read -r screenW screenH <<<"$(xwininfo -root | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w, h }')"
name="${screenW}x$screenH"

# Boxes are "x y width height" on the screen; inside A B holds when B lies within A.
inside() {
  local ax ay aw ah bx by bw bh
  read -r ax ay aw ah <<<"$1"
  read -r bx by bw bh <<<"$2"
  [ "$bx" -ge "$ax" ] && [ "$by" -ge "$ay" ] && [ $((bx + bw)) -le $((ax + aw)) ] && [ $((by + bh)) -le $((ay + ah)) ]
}

# Every window inside the app's window (the web view's and the helper's that it embeds) lies
# within it. The framework's 1 px focus windows sit at -1,-1 and hold nothing.
viewInside() {
  local box sub views=0
  box="$(screenBox "$framed")"
  while read -r sub; do
    read -r _ _ w h <<<"$sub"
    [ "$w" -le 1 ] && [ "$h" -le 1 ] && continue
    inside "$box" "$sub" || { echo "window at $sub is not inside the app's window at $box"; return 1; }
    views=$((views + 1))
  done < <(xwininfo -tree -id "$framed" | sed -n 's/.* \([0-9]*\)x\([0-9]*\)[-+][-0-9]*[-+][-0-9]* *+\(-\{0,1\}[0-9]*\)+\(-\{0,1\}[0-9]*\)$/\3 \4 \1 \2/p')
  [ "$views" -gt 0 ] || { echo "no web view inside the app's window"; return 1; }
}

# Polls a check until it holds, for up to ten seconds; the last check's words on failure.
until_ok() {
  local why
  for _ in $(seq 100); do why="$("$@")" && return 0; sleep 0.1; done
  fail "$why"
}

onScreen() {
  local box
  box="$(screenBox "$framed")"
  inside "0 0 $screenW $screenH" "$box" || { echo "the window at $box is not on the $name screen"; return 1; }
}

sizeIs() { # WIDTH HEIGHT: the window's inside
  local w h
  read -r _ _ w h <<<"$(screenBox "$framed")"
  [ "$w $h" = "$1 $2" ] || { echo "the window is ${w}x$h, not ${1}x$2"; return 1; }
}

# The window manager has maximised the window: with its frame it fills the work area (the screen
# less the desktop's panels), whatever the rack's proportions.
maximised() {
  local fl fr ft fb x y w h work
  xprop -id "$framed" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ || { echo "the window is not maximised"; return 1; }
  read -r fl fr ft fb <<<"$(xprop -id "$framed" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')"
  read -r x y w h <<<"$(screenBox "$framed")"
  work="$(xprop -root _NET_WORKAREA | sed 's/.*= *//; s/,//g' | awk '{ print $1, $2, $3, $4 }')"
  [ "$((x - fl)) $((y - ft)) $((w + fl + fr)) $((h + ft + fb))" = "$work" ] ||
    { echo "the maximised window is ${w}x$h at $x,$y in a frame of $fl $fr $ft $fb: it does not fill the work area $work"; return 1; }
}

shot() { [ -z "$shots" ] || { sleep 3; screenShot "$shots/app-$name-$1.png" || fail "no screenshot"; }; } # the page draws on its own clock

"$app" >"$log" 2>&1 &
pid=$!
for _ in $(seq 300); do
  framed="$(framedWindow)"
  [ -n "$framed" ] && [ "$(pagesReady)" -ge 1 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the app exited early"
  sleep 0.1
done
[ -n "$framed" ] && [ "$(pagesReady)" -ge 1 ] || fail "no window with the page up"

until_ok onScreen
until_ok viewInside
read -r _ _ openW openH <<<"$(screenBox "$framed")"
shot opened

wmctrl -i -r "$framed" -b add,maximized_vert,maximized_horz || fail "wmctrl could not maximise the window"
until_ok maximised
until_ok viewInside
shot maximised

wmctrl -i -r "$framed" -b remove,maximized_vert,maximized_horz || fail "wmctrl could not restore the window"
until_ok sizeIs "$openW" "$openH"
until_ok viewInside
grep -q 'name="kdWindowPct"' "$editorSettings" && fail "the window percentage was stored: $(grep kdWindowPct "$editorSettings")"

closeByWindowManager
echo "PASS: on the $name screen the window opened at ${openW}x$openH on the screen, maximised (filling the work area) and restored, with the web view inside it each time"
