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
#
# The rides run side by side, so Xvfb picks a free display number itself
# and writes it to a file (-displayfd): two `xvfb-run -a` started at the
# same moment can pick the same number, and then one of them fails.
command -v xset >/dev/null || { echo "FAIL: xset is missing (x11-xserver-utils)" >&2; exit 1; }
XDIR=$(mktemp -d /tmp/kestrun-xvfb-XXXXXX)
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$XDIR/display" 2>"$XDIR/xvfb.log" &
XVFB=$!
trap 'kill $XVFB 2>/dev/null; wait $XVFB 2>/dev/null; rm -rf "$XDIR"' EXIT
trap 'exit 1' INT TERM
n=0
until [ -s "$XDIR/display" ]; do
  if ! kill -0 $XVFB 2>/dev/null || [ $n -gt 300 ]; then
    cat "$XDIR/xvfb.log" >&2
    echo "FAIL: Xvfb did not start" >&2
    exit 1
  fi
  n=$((n + 1))
  sleep 0.1
done
DISPLAY=":$(cat "$XDIR/display")"
export DISPLAY
xset r "${KES_KEY_REPEAT:-off}" && sh "$1"
