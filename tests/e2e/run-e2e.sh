#!/bin/sh
# run-e2e.sh <test-script> : runs one end-to-end test on a virtual X server of its own.
#
# The scripts hold keys down with xdotool for many seconds. With the server's
# key auto-repeat on, freeglut's repeat filter (it asks whether the key is
# still down when it reads a queued release) lets through the repeats that
# were queued before the real release whenever the game lags behind the
# repeat rate, and they reach the game as fresh presses (a held w typed "www"
# into the name field). Auto-repeat is switched off on this display so that a
# held key is one press and one release, as on a machine where the game keeps
# up. -noreset keeps that setting: Xvfb otherwise resets the keyboard
# controls when its last client (xset itself) disconnects.
command -v xset >/dev/null || { echo "FAIL: xset is missing (x11-xserver-utils)" >&2; exit 1; }
exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c 'xset r off && exec sh "$0"' "$1"
