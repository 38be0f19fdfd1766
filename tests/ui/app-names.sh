#!/usr/bin/env bash
# Names in any script reach the built app from its page as they were typed: a session and a preset
# named with "é", CJK characters and an emoji are saved under that name and opened again from
# their lists, and a preset name of 80 CJK characters (the field's limit) is saved. A preset and a
# session stored under a name that an earlier build garbled still list and open under that name.
# The names reach the page's fields as a user's paste: xclip offers them, Ctrl+V takes them. What
# was opened is read from the session's version file after a Save (Ctrl+S). Where the page shows
# its fields and rows is asked of the same page at the same size (page-places.py).
# Run it under with-display.sh.
# Usage: app-names.sh APP BUILD_DIR
set -uo pipefail
app="$1" build="$2"
here="$(cd "$(dirname "$0")" && pwd)"
log="$TMPDIR/app.log"
settings="$HOME/.config/KELDRA 0.3.82.settings"
presets="$HOME/.config/Audio/Presets/Ostrel/KELDRA"
sessions="$HOME/Music/KELDRA/Sessions"
pid="" framed="" clip=""

name="Café 鍵盤 🎹"
long="$(/usr/bin/python3 -c 'print("鍵盤" * 40)')"
old="CafÃ©" # "Café" as an earlier build stored it

. "$here/../app/app-steps.sh"
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$clip" ] && kill "$clip" 2>/dev/null' EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- app output" >&2; cat "$log" >&2
  echo "--- app log" >&2; cat "$HOME/.local/state/Ostrel/KELDRA.log" >&2 2>/dev/null
  echo "--- files" >&2; find "$presets" "$sessions" >&2 2>/dev/null
  exit 1
}

# The text xclip offers on the clipboard, as another program's copy.
offer() {
  [ -n "$clip" ] && kill "$clip" 2>/dev/null
  printf %s "$1" >"$TMPDIR/clip.txt"
  xclip -selection clipboard -quiet -i "$TMPDIR/clip.txt" >/dev/null 2>&1 &
  clip=$!
  waitFor "xclip did not offer the text" offers "$1"
}
offers() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]; }
click() { xdotool mousemove --window "$view" "$1" "$2" click 1; }
# A PNG of a box of the view round a point, twice $4 wide and twice $5 high (20 and 6 unless given).
boxShot() {
  local w="${4:-20}" h="${5:-6}"
  screenShot "$1" $((view_x + $2 - w)) $((view_y + $3 - h)) $((2 * w)) $((2 * h))
}
# Whether the page shows its front door: its NEW SESSION as it looked at the start.
doorShown() { boxShot "$TMPDIR/new.png" "$new_x" "$new_y" && cmp -s "$TMPDIR/door-new.png" "$TMPDIR/new.png"; }
# The preset drop-down's button, which names the preset base.
buttonShot() { boxShot "$1" "$list_x" "$list_y" 100; }
# The preset name field with its border, where the focus shows.
fieldShot() { boxShot "$1" "$preset_x" "$preset_y" 68 16; }
fieldFocused() { fieldShot "$TMPDIR/field.png" && ! cmp -s "$TMPDIR/field-idle.png" "$TMPDIR/field.png"; }
buttonChanged() { buttonShot "$TMPDIR/button.png" && ! cmp -s "$TMPDIR/button-before.png" "$TMPDIR/button.png"; }
# The name of the preset base in a version file, which a Save writes with the rig.
baseIn() {
  /usr/bin/python3 - "$1" <<'PY' 2>/dev/null
import sys, xml.etree.ElementTree as ET
base = ET.parse(sys.argv[1]).getroot().find(".//KDPRESETBASE")
print(base.get("name") if base is not None else "")
PY
}
baseIs() { [ "$(baseIn "$1")" = "$2" ]; }
# The row of a user preset in the preset list: after the five factory rows, in the folder's own
# order, as the editor lists them.
presetRow() {
  /usr/bin/python3 - "$presets" "$1" <<'PY'
import os, sys
names = [f[:-len(".kdpreset")] for f in os.listdir(sys.argv[1]) if f.endswith(".kdpreset")]
print(6 + names.index(sys.argv[2]))
PY
}

# An earlier build's preset under its garbled name, with one value of its own.
mkdir -p "$presets"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<KELDRA>\n  <PARAM id="park" value="12.5"/>\n</KELDRA>\n' >"$presets/$old.kdpreset"
pacedSink

# Run one: a new session and two presets named on the page, then presets opened from the list.
start
view="$(webView "$framed")"
[ -n "$view" ] || fail "the app's window holds no web view"
read -r view_x view_y view_w view_h <<<"$(screenBox "$view")"
steps="$(/usr/bin/python3 - "$name" <<'PY'
import json, sys
name = sys.argv[1]
app = ["emit", "kdInit", {"_standalone": True}]
rows = [{"key": "a/a", "name": "a"}, {"key": "b/b", "name": "b"}]
print(json.dumps([
    ["load"], app, ["at", "#introNew"], ["emit", "kdNewSession", {"name": "Take 1"}], ["at", "#sessNameIn"],
    ["load"], app, ["emit", "kdSessions", {"json": json.dumps(rows)}],
    ["at", "#sessList .sessRow:nth-child(1)"], ["at", "#sessList .sessRow:nth-child(2)"],
    ["load"], app, ["emit", "kdSession", {"name": name}],
    ["emit", "kdPresets", {"json": json.dumps(["* %d" % i for i in range(5)] + ["x", "y", "z"])}],
    ["at", "#presetName"], ["at", "#presetSave"], ["at", "#presetBtn"], ["click", "#presetBtn"],
    ["at", "#presetList .pitem:nth-child(6)"], ["at", "#presetList .pitem:nth-child(7)"],
    ["at", "#presetList .pitem:nth-child(8)"]]))
PY
)"
places="$(/usr/bin/python3 "$here/page-places.py" "$build" "$view_w" "$view_h" "$steps" 2>"$TMPDIR/places.err")" \
  || { cat "$TMPDIR/places.err" >&2; fail "the page's fields could not be placed"; }
read -r new_x new_y field_x field_y sess1_x sess1_y sess2_x sess2_y preset_x preset_y save_x save_y list_x list_y \
  row6_x row6_y row7_x row7_y row8_x row8_y <<<"$(echo $places)"
rowAt() { local x="row${1}_x" y="row${1}_y"; echo "${!x} ${!y}"; }

# New Session (Ctrl+N) opens the naming dialog over the front door, its suggestion selected.
offer "$name"
xdotool mousemove 0 0 # hovers nothing of the door's
boxShot "$TMPDIR/door-new.png" "$new_x" "$new_y" # the front door's NEW SESSION
boxShot "$TMPDIR/door.png" "$field_x" "$field_y"
xdotool key ctrl+n
dialogShown() { boxShot "$TMPDIR/dialog.png" "$field_x" "$field_y" && ! cmp -s "$TMPDIR/door.png" "$TMPDIR/dialog.png"; }
waitFor "Ctrl+N opened no naming dialog" dialogShown
xdotool key ctrl+v
xdotool key Return
version="$sessions/$name/$name.kdsession"
waitFor "no session folder and version file named \"$name\"" test -f "$version"
waitFor "the front door stayed over the new session" eval '! doorShown'

# Presets saved under the pasted names. WebKit may hand the page a key before a click that came
# first, so Ctrl+V waits until the field shows the focus its click gave it. The page has the new
# list once its button names the preset, which the editor sends after the list.
fieldShot "$TMPDIR/field-idle.png"
for preset in "$name" "$long"; do
  buttonShot "$TMPDIR/button-before.png"
  offer "$preset"
  click "$preset_x" "$preset_y"
  waitFor "a click into the preset name field gave it no focus" fieldFocused
  xdotool key ctrl+v
  click "$save_x" "$save_y"
  waitFor "no preset file named \"$preset\"" test -f "$presets/$preset.kdpreset"
  waitFor "the preset button did not name the preset \"$preset\"" buttonChanged
done

# Each preset opened from the list, which changes the rig (the window's name marks the session
# as changed), then saved with the session, whose preset base names it. WebKit may hand the page
# a key before a click that came first, so the key waits for the click's outcome.
for preset in "$old" "$name"; do
  row="$(presetRow "$preset")"
  [ "$row" -le 8 ] || fail "more presets than expected: $(ls "$presets")"
  click "$list_x" "$list_y"
  click $(rowAt "$row")
  waitFor "the preset \"$preset\" was not opened from its list" shown "KELDRA •"
  xdotool key ctrl+s
  waitFor "the session was not saved with the preset \"$preset\"" baseIs "$version" "$preset"
  waitFor "the saved session is still marked as changed" shown KELDRA
done
quit

# Run two: the session opened from the front door's list, and an earlier build's session under
# its garbled name. A version file without a rig gets one when it is saved.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<KDSESSION/>\n' >"$version"
legacy="$sessions/$old/$old.kdsession"
mkdir -p "$sessions/$old"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<KDSESSION/>\n' >"$legacy"
touch -d '2020-01-01 12:00' "$legacy" # listed after the newer one
hasRig() { grep -q '<KELDRA' "$1"; }
start
view="$(webView "$framed")"
read -r view_x view_y view_w view_h <<<"$(screenBox "$view")"
waitFor "the front door is not shown" doorShown
click "$sess1_x" "$sess1_y"
waitFor "the session \"$name\" was not opened from the front door" eval '! doorShown'
xdotool key ctrl+s
waitFor "the session \"$name\" was not saved" hasRig "$version"
xdotool key ctrl+o
waitFor "Open Session (Ctrl+O) did not show the front door" doorShown
click "$sess2_x" "$sess2_y"
waitFor "the session \"$old\" was not opened from the front door" eval '! doorShown'
xdotool key ctrl+s
waitFor "the session \"$old\" was not saved" hasRig "$legacy"
quit
echo "PASS: session and presets named \"$name\", a preset of 80 CJK characters, and \"$old\" saved and opened"
