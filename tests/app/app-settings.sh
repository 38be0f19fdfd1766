#!/usr/bin/env bash
# The app keeps its keys and settings between runs, on the ALSA null device. The settings file
# starts with Settings… moved from Ctrl+, to Ctrl+F5, as the key-map editor stores that change.
# Run one: that key, typed without a click into the page, opens the settings window; the backups
# typed there are saved at once, and a buffer size chosen there reopens the device; the window
# manager's close quits through the unsaved-changes guard and leaves the processor state, the
# device setup and the input switch in the file. Run two: the key still opens the window, which
# shows the stored backups and buffer size. Run three: a new session imports a 48 kHz file, the
# device moves from 44.1 to 48 kHz, and a quit through the unsaved-changes box keeps that rate.
# Run it under with-display.sh.
# Usage: app-settings.sh APP [SCREENSHOT-DIRECTORY]
set -uo pipefail
app="$1" shots="${2:-}"
log="$TMPDIR/app.log"
settings="$HOME/.config/KELDRA 0.3.82.settings"
pid=""

printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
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
value() { grep -o "<VALUE name=\"$1\" val=\"[^\"]*\"" "$settings" | sed 's/.*val="\([^"]*\)"/\1/'; }

openSettings() { # run
  # The key it had by default no longer opens it.
  xdotool key ctrl+comma
  sleep 1
  shown "KELDRA Settings" && fail "Ctrl+, still opens the settings window (run $1)"
  xdotool key ctrl+F5
  waitFor "Ctrl+F5 did not open the settings window (run $1)" shown "KELDRA Settings"
  sleep 0.5
  [ -n "$shots" ] && screenShot "$shots/app-settings-run$1.png"
}

# Run one.
start
openSettings 1
dialog="$(xdotool search --onlyvisible --name '^KELDRA Settings$' | head -n 1)"
# The backups field: the fifth row, 216 px down the window's content.
xdotool mousemove --window "$dialog" 200 228 click 1
xdotool key ctrl+a
xdotool type --delay 50 25
for _ in $(seq 50); do [ "$(value kdBackupKeep)" = 25 ] && break; sleep 0.1; done
[ "$(value kdBackupKeep)" = 25 ] || fail "the backups typed in the settings window were not saved at once"
[ "$(value kdAutosaveSec)" = 60 ] || fail "the autosave interval was not saved with the backups"
# Back past the autosave box to the buffer size, and one size up: the device reopens with it.
xdotool key shift+Tab shift+Tab Down
sleep 1
[ -n "$shots" ] && screenShot "$shots/app-settings-run1-buffer.png"
quit

grep -q 'name="filterState"' "$settings" || fail "no processor state after the quit"
grep -q 'audioOutputDeviceName="default"' "$settings" || fail "no device setup stored"
grep -q 'audioDeviceBufferSize="576"' "$settings" || fail "the buffer size chosen in the settings window was not kept"
[ "$(value shouldMuteInput)" = 0 ] || fail "the input was not switched on for the processor"
grep -q 'commandId="4b440003"' "$settings" || fail "the stored menu key was lost"

# Run two: the window opens on the stored backups (read back through the clipboard).
start
openSettings 2
dialog="$(xdotool search --onlyvisible --name '^KELDRA Settings$' | head -n 1)"
xdotool mousemove --window "$dialog" 200 228 click 1
xdotool key ctrl+a ctrl+c
sleep 0.5
shownBackups="$(xclip -selection clipboard -o 2>/dev/null)"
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
session="$HOME/Music/KELDRA/Sessions/Take 1"
start
xdotool key ctrl+n
sleep 1
xdotool type --delay 30 "Take 1"
xdotool key Return
waitFor "no new session" test -f "$session/Take 1.kdsession"
xdotool key ctrl+i
waitFor "Ctrl+I did not open the import chooser" shown "Import audio"
answerChooser '^Import audio$' "$HOME/tone-48k.wav"
waitFor "the file was not imported" test -f "$session/Imports/tone-48k.wav"
wmctrl -i -c "$(framedWindow)" || fail "wmctrl could not close the window"
sleep 1.5
kill -0 "$pid" 2>/dev/null || fail "the app quit without asking about the unsaved session"
xdotool key Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Save in the unsaved-changes box did not quit"
wait "$pid" || fail "the app ended with $?"
pid=""
grep -q 'tone-48k.wav' "$session/Take 1.kdsession" || fail "the session was not saved before the quit"
grep -q 'name="filterState"' "$settings" || fail "no processor state after the quit"
grep -q 'audioDeviceRate="48000' "$settings" || fail "the device did not move to the imported file's rate"
echo "PASS: a stored menu key opens the settings window in both runs; the settings window's values, the state, the device setup and the input switch are kept; an import moves the device to the file's rate, kept after a quit through the unsaved-changes box"
