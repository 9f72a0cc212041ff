# Ghost Game from the menu, twice. The first race has no ghost: "faster" (w)
# held to the finish, steered along the line of the beers, wins it, and the
# run is kept as the ghost
# (data/saves/twin_paths1.txt, a byte copy of the recording). Every line of
# the recording holds 17 numbers, and its frame steps add up to the time the
# race took, one line per race frame. The second race, ridden slowly, shows
# the ghost (a yellow figure) moving away down the course. Space returns to
# the menu, Escape ends the game with 0.
. "$(dirname "$0")/e2e-lib.sh"
enter_scratch_game_dir
use_easy_course
rm -f data/saves/*
RECORDING=data/saves/twin_paths.txt
GHOST=data/saves/twin_paths1.txt

start_game
ORIGIN=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
LEFT=${ORIGIN% *}
TOP=${ORIGIN#* }

shot() {
  mkdir -p "$KES_SHOTS"
  import -window "$WINDOW" "$KES_SHOTS/ghost-race-$1.png" || fail "screenshot $1"
}
brightness() {
  convert "$KES_SHOTS/ghost-race-$1.png" ${2:+-crop "$2" +repage} -colorspace Gray -format '%[fx:int(1000*mean)]' info:
}
# yellow_at <shot>: "count x y" of the ghost's yellow pixels (red and green
# well above blue) and their mean position; "0 0 0" without any.
yellow_at() {
  convert "$KES_SHOTS/ghost-race-$1.png" -crop 680x600+0+0 +repage -alpha off -fx '(r>0.55 && g>0.55 && b<0.75*min(r,g)) ? 1 : 0' \
    -colorspace Gray -threshold 50% txt:- |
    awk -F'[,: ]+' '/white|#FFFFFF/ { n++; sx += $1; sy += $2 } END { if (n) printf "%d %d %d\n", n, sx / n, sy / n; else print "0 0 0" }'
}
# Steers the rider along the beers in the background, from the recording as
# it grows (x and z are numbers 14 and 16 of a line, the translation of its
# matrix); stop_steering ends that.
start_steering() { follow_file $RECORDING | steer_along_beers 14 16 17 99999 & STEERING=$!; }
stop_steering() { stop_following; }
text_point() { point_at $((LEFT + $1)) $((TOP + 600 - $2)); sleep 0.3; }
text_click() { text_point "$1" "$2"; xdotool click 1; sleep 0.5; }
wait_for_screen() {
  n=0
  while :; do
    shot "$1"
    b=$(brightness "$1")
    if [ "$2" = dark ]; then [ "$b" -lt 150 ] && break; else [ "$b" -gt 300 ] && break; fi
    n=$((n + 1)); [ $n -gt $(($3 * 4)) ] && fail "$1: the screen did not turn $2 (brightness $b)"
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during $1"
    sleep 0.25
  done
}
# Every line holds 17 numbers written as "%f ".
check_lines() {
  awk 'NF != 17 { bad++ } { for (i = 1; i <= NF; i++) if ($i !~ /^-?[0-9]+\.[0-9][0-9][0-9][0-9][0-9][0-9]$/) bad++ }
       END { exit bad ? 1 : 0 }' "$1" || fail "$1 holds a line that is not 17 numbers: $(head -c 300 "$1")"
}

# wait_for_recording: waits up to 20 s for the first recorded line after GO.
wait_for_recording() {
  n=0
  while [ ! -s $RECORDING ]; do
    n=$((n + 1)); [ $n -gt 400 ] && fail "nothing was recorded after GO"
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before GO"
    sleep 0.05
  done
}

text_point 790 590
wait_for_stdout "scene loaded ...." 120
n=0
while :; do
  shot menu
  [ "$(brightness menu 800x50+0+50)" -gt 5 ] && break
  n=$((n + 1)); [ $n -gt 120 ] && fail "the menu did not appear"
  sleep 0.5
done
[ "$(wc -l < $RECORDING)" -eq 1 ] || fail "loading should leave one recorded line"
check_lines $RECORDING

# The first ghost race: no ghost, w held from GO to the finish.
text_click 400 425
text_point 400 300
wait_for_screen first-countdown bright 10
[ -s $RECORDING ] && fail "the ghost race start did not empty the recording"
wait_for_recording
GO=$(date +%s.%N)
xdotool keydown w
start_steering
# 15 s on the clock, 5 more for each beer.
END=$(($(date +%s) + 60))
while [ ! -f $GHOST ]; do
  [ "$(date +%s)" -gt $END ] &&
    fail "the first ghost race was not won (no $GHOST; $(tail -n 1 $RECORDING | awk '{ print "the rider at x " $14 ", z " $16 }'))"
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during the first race"
  sleep 0.05
done
WON=$(date +%s.%N)
xdotool keyup w
stop_steering
shot first-won
LINES=$(wc -l < $RECORDING)
sleep 1
[ "$(wc -l < $RECORDING)" -eq "$LINES" ] || fail "frames after the race were recorded"
cmp -s $RECORDING $GHOST || fail "the ghost is not a copy of the recording"
check_lines $RECORDING
# The frame steps (tenths of a second) add up to the race's time.
awk -v go="$GO" -v won="$WON" '{ sum += $1 } END {
  wall = won - go; printf "first race: %d frames, %.2f s recorded, %.2f s seen\n", NR, sum / 10, wall
  if (NR < 20 || sum / 10 < wall - 1.5 || sum / 10 > wall + 0.5) exit 1 }' $RECORDING ||
  fail "the recording does not hold one line per race frame"
xdotool keydown space; sleep 0.5; xdotool keyup space
text_point 790 590
wait_for_screen menu-again dark 10

# The second race, against that ghost, ridden without "faster" along the
# same line, so that the ghost pulls away in front of the rider.
text_click 400 425
text_point 400 300
wait_for_screen second-countdown bright 10
[ -s $RECORDING ] && fail "the second start did not empty the recording"
wait_for_recording
start_steering
# Pictures every 0.3 s once "GO" has faded (it turns yellow on its way from
# green to red): the ghost runs its own line down the course, so it moves
# across the picture, which follows the rider.
sleep 0.9
for i in 1 2 3 4 5 6 7 8 9; do
  sleep 0.3
  shot ghost-$i
done
stop_steering
SEEN=0
for i in 1 2 3 4 5 6 7 8 9; do
  set -- $(yellow_at ghost-$i)
  echo "ghost picture $i: $1 yellow pixels around $2,$3"
  [ "$1" -gt 20 ] || continue
  SEEN=$((SEEN + 1))
  [ $SEEN -eq 1 ] && { FIRST_X=$2; FIRST_Y=$3; }
  LAST_X=$2; LAST_Y=$3; LAST=$i
done
[ $SEEN -ge 2 ] || fail "the ghost was seen in fewer than two pictures"
DX=$((LAST_X - FIRST_X)); DY=$((LAST_Y - FIRST_Y))
[ $((DX * DX + DY * DY)) -gt 225 ] || fail "the ghost did not move"
cp "$KES_SHOTS/ghost-race-ghost-$LAST.png" "$KES_SHOTS/ghost-race-ghost-ahead.png"
check_lines $RECORDING

xdotool keydown space; sleep 0.3; xdotool keyup space
press Escape
expect_exit 0
[ -f $GHOST ] || fail "the ghost file is gone"
echo "ok"
