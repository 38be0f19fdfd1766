#!/usr/bin/env bash
# The app keeps its keys and settings between runs, on a sound device that keeps real time. The
# settings file starts with Settings… moved from Ctrl+, to Ctrl+F5, as the key-map editor stores
# that change. Run one: that key, typed without a click into the page, opens the settings window;
# the backups typed there are saved at once, and a buffer size chosen there reopens the device;
# the window manager's close quits through the unsaved-changes guard and leaves the processor
# state, the device setup and the input switch in the file. Run two: idle, no thread of the app
# is busy half the time; the key still opens the window, which shows the stored backups and buffer
# size. Run three: a new session imports a 48 kHz file, the device moves from 44.1 to 48 kHz, and
# a quit through the unsaved-changes box keeps that rate.
# Run it under with-display.sh.
# Usage: app-settings.sh APP [SCREENSHOT-DIRECTORY]
set -uo pipefail
app="$1" shots="${2:-}"
log="$TMPDIR/app.log"
settings="$HOME/.config/KELDRA 0.3.82.settings"
pid=""

mkdir -p "$HOME/.config"
cat >"$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="kdMenuKeys">
    <KEYMAPPINGS basedOnDefaults="1">
      <MAPPING commandId="4b440003" description="Settings" key="ctrl + F5"/>
      <UNMAPPING commandId="4b440003" description="Settings" key="ctrl + ,"/>
    </KEYMAPPINGS>
  </VALUE>
</PROPERTIES>
XML

. "$(dirname "$0")/app-steps.sh"
pacedSink
value() { grep -o "<VALUE name=\"$1\" val=\"[^\"]*\"" "$settings" | sed 's/.*val="\([^"]*\)"/\1/'; }

# The window exists once made, before it is shown.
made() { xdotool search --name "^$1\$" >/dev/null 2>&1; }

openSettings() { # run
  # The key it had by default no longer opens it. The page passes its menu keys on in order, and
  # Copy (Ctrl+C) puts the rig on the clipboard: once it is there, Ctrl+, has been handled.
  markClipboard
  xdotool key ctrl+comma ctrl+c
  waitFor "Ctrl+C after Ctrl+, put no rig on the clipboard (run $1)" \
    eval 'made "KELDRA Settings" || clipboard | grep -q KELDRA-RIG'
  made "KELDRA Settings" && fail "Ctrl+, still opens the settings window (run $1)"
  xdotool key ctrl+F5
  waitFor "Ctrl+F5 did not open the settings window (run $1)" shown "KELDRA Settings"
  [ -z "$shots" ] || { sleep 0.5; screenShot "$shots/app-settings-run$1.png"; } # a first paint
}

# The app's threads. A device reopened has stopped its audio thread and started another, both
# before the message thread handles anything more.
threads() { ls /proc/"$pid"/task 2>/dev/null | sort; }
replaced() { # BEFORE: one thread has gone and another has come
  local now
  now="$(threads)"
  [ -n "$(comm -23 <(echo "$1") <(echo "$now"))" ] && [ -n "$(comm -13 <(echo "$1") <(echo "$now"))" ]
}

# Run one.
start
openSettings 1
dialog="$(xdotool search --onlyvisible --name '^KELDRA Settings$' | head -n 1)"
# The backups field: the fifth row, 216 px down the window's content.
xdotool mousemove --window "$dialog" 200 228 click 1
xdotool key ctrl+a
xdotool type --delay 50 25
waitFor "the backups typed in the settings window were not saved at once" eval '[ "$(value kdBackupKeep)" = 25 ]'
[ "$(value kdAutosaveSec)" = 60 ] || fail "the autosave interval was not saved with the backups"
# Back past the autosave box to the buffer size, and one size up: the device reopens with it.
before="$(threads)"
xdotool key shift+Tab shift+Tab Down
waitFor "the device was not reopened for the buffer size chosen" replaced "$before"
[ -n "$shots" ] && screenShot "$shots/app-settings-run1-buffer.png"
quit

grep -q 'name="filterState"' "$settings" || fail "no processor state after the quit"
grep -q 'audioOutputDeviceName="default"' "$settings" || fail "no device setup stored"
grep -q 'audioDeviceBufferSize="576"' "$settings" || fail "the buffer size chosen in the settings window was not kept"
[ "$(value shouldMuteInput)" = 0 ] || fail "the input was not switched on for the processor"
grep -q 'commandId="4b440003"' "$settings" || fail "the stored menu key was lost"

# Run two: idle, no thread of the app is running or ready to run half the time, as an audio
# thread spinning on a device that does not keep real time is; the window opens on the stored
# backups (read back through the clipboard).
start
read -r busiest thread <<<"$(/usr/bin/python3 "$(dirname "$0")/../ui/busiest-thread.py" "$pid" 3)"
echo "idle: the busiest thread, \"$thread\", was running or ready to run $busiest % of the time"
[ "${busiest:-100}" -lt 50 ] || fail "idle, the app's thread \"$thread\" was running or ready to run $busiest % of the time"
openSettings 2
dialog="$(xdotool search --onlyvisible --name '^KELDRA Settings$' | head -n 1)"
xdotool mousemove --window "$dialog" 200 228 click 1
markClipboard
xdotool key ctrl+a ctrl+c
waitFor "Ctrl+C in the backups field copied nothing" eval '[ "$(clipboard)" != mark ]'
shownBackups="$(clipboard)"
[ "$shownBackups" = 25 ] || fail "the settings window shows \"$shownBackups\" backups kept, not the stored 25"
quit
[ "$(value kdBackupKeep)" = 25 ] || fail "the backups kept did not survive"
grep -q 'commandId="4b440003"' "$settings" || fail "the stored menu key did not survive"
grep -q 'audioDeviceBufferSize="576"' "$settings" || fail "the device setup did not survive"
grep -q 'audioDeviceRate="44100' "$settings" || fail "the device does not run at its default 44.1 kHz"

# Run three: a new session imports a 48 kHz file, which moves the device to 48 kHz; the close
# asks about the unsaved session, and Save quits.
/usr/bin/python3 - "$HOME/tone-48k.wav" <<'PY'
import math, struct, sys, wave
w = wave.open(sys.argv[1], "wb")
w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
w.writeframes(b"".join(struct.pack("<hh", int(8000 * math.sin(i * 0.05)), 0) for i in range(4800)))
w.close()
PY
start
newSessionByKeys
session="$folder"
xdotool key ctrl+i
waitFor "Ctrl+I did not open the import chooser" shown "Import audio"
answerChooser '^Import audio$' "$HOME/tone-48k.wav"
waitFor "the file was not imported" test -f "$session/Imports/tone-48k.wav"
boxes="$(xdotool search --onlyvisible --name '^KELDRA$' | wc -l)"
wmctrl -i -c "$(framedWindow)" || fail "wmctrl could not close the window"
# The box is a window of its own, named as the app's.
waitFor "the app asked nothing about the unsaved session" eval '[ "$(xdotool search --onlyvisible --name "^KELDRA\$" | wc -l)" -gt "$boxes" ]'
xdotool key Return
until_true 300 eval '! kill -0 "$pid" 2>/dev/null' || fail "Save in the unsaved-changes box did not quit"
wait "$pid" || fail "the app ended with $?"
pid=""
grep -q 'tone-48k.wav' "$session_file" || fail "the session was not saved before the quit"
grep -q 'name="filterState"' "$settings" || fail "no processor state after the quit"
grep -q 'audioDeviceRate="48000' "$settings" || fail "the device did not move to the imported file's rate"
echo "PASS: a stored menu key opens the settings window in both runs; the settings window's values, the state, the device setup and the input switch are kept; an import moves the device to the file's rate, kept after a quit through the unsaved-changes box"
