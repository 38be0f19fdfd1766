#!/usr/bin/env bash
# Crafted texts in the files the app reads at start do not hold it: a stored key map of 400,000
# quoted quotes (800 KB) in the app's settings, a session whose audio path is 50,000 backslashes,
# a settings value nested 40,000 levels deep written as 80,000 entities, and a FIFO as the
# editor's settings. The window shows, the page says it is ready, the values that could not be
# read are dropped (the rest kept), and the window manager's close quits at once.
# Run it under with-display.sh.
# Usage: app-untrusted.sh APP
set -uo pipefail
app="$1"
log="$TMPDIR/app.log"
settings="$HOME/.config/KELDRA 0.3.82.settings"
pid="" framed=""

mkdir -p "$HOME/.config/Ostrel" "$HOME/Music/KELDRA/Sessions/Long"
/usr/bin/python3 - "$settings" "$HOME/Music/KELDRA/Sessions/Long/Long.kdsession" <<'PY'
import sys
keymap = '{"play":{"code":"' + '\\"' * 400000 + '"}}'
with open(sys.argv[1], "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="kdKeymap" val="'
            + keymap.replace("&", "&amp;").replace('"', "&quot;") + '"/></PROPERTIES>\n')
with open(sys.argv[2], "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<KDSESSION audioFile="' + "\\" * 50000
            + '" trimA="0" trimB="0"><KELDRA><PARAM id="drive" value="1.5"/></KELDRA></KDSESSION>\n')
PY
# No update base either way: with none, no request is made.
rm -f "$HOME/.config/Ostrel/KELDRA.settings"
mkfifo "$HOME/.config/Ostrel/KELDRA.settings"

. "$(dirname "$0")/app-steps.sh"
pacedSink

start
grep -qF "app settings refused the values kdKeymap" "$HOME/.local/state/Ostrel/KELDRA.log" || fail "the key map was not dropped"
closeByWindowManager
grep -q '&quot;&quot;&quot;' "$settings" && fail "the key map was kept"

# The next start finds a value nested 40,000 levels deep among good ones: only that value goes.
/usr/bin/python3 - "$settings" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="kdBackupKeep" val="25"/>'
            '<VALUE name="audioSetup" val="' + "&lt;a>" * 40000 + "&lt;/a>" * 40000 + '"/></PROPERTIES>\n')
PY
start
closeByWindowManager
grep -q 'name="kdBackupKeep" val="25"' "$settings" || fail "the good value did not survive"
grep -q '&lt;a>&lt;a>' "$settings" && fail "the deep value was kept"
grep -qF "app settings refused the values audioSetup" "$HOME/.local/state/Ostrel/KELDRA.log" || fail "the deep value was not logged"
exit 0
