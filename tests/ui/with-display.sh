#!/usr/bin/env bash
# Runs one command on an X display of its own: Xvfb on a free display number, with openbox as
# the window manager, in a temporary HOME and TMPDIR. Stops all it started, also on failure.
# Usage: with-display.sh COMMAND [ARGS...]
# KELDRA_SCREEN gives the screen's size, WIDTHxHEIGHT (1920x1080 unless set).
set -uo pipefail

for tool in Xvfb openbox xlsatoms setsid dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "with-display: $tool is missing (scripts/setup-deps.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/keldra-ui.XXXXXX")"
xvfb_pid="" wm_pid="" cmd_pid=""

# Exited processes stay zombies until reaped, so only live ones count.
alive() { ps -o stat= "$@" 2>/dev/null | grep -qv '^Z'; }
stop() { # pid [session]: TERM, then KILL after two seconds
  local pid="$1" target="$1" select=(-p "$1")
  [ -n "$pid" ] || return 0
  [ "${2:-}" = session ] && target="-$pid" select=(-s "$pid")
  kill -TERM -- "$target" 2>/dev/null || return 0
  for _ in $(seq 20); do alive "${select[@]}" || break; sleep 0.1; done
  kill -KILL -- "$target" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}
cleanup() {
  stop "$cmd_pid" session
  stop "$wm_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' HUP INT TERM
fail() {
  echo "with-display: $*" >&2
  for f in "$work"/xvfb.log "$work"/openbox.log; do [ -s "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; } >&2; done
  exit 1
}

# Xvfb picks the display number itself and writes it once it accepts connections.
# -noreset keeps the window manager's atoms when a client disconnects.
screen="${KELDRA_SCREEN:-1920x1080}"
[[ "$screen" =~ ^[0-9]+x[0-9]+$ ]] || { echo "with-display: KELDRA_SCREEN is not WIDTHxHEIGHT: $screen" >&2; exit 1; }
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; alive -p "$xvfb_pid" || break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

mkdir -p "$work/home" "$work/tmp"
export HOME="$work/home" TMPDIR="$work/tmp"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME WAYLAND_DISPLAY

# No test may reach an outside host: the editor's update check asks a loopback port where
# nothing listens, so it fails at once whatever update server the build names.
mkdir -p "$HOME/.config/Ostrel"
cat >"$HOME/.config/Ostrel/KELDRA.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="kdUpdateBase" val="http://127.0.0.1:9"/>
</PROPERTIES>
SETTINGS

# JUCE looks up the window manager's atoms without creating them: wait until openbox has.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 300); do
  xlsatoms -name _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE && break
  alive -p "$wm_pid" || break
  sleep 0.1
done
xlsatoms -name _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE || fail "openbox did not set up the window manager atoms"

# In a session of its own, so that helpers it starts are stopped with it, and with a
# session bus of its own, which GTK would otherwise start and leave behind.
setsid dbus-run-session -- "$@" &
cmd_pid=$!
wait "$cmd_pid"
exit "$?"
