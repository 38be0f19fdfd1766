#!/usr/bin/env bash
# The app's keys without a click into the page, and an edited transport key kept across a restart.
# Run one: the page holds the keyboard as soon as it has loaded, with no click into it, so the
# KEYBOARD panel's key opens the panel; its Play / Pause row takes P, and the settings file keeps
# that map. Run two, with the device's output copied to a file: a session with a file is opened;
# the old play key (Space) plays nothing, a menu key opens and Escape closes the settings window,
# which gives the page the keys back, and P then plays the file: sound reaches the device.
# Run it under with-display.sh.
# Usage: app-keys.sh APP [SCREENSHOT-DIRECTORY]
set -uo pipefail
app="$1" shots="${2:-}"
log="$TMPDIR/app.log"
settings="$HOME/.config/KELDRA 0.3.82.settings"
out="$TMPDIR/output.raw"
pid="" framed=""

. "$(dirname "$0")/app-steps.sh"

# Screenshots only when a folder is given.
shot() { [ -n "$shots" ] && screenShot "$shots/app-keys-$1.png"; return 0; }

# One pixel of our window, as #RRGGBB.
pixel() {
  /usr/bin/python3 - "$framed" "$1" "$2" 2>/dev/null <<'PY'
import sys, gi
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11
window = GdkX11.X11Window.foreign_new_for_display(Gdk.Display.get_default(), int(sys.argv[1]))
p = Gdk.pixbuf_get_from_window(window, int(sys.argv[2]), int(sys.argv[3]), 1, 1).get_pixels()
print("#%02X%02X%02X" % (p[0], p[1], p[2]))
PY
}
# Places in the window's default size (1520 by 611 under the menu bar): the middle of the
# KEYBOARD panel's Play / Pause row, where no text is, the panel's Done button, and the front
# door's first session.
playRowX=754 playRowY=294 doneX=958 doneY=522 sessionRowX=760 sessionRowY=271
rowIs() { [ "$(pixel $playRowX $playRowY)" = "$1" ]; }
idleRow="#111315" armedRow="#2A2114"

# Run one: no click into the page first.
pacedSink "$out"
start
xdotool key shift+ctrl+k
waitFor "Shift+Ctrl+K did not open the KEYBOARD panel" rowIs "$idleRow"
shot run1-panel
xdotool mousemove --window "$framed" $playRowX $playRowY click 1
waitFor "clicking Play / Pause did not arm the row" rowIs "$armedRow"
xdotool key p
waitFor "P was not taken for Play / Pause" rowIs "$idleRow"
shot run1-play-is-p
xdotool mousemove --window "$framed" $doneX $doneY click 1
waitFor "Done did not close the panel" eval '! rowIs "$idleRow"'
keymap() { grep -o '<VALUE name="kdKeymap" val="[^"]*"' "$settings" 2>/dev/null | sed 's/.*val="\([^"]*\)"/\1/; s/&quot;/"/g'; }
playKey='"play":{"code":"KeyP","meta":false,"ctrl":false,"alt":false,"shift":false}'
waitFor "the changed key map was not stored" eval 'keymap | grep -qF "$playKey"'
quit
keymap | grep -qF "$playKey" || fail "the stored key map lost P for play after the quit"
keymap | grep -qF '"code":"Space"' && fail "Space is still in the stored key map"

# Run two: a session whose file is in its Imports folder.
session="$HOME/Music/KELDRA/Sessions/Take 1"
mkdir -p "$session/Imports"
/usr/bin/python3 - "$session/Imports/tone.wav" <<'PY'
import math, struct, sys, wave
w = wave.open(sys.argv[1], "wb")
w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
w.writeframes(b"".join(struct.pack("<hh", int(8000 * math.sin(i * 0.05)), 0) for i in range(44100)))
w.close()
PY
printf '<?xml version="1.0" encoding="UTF-8"?>\n<KDSESSION audioFile="%s" trimA="0" trimB="1"/>\n' "$session/Imports/tone.wav" >"$session/Take 1.kdsession"
: >"$out"
start
# The front door lists the session; a click on its row opens it, and the door goes.
door="$(pixel $sessionRowX $sessionRowY)"
xdotool mousemove --window "$framed" $sessionRowX $sessionRowY click 1
waitFor "the session did not open from the front door" eval '[ "$(pixel $sessionRowX $sessionRowY)" != "$door" ]'
shot run2-session
# Sound: more bytes that are not zero than the WAV headers of streams that followed one another
# at once hold (the device's reader can take such a header for samples).
sound() { /usr/bin/python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(0 if len(d) - d.count(0) > 4096 else 1)' "$out"; }
[ -s "$out" ] || fail "the device wrote no output"
# Space no longer plays. The settings window's key is pressed after it, so once that window is
# shown the page has handled Space; what the app had sent by then has reached the copy once
# another 500 kB has, more than the FIFO and ALSA's buffer hold.
xdotool key space ctrl+comma
waitFor "Ctrl+, did not open the settings window" shown "KELDRA Settings"
copied=$(($(stat -c %s "$out") + 500000))
waitFor "the device stopped passing on output" eval '[ "$(stat -c %s "$out")" -gt "$copied" ]'
sound && fail "Space still plays the file"
xdotool key Escape
waitFor "Escape did not close the settings window" eval '! shown "KELDRA Settings"'
waitFor "the page did not get the keyboard focus back" pageFocused
xdotool key p
waitFor "P did not play the file" sound
shot run2-playing
quit
echo "PASS: the page takes keys without a click; P, given to Play / Pause in the KEYBOARD panel, is stored and plays the session's file after a restart, where Space no longer does"
