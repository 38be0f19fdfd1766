#!/usr/bin/env bash
# The app's window behaves as a Linux desktop app's, driven with real X input while the page holds
# the keyboard:
# - a menu of the bar closes on Escape, and on a press in the page, which then reaches no control
#   (TAPE SPEED 30 leaves the session unchanged); the next click on a menu title opens it at once;
# - Ctrl+Q runs the close guard from the page and from a text field being edited: with unsaved
#   changes the prompt opens (and Cancel keeps the app), with none the app quits; with a menu
#   open the menu closes first;
# - the window manager's close with a menu open closes the menu and runs the same guard.
# The session's changed mark in the window's name tells whether a press reached the rack, and the
# rig that COPY puts on the clipboard what the rack holds; an open menu or box is a window of its
# own. Run it under with-display.sh. A third argument names a folder for screenshots of each step.
# Usage: app-desktop.sh APP BUILD_DIR [SHOTS]
set -uo pipefail
app="$1" build="$2" shots="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"
out="$TMPDIR/app.log"
pid=""

trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null' EXIT
fail() {
  echo "FAIL: $*" >&2
  shot failed
  echo "--- app output" >&2; cat "$out" >&2
  [ -s "$TMPDIR/page-point.err" ] && { echo "--- page-point" >&2; cat "$TMPDIR/page-point.err" >&2; }
  exit 1
}
shot() { [ -z "$shots" ] || { mkdir -p "$shots" && screenShot "$shots/$1.png"; }; }

. "$here/app-window-kit.sh"
pacedSink

# The top-level windows on the screen other than the app's framed one and the window manager's
# own: an open menu, a message box. The list gives each window's size, so only the few large ones
# are asked whether they are shown (each question is a process, slow on a busy machine).
others() {
  local id
  for id in $(xwininfo -root -children | awk '/^ +0x/ && match($0, / [0-9]+x[0-9]+[-+]/) {
    split(substr($0, RSTART + 1, RLENGTH - 2), wh, "x"); if (wh[1] > 40 && wh[2] > 40) print $1 }'); do
    [ "$(printf '%d' "$id")" = "$(printf '%d' "$frame")" ] && continue
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' || continue
    echo "$id"
  done
}
none_other() { [ -z "$(others)" ]; }
some_other() { [ -n "$(others)" ]; }
# A prompt is up and has the keyboard, so that an Escape reaches it: the focus is in one of the
# other windows.
prompt_focused() {
  local focus id
  focus="$(printf '0x%x' "$(xdotool getwindowfocus 2>/dev/null)")" || return 1
  for id in $(others); do
    [ "$id" = "$focus" ] && return 0
    xwininfo -children -id "$id" | grep -q "^ *$focus " && return 0
  done
  return 1
}
# The framework names a menu's window "menu".
menu_open() { xdotool search --onlyvisible --name '^menu$' 2>/dev/null | grep -q .; }
named() { xdotool search --name "$1" 2>/dev/null | grep -q .; }
# COPY after a press: the page sends the two clicks in order, so the rig it copies is the one the
# press left. The clipboard holds a mark of ours first, so the copy is seen to land. Writes the
# rig to the file $1.
copyRig() {
  printf 'mark' | xclip -selection clipboard -i
  click_view "$copy_x" "$copy_y"
  until_true 50 eval 'xclip -selection clipboard -o 2>/dev/null | grep -q KELDRA-RIG' || fail "COPY put no rig on the clipboard"
  xclip -selection clipboard -o >"$1"
}
clean() { named '^KELDRA$' && ! named '^KELDRA •$'; }
dirty() { named '^KELDRA •$'; }

start() {
  local before
  before="$(pagesReady)"
  "$app" >"$out" 2>&1 &
  pid=$!
  until_true 600 eval '[ "$(pagesReady)" -gt "$before" ]' || fail "the page's ready event did not reach the editor"
  until_true 100 eval '[ -n "$(framedWindow)" ]' || fail "no framed window named KELDRA"
  top="$(framedWindow)"
  # The frame the window manager put round the app's window, a child of the root.
  frame="$(xwininfo -tree -id "$top" | awk '/Parent window id:/ { print $4 }')"
  view="$(xwininfo -children -id "$top" | awk '/^ +0x/ && match($0, /[0-9]+x[0-9]+\+/) {
    split(substr($0, RSTART, RLENGTH - 1), wh, "x"); if (wh[1] * wh[2] > best) { best = wh[1] * wh[2]; id = $1 } }
    END { print id }')"
  read -r _ _ view_w view_h <<<"$(screenBox "$view")"
  read -r X Y _ <<<"$(screenBox "$top")"
  until_true 50 none_other || fail "a window other than the app's is open at the start"
}
# The first menu title, "KELDRA", at the left end of the bar, which is 24 px high above the view.
menu_title() { xdotool mousemove "$((X + 20))" "$((Y + 12))" click 1; }
click_view() { xdotool mousemove --window "$view" "$1" "$2" click 1; }
quit_gone() {
  until_true 100 eval '! kill -0 "$pid" 2>/dev/null' || fail "$1"
  wait "$pid"
  local code=$?
  pid=""
  [ "$code" = 0 ] || fail "the app ended with $code"
}

# --- A clean start quits on Ctrl+Q from the page.
start
click_view 10 10
xdotool key ctrl+q
quit_gone "Ctrl+Q with nothing unsaved did not quit the app"
echo "clean quit on Ctrl+Q"

# --- The window manager's close while a menu is open: the menu closes, and with nothing unsaved
# the app quits.
start
menu_title
until_true 50 menu_open || fail "a click on the KELDRA title opened no menu"
wmctrl -i -c "$top" || fail "wmctrl could not close the window"
quit_gone "the window manager's close with a menu open did not quit the app"
echo "clean quit on the window manager's close with a menu open"

# --- A new session, unchanged.
start
click_view 10 10
newSessionByKeys
name="$(basename "$folder")"
until_true 50 clean || fail "the new session is not clean"
points="$(WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 /usr/bin/python3 "$here/page-point.py" "$build" "$view_w" "$view_h" \
  "$name" '.ips[data-ips="30"]' '#presetName' '#kdRigCopy' 2>"$TMPDIR/page-point.err")" || fail "the page's controls could not be placed"
read -r ips_x ips_y field_x field_y copy_x copy_y <<<"$(echo $points)"
shot 1-session

# Escape closes an open menu while the page holds the keyboard.
menu_title
until_true 50 some_other || fail "a click on the KELDRA title opened no menu"
shot 2-menu-open
xdotool key Escape
until_true 50 none_other || fail "Escape left the menu open"
echo "Escape closed the menu"

# A press in the page closes the menu and reaches no control; the next title click opens it.
copyRig "$TMPDIR/before.rig"
menu_title
until_true 50 some_other || fail "a click on the title after Escape opened no menu"
click_view "$ips_x" "$ips_y"
until_true 50 none_other || fail "a press in the page left the menu open"
copyRig "$TMPDIR/after.rig"
cmp -s "$TMPDIR/before.rig" "$TMPDIR/after.rig" || fail "the press that closed the menu reached TAPE SPEED 30"
clean || fail "the press that closed the menu reached TAPE SPEED 30"
shot 3-menu-closed-by-press
menu_title
until_true 50 some_other || fail "the first click on the title after the press opened no menu"
xdotool key Escape
until_true 50 none_other || fail "Escape left the menu open"
echo "a press in the page closed the menu and reached nothing; the next title click opened it"

# Without a menu the same press sets the speed: the session has unsaved changes.
click_view "$ips_x" "$ips_y"
until_true 50 dirty || fail "TAPE SPEED 30 did not change the session"

# Ctrl+Q with unsaved changes: the prompt, from the page and from a field being edited; Escape
# in the prompt is its Cancel, and the app stays.
xdotool key ctrl+q
until_true 50 prompt_focused || fail "Ctrl+Q with unsaved changes opened no prompt with the keyboard"
shot 4-prompt-from-page
kill -0 "$pid" || fail "the app quit with unsaved changes"
xdotool key Escape
until_true 50 none_other || fail "the prompt stayed open on Escape"
click_view "$field_x" "$field_y"
xdotool type --delay 20 "ab"
xdotool key ctrl+q
until_true 50 prompt_focused || fail "Ctrl+Q from a field being edited opened no prompt with the keyboard"
shot 5-prompt-from-field
xdotool key Escape
until_true 50 none_other || fail "the prompt stayed open on Escape"
kill -0 "$pid" || fail "the app quit on the prompt's Cancel"
echo "Ctrl+Q with unsaved changes asked first, from the page and from a field"

# Ctrl+Q with a menu open: the menu closes before the prompt opens, and stays closed after Cancel.
menu_title
until_true 50 menu_open || fail "a click on the KELDRA title opened no menu"
xdotool key ctrl+q
until_true 50 eval '! menu_open && prompt_focused' || fail "Ctrl+Q with a menu open left the menu open beside the prompt, or the prompt without the keyboard"
shot 5b-prompt-from-ctrl-q-over-menu
xdotool key Escape
until_true 50 none_other || fail "the prompt's Cancel after Ctrl+Q over a menu left a window open"
kill -0 "$pid" || fail "the app quit on the prompt's Cancel"
echo "Ctrl+Q with a menu open closed the menu and asked first"

# The window manager's close while a menu is open, with unsaved changes: the menu closes and the
# prompt opens; its Cancel keeps the app.
menu_title
until_true 50 menu_open || fail "a click on the KELDRA title opened no menu"
wmctrl -i -c "$top" || fail "wmctrl could not close the window"
until_true 50 eval '! menu_open && prompt_focused' || fail "the window manager's close with a menu open opened no prompt with the keyboard"
shot 6-prompt-from-close-over-menu
kill -0 "$pid" || fail "the app quit with unsaved changes"
xdotool key Escape
until_true 50 none_other || fail "the prompt stayed open on Escape"
kill -0 "$pid" || fail "the app quit on the prompt's Cancel"
echo "the window manager's close with a menu open closed the menu and asked first"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=""
echo "PASS"
