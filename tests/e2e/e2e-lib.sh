# Shared helpers for the end-to-end tests: each test runs the real game on
# its own virtual X server (started by run-e2e.sh) in a scratch directory.
#   KES_PROGRAM   the game executable
#   KES_GAME_DIR  the generated data set, copied into the scratch directory
#   KES_SHOTS     where screenshots are kept for people to look at

fail() { echo "FAIL: $*" >&2; exit 1; }

# Makes a scratch working directory with a copy of the data set and enters it.
enter_scratch_game_dir() {
  SCRATCH=$(mktemp -d /tmp/kestrun-e2e-XXXXXX)
  trap 'rm -rf "$SCRATCH"' EXIT
  if [ -d "$KES_GAME_DIR" ]; then cp -r "$KES_GAME_DIR"/. "$SCRATCH"/; fi
  cd "$SCRATCH"
}

# Starts the game in the background; GAME_PID and WINDOW are set.
start_game() {
  "$KES_PROGRAM" > stdout.txt 2> stderr.txt &
  GAME_PID=$!
  WINDOW=$(timeout 30 xdotool search --sync --name '^Kestrun$' | head -1)
  [ -n "$WINDOW" ] || fail "no window titled Kestrun"
  # Key events reach the window while the pointer is over it (no window manager).
  xdotool mousemove 400 300
}

window_size() { xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p'; }

# screenshot <name>: saves the whole screen as $KES_SHOTS/<name>.png
screenshot() {
  mkdir -p "$KES_SHOTS"
  import -window root "$KES_SHOTS/$1.png"
}

# wait_for_stdout <text> [seconds]: waits until the game printed the text.
wait_for_stdout() {
  n=0
  while ! grep -q "$1" stdout.txt 2>/dev/null; do
    n=$((n + 1)); [ $n -gt $((${2:-30} * 10)) ] && fail "timed out waiting for '$1'"
    sleep 0.1
  done
}

# Moves the pointer to a point of the 800x600 virtual screen (origin top left).
point_at() { xdotool mousemove "$1" "$2"; sleep 0.2; }
click_at() { point_at "$1" "$2"; xdotool click 1; sleep 0.3; }

press() { xdotool key "$@"; }

# expect_exit <code>: waits for the game to end with that exit code.
expect_exit() {
  n=0
  while kill -0 "$GAME_PID" 2>/dev/null; do
    n=$((n + 1)); [ $n -gt 100 ] && { kill "$GAME_PID"; fail "game did not exit"; }
    sleep 0.1
  done
  wait "$GAME_PID"; code=$?
  [ "$code" -eq "$1" ] || fail "exit code $code, expected $1"
}
