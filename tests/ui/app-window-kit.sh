# Sourced by the scripts that drive the built app under with-display.sh. They set pid to the
# app's process and define fail.

# Polls a condition every 0.1 s for at most $1 tenths of a second (more on a busy machine, where
# each check takes longer).
until_true() {
  local tenths="$1"; shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# The app's sound device, declared before the app starts: it keeps real time (paced_sink.py), so
# the app's audio thread waits on it as on a sound card rather than spinning a core on ALSA's
# null device. With a file named, the samples the app plays are appended there.
pacedSink() {
  local sink
  sink="$(dirname "${BASH_SOURCE[0]}")/paced_sink.py"
  /usr/bin/python3 "$sink" declare "$HOME" "$TMPDIR/sound.fifo" || { echo "the sound device could not be declared" >&2; exit 1; }
  /usr/bin/python3 "$sink" drain "$TMPDIR/sound.fifo" "$@" &
}

# The window that the window manager framed is the app's (the web view's carries the name too);
# a dirty session adds a dot to its name.
framedWindow() {
  local top=0 framed="" t
  for id in $(xdotool search --name '^KELDRA( •)?$' 2>/dev/null); do
    t="$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p')"
    [ -n "$t" ] && [ "$t" -gt "$top" ] && top="$t" framed="$id"
  done
  echo "$framed"
}

# The app's web view: the largest child of its framed window $1 (the menu bar is another).
webView() {
  xwininfo -children -id "$1" | awk '/^ +0x/ && match($0, /[0-9]+x[0-9]+\+/) {
    split(substr($0, RSTART, RLENGTH - 1), wh, "x"); if (wh[1] * wh[2] > best) { best = wh[1] * wh[2]; id = $1 } }
    END { print id }'
}

noWindowNamed() { [ -z "$(xdotool search --name "$1" 2>/dev/null)" ]; }

# The clipboard's text. A mark of ours put there first shows when a copy has landed.
markClipboard() { printf mark | xclip -selection clipboard -i; }
clipboard() { xclip -selection clipboard -o 2>/dev/null; }

# A PNG of the screen, or of one box of it: screenShot OUT.png [X Y WIDTH HEIGHT].
screenShot() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/screen-shot.py" "$@"; }

# How many pages have come up, by the app's log; the log outlives each run.
pagesReady() { cat "$HOME/.local/state/Ostrel/KELDRA.log" 2>/dev/null | grep -cF "PAGE  ready"; }

# The window manager's close of the app's window, which must end the app cleanly. The framework
# names its windows in WM_NAME as UTF8_STRING only, which wmctrl does not match by title, so the
# window goes by its id.
closeByWindowManager() {
  wmctrl -i -c "$(framedWindow)" || fail "wmctrl could not close the window"
  until_true 300 eval '! kill -0 "$pid" 2>/dev/null' || fail "the app is still running after the window manager's close"
  wait "$pid"
  local code=$?
  pid=""
  [ "$code" = 0 ] || fail "the app ended with $code"
}

# A window's place and size on the screen, as X has it: "x y width height". (xdotool's geometry
# counts a framed window's offset in twice.)
screenBox() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

# New Session (Ctrl+N) opens the naming dialog with a suggested name; Return creates it. The
# dialog is inside the page, where nothing outside sees it open, so Return is pressed again until
# the session's file is there: a Return that comes before the dialog is the transport's STOP,
# which does nothing without a file. Sets folder to the new session's folder and session_file to
# its file; needs the caller's fail.
newSessionByKeys() {
  local sessions="$HOME/Music/KELDRA/Sessions"
  versionFile() { find "$sessions" -name '*.kdsession' -not -path '*Backups*' 2>/dev/null | head -n 1; }
  xdotool key ctrl+n
  for _ in $(seq 20); do
    xdotool key Return
    until_true 20 eval '[ -n "$(versionFile)" ]' && break
  done
  session_file="$(versionFile)"
  [ -n "$session_file" ] || fail "New Session wrote no session file"
  folder="$(dirname "$session_file")"
}

# Answers the open file chooser whose window is named $1, whichever it is: the desktop's (zenity)
# takes a typed path after Ctrl+L; the framework's own takes it in its file box, above the buttons
# at the dialog's foot, where a first Return chooses the folder and name and a second opens it.
# Without a path, Return takes the name a save chooser suggests. Needs the caller's fail.
answerChooser() {
  local dialog
  dialog="$(xdotool search --name "$1" 2>/dev/null | head -n 1)"
  [ -n "$dialog" ] || fail "no file chooser named $1"
  if command -v zenity >/dev/null; then
    xdotool windowactivate --sync "$dialog"
    [ -z "${2:-}" ] || { xdotool key ctrl+l; xdotool type --delay 5 "$2"; }
    # A Return while the chooser still reads the folder or completes the path can go to those:
    # Return again until the chooser has gone.
    for _ in $(seq 10); do
      xdotool key Return
      until_true 20 noWindowNamed "$1" && break
    done
    return
  fi
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove --window "$dialog" $((WIDTH / 2)) $((HEIGHT - 64)) click 1
  if [ -n "${2:-}" ]; then
    xdotool type --delay 5 "$2"
    xdotool key Return Return
  else
    xdotool key Return
  fi
}
