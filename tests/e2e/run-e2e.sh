#!/bin/sh
# run-e2e.sh <test-script> : runs one end-to-end test on a virtual X server of its own.
#
# The scripts hold keys down with xdotool for many seconds. The game asks X
# for detectable auto-repeat and lets a held key act once, so the repeats of
# a player's keyboard change nothing; KES_KEY_REPEAT=on (set for the single
# race, whose held w crosses the finish onto the name screen) plays with
# them, as players do. The other scripts switch auto-repeat off, which keeps
# their timing free of the repeats' event traffic. -noreset keeps that
# setting: Xvfb otherwise resets the keyboard controls when its last client
# (xset itself) disconnects.
command -v xset >/dev/null || { echo "FAIL: xset is missing (x11-xserver-utils)" >&2; exit 1; }
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c 'xset r "${KES_KEY_REPEAT:-off}" && exec sh "$0"' "$1"
