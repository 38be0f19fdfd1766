# Sourced by the scripts that drive the built app under with-display.sh. They set pid to the
# app's process and define fail.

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

# The window manager's close of the app's window, which must end the app cleanly. The framework
# names its windows in WM_NAME as UTF8_STRING only, which wmctrl does not match by title, so the
# window goes by its id.
closeByWindowManager() {
  wmctrl -i -c "$(framedWindow)" || fail "wmctrl could not close the window"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the app is still running after the window manager's close"
  wait "$pid"
  local code=$?
  pid=""
  [ "$code" = 0 ] || fail "the app ended with $code"
}
