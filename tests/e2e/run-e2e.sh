#!/bin/sh
# run-e2e.sh <test-script> : runs one end-to-end test on a virtual X server of its own.
exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$1"
