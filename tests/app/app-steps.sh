# The steps the app's scripts share, sourced by them. They set app (the binary), log (the app's
# output), settings (the app's settings file) and pid (empty), and get $framed from start.

trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- app log" >&2; cat "$log" >&2; echo "--- settings" >&2; cat "$settings" >&2; exit 1; }
# Polls a check for up to three minutes: a start from crafted settings alone takes 20 s, and several
# times that on a busy machine.
waitFor() { # what, test...
  local what="$1"; shift
  for _ in $(seq 1800); do "$@" && return 0; kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the app exited early, with $? ($what)"; }; sleep 0.1; done
  fail "$what"
}

# Whether a window of that exact name is shown.
shown() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }

. "$(dirname "${BASH_SOURCE[0]}")/../ui/app-window-kit.sh"

# X focus is on the web view's own window, the named one inside ours: keys go to the page.
pageFocused() {
  local f
  f="$(xdotool getwindowfocus -f 2>/dev/null)"
  [ -n "$f" ] && [ "$f" != "$framed" ] && [ "$(xdotool getwindowname "$f" 2>/dev/null)" = KELDRA ]
}

# Starts the app and waits until its page has loaded and holds the keys, with no click into it.
start() {
  local before
  before="$(pagesReady)"
  "$app" >"$log" 2>&1 &
  pid=$!
  waitFor "no visible window named KELDRA" shown KELDRA
  waitFor "the page never told the editor it was ready" eval '[ "$(pagesReady)" -gt "$before" ]'
  framed="$(framedWindow)"
  [ -n "$framed" ] || fail "no window framed by the window manager"
  waitFor "the page did not take the keyboard focus" pageFocused
}

# Closes an open settings window, then the app through the window manager; it must end cleanly.
quit() {
  xdotool search --name '^KELDRA Settings$' >/dev/null 2>&1 && xdotool key Escape
  closeByWindowManager
}
