#!/usr/bin/env bash
# One session from end to end in the built app: a new session, a generated WAV imported through
# the file chooser, played, bounced through the BOUNCE dialog and the bounce's file chooser, and
# the bounced file found in the session's Bounces folder. The page is driven with X key presses
# and clicks; results are read from files, the app's log and window names. The audio device keeps
# real time. Run it under with-display.sh.
# Where the page shows PLAY and the BOUNCE dialog's PRINT is asked of the same page at the same
# size with the same session (page-point.py). A third argument names a folder for screenshots of
# each step.
# Usage: app-session.sh APP BUILD_DIR [SHOTS]
set -uo pipefail
app="$1" build="$2" shots="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"
out="$TMPDIR/app.log"
applog="$HOME/.local/state/Ostrel/KELDRA.log"
wav="$HOME/Music/take.wav"
started=$(date +%s%N)

. "$here/app-window-kit.sh"
pacedSink
mkdir -p "$HOME/Music"
# Two seconds of two tones, 48 kHz stereo, 16 bits.
/usr/bin/python3 - "$wav" <<'PY'
import math, struct, sys, wave
rate, frames = 48000, 96000
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<hh", int(8000 * math.sin(2 * math.pi * 220 * i / rate)),
                                       int(8000 * math.sin(2 * math.pi * 330 * i / rate))) for i in range(frames)))
PY

"$app" >"$out" 2>&1 &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT
fail() {
  echo "FAIL: $*" >&2
  shot failed
  echo "--- app output" >&2; cat "$out" >&2
  echo "--- app log" >&2; cat "$applog" >&2 2>/dev/null
  echo "--- files" >&2; find "$HOME/Music" >&2
  [ -s "$TMPDIR/page-point.err" ] && { echo "--- page-point" >&2; cat "$TMPDIR/page-point.err" >&2; }
  exit 1
}
shot() { [ -z "$shots" ] || { mkdir -p "$shots" && screenShot "$shots/$1.png"; }; }
# What each step took, for the record.
elapsed() { local ms=$((($(date +%s%N) - started) / 1000000)); echo "$((ms / 1000)).$(printf %03d $((ms % 1000)))"; }
step() { echo "$(elapsed) s  $1"; [ -z "${2:-}" ] || shot "$2"; }

# The kit's wait, failing at once here when the app has exited.
until_true() {
  local tenths="$1"; shift
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || fail "the app exited"
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}
logged() { grep -qF "$1" "$applog" 2>/dev/null; }
window() { xdotool search --name "$1" 2>/dev/null | head -n 1; }
shown() { [ -n "$(window "$1")" ]; }
gone() { [ -z "$(window "$1")" ]; }

until_true 600 logged "PAGE  ready" || fail "the page's ready event did not reach the editor"
until_true 100 eval 'xwininfo -name KELDRA 2>/dev/null | grep -q "Map State: IsViewable"' || fail "no visible window named KELDRA"

# The window manager's frame marks the app's own window.
top=""
for id in $(xdotool search --name '^KELDRA$' 2>/dev/null); do
  xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= ' && top="$id"
done
[ -n "$top" ] || fail "no framed window named KELDRA"
view="$(webView "$top")"
[ -n "$view" ] || fail "the app's window holds no web view"
read -r view_x view_y view_w view_h <<<"$(screenBox "$view")"
step "window up, view ${view_w}x${view_h}"
# A click on the bar's left end (the session's name) gives the page the keyboard and does nothing else.
focus_page() { xdotool mousemove --window "$view" 10 10 click 1; }

focus_page
newSessionByKeys
name="$(basename "$folder")"
step "session created" 1-session

# Import Audio (Ctrl+I): the desktop's file chooser, or the framework's own without zenity.
xdotool key ctrl+i
until_true 50 shown '^Import audio$' || fail "Import Audio opened no file chooser"
answerChooser '^Import audio$' "$wav"
until_true 50 gone '^Import audio$' || fail "the import chooser stayed open"
until_true 50 test -s "$folder/Imports/take.wav" || fail "no imported copy in the session's Imports folder"
cmp -s "$wav" "$folder/Imports/take.wav" || fail "the imported copy differs from the file"
until_true 50 eval 'xdotool search --name "^KELDRA •$" | grep -q .' || fail "the window does not mark the session as changed"
step "imported" 2-imported

# The page measured at the view's size with the session's name, in a window of its own that is
# gone before the app is touched again.
points="$(WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 /usr/bin/python3 "$here/page-point.py" "$build" "$view_w" "$view_h" \
  "$name" '#btnPlay' '#timeLbl' '#expGo' 2>"$TMPDIR/page-point.err")" || fail "the page's controls could not be placed"
read -r play_x play_y counter_x counter_y print_x print_y <<<"$(echo $points)"
step "controls placed"

# PLAY: the counter moves off "0:00" once a second of the file has played.
counter() { screenShot "$1" $((view_x + counter_x - 32)) $((view_y + counter_y - 7)) 64 14; }
counter "$TMPDIR/counter-0.png"
xdotool mousemove --window "$view" "$play_x" "$play_y" click 1
moved() { counter "$TMPDIR/counter-1.png" && ! cmp -s "$TMPDIR/counter-0.png" "$TMPDIR/counter-1.png"; }
until_true 50 moved || fail "PLAY did not move the counter"
step "played" 3-played

# Bounce (Ctrl+Alt+B) opens the page's BOUNCE dialog. A click on PRINT that comes before the
# dialog lands in the gap between the two synchroniser modules, where it does nothing. Then the
# chooser opens on Bounces/<session>.wav, and Return takes that name.
xdotool key ctrl+alt+b
target="$folder/Bounces/$name.wav"
for _ in 1 2 3; do
  xdotool mousemove --window "$view" "$print_x" "$print_y" click 1
  until_true 20 shown '^Bounce$' && break
done
shown '^Bounce$' || fail "PRINT opened no file chooser"
step "bounce chooser open" 4-bounce-chooser
answerChooser '^Bounce$'
until_true 50 gone '^Bounce$' || fail "the bounce chooser stayed open"
until_true 300 test -s "$target" || fail "no bounced file at $target"
step "bounced" 5-bounced

# The bounce is a two-channel 24-bit WAV at the file's rate, 2 s and the tail less the latency,
# and the tones came through the machine.
/usr/bin/python3 - "$target" <<'PY' || fail "the bounced file is not the expected WAV"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV"
pos, fmt, samples = 12, None, b""
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    if tag == b"fmt ":
        fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
    elif tag == b"data":
        samples = data[pos + 8:pos + 8 + size]
    pos += 8 + size + (size & 1)
assert fmt is not None, "no format chunk"
channels, rate, bits = fmt[1], fmt[2], fmt[5]
assert (channels, rate, bits) == (2, 48000, 24), (channels, rate, bits)
frames = len(samples) // 6
assert 96000 + 12000 <= frames <= 96000 + 4 * 48000, frames
peak = max(abs(int.from_bytes(samples[i:i + 3], "little", signed=True)) for i in range(0, 96000 * 6, 3)) / 2 ** 23
assert peak > 0.05, "the bounce is silent (peak %.4f)" % peak
print("bounce: %d frames, %d channels, %d Hz, %d bits, peak %.2f" % (frames, channels, rate, bits, peak))
PY

echo "PASS: session \"$name\" created, take.wav imported, played, bounced to $target, in $(elapsed) s"
