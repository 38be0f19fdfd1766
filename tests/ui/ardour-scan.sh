#!/usr/bin/env bash
# Ardour 7's VST3 scanner must load the bundle and find the plug-in in it.
# Usage: ardour-scan.sh BUNDLE
set -uo pipefail
bundle="$1"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "$scanner is missing (scripts/setup-deps.sh installs ardour)" >&2; exit 1; }

# The scanner writes its cache under HOME. It needs no display; JUCE in the plug-in would fall back
# to ":0", which may be a UI test's Xvfb that stops at any moment, so point it at none.
work="$(mktemp -d "${TMPDIR:-/tmp}/keldra-scan.XXXXXX")"
trap 'rm -rf "$work"' EXIT
out="$(cd "$work" && env DISPLAY=:4095 HOME="$work" TMPDIR="$work" LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -v -f "$bundle" 2>&1)"
rc=$?
printf '%s\n' "$out"
[ "$rc" = 0 ] || { echo "FAIL: the scanner exited with $rc" >&2; exit 1; }
grep -q "Found Plugin: KELDRA" <<<"$out" || { echo "FAIL: the scanner did not find KELDRA in the bundle" >&2; exit 1; }
echo "PASS: scanned"
