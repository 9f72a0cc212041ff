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

# use_easy_course: the data set's easy course (a straight valley, the beers
# on the fall line) in place of the race course. The default course must be
# steered for its beers to be won; a race that has to be won in real time on
# a busy machine rides the easy one. The cached light map and shadows of
# the other course go with it.
use_easy_course() {
  cp easy-course/twin_paths* data/maps/ || fail "no easy course in the data set"
  rm -f data/maps/twin_paths_[0-9]*.bmp data/maps/twin_paths_shadows_*.bake
}

# use_race_course: the default course back in place.
use_race_course() {
  cp "$KES_GAME_DIR"/data/maps/twin_paths.* "$KES_GAME_DIR"/data/maps/twin_paths_beer.txt \
    "$KES_GAME_DIR"/data/maps/twin_paths_conv.bmp data/maps/ || fail "no race course in the data set"
  rm -f data/maps/twin_paths_[0-9]*.bmp data/maps/twin_paths_shadows_*.bake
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

# now_ms: the wall clock in milliseconds. sleep_until <ms>: sleeps until the
# wall clock reaches that moment (at once if it has passed).
now_ms() { echo $(($(date +%s%N) / 1000000)); }
sleep_until() {
  left=$(($1 - $(now_ms)))
  [ "$left" -gt 0 ] && sleep "$((left / 1000)).$(printf %03d $((left % 1000)))"
  return 0
}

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

# Steering down the course. Left alone, a rider with "faster" held drifts
# onto the valley's side, and whether it still reaches the finish in time
# then hangs on the frame steps; a player steers along the valley, where the
# beers lie.
#
# steer_along_beers <x field> <z field> <fields> <last z>: reads lines
# of the rider's position as the game writes them (x and z are the given
# fields of a line of that many fields) and holds a (left, towards +x) or d
# (right, towards -x) to turn its course, taken over its last positions,
# towards the line through the course's beers 350 units further down. Ends,
# with both keys up, at the end of the input or once the rider is past
# <last z>.
steer_along_beers() {
  # mawk reads a pipe in blocks unless told to take each line as it comes.
  each_line=""
  awk -W version 2>&1 | grep -q mawk && each_line="-W interactive"
  awk $each_line -v xf="$1" -v zf="$2" -v nf="$3" -v last="$4" -v beers=data/maps/twin_paths_beer.txt '
    function hold(key) {
      if (key == held) return
      if (held != "") system("xdotool keyup " held)
      if (key != "") system("xdotool keydown " key)
      held = key
    }
    function lineX(at, i) {
      for (i = 1; i < n; i++)
        if (at >= bz[i] && at < bz[i + 1]) return bx[i] + (bx[i + 1] - bx[i]) * (at - bz[i]) / (bz[i + 1] - bz[i])
      return at < bz[1] ? bx[1] : bx[n]
    }
    BEGIN {
      while ((getline line < beers) > 0) { split(line, f, " "); n++; bx[n] = f[1]; bz[n] = f[3] }
      if (n == 0) { print "steer_along_beers: no beers" > "/dev/stderr"; exit 1 }
      # The course over about a tenth of a second (a line a frame).
      span = 6
    }
    NF == nf {
      px = $xf; pz = $zf
      if (pz > last) exit
      m++; x[m % span] = px; z[m % span] = pz
      if (m >= span) {
        vx = px - x[(m + 1) % span]; vz = pz - z[(m + 1) % span]
        tz = pz + 350; dx = lineX(tz) - px; dz = tz - pz
        if (vx * vx + vz * vz >= 1) {
          turn = (vz * dx - vx * dz) / sqrt((vx * vx + vz * vz) * (dx * dx + dz * dz))
          hold(turn > 0.05 ? "a" : turn < -0.05 ? "d" : "")
        }
      }
    }
    END { hold("") }'
}

# follow_file <file>: its lines, the ones written later included, until the
# game ends or stop_following. Run as "follow_file F | steer_along_beers ... &
# STEERING=$!": stop_following then ends the reader, the steering sees the
# end of its input and lets its key go, and the shell's wait for the pipeline
# returns.
follow_file() {
  tail -n +1 -s 0.05 --pid="$GAME_PID" -F "$1" 2>/dev/null & echo $! > follow.pid
  wait $!
}
stop_following() {
  while [ ! -s follow.pid ]; do sleep 0.05; done
  kill "$(cat follow.pid)" 2>/dev/null
  wait "$STEERING"
  rm -f follow.pid
}
