# Split Game from the menu: two views, player 1 below and player 2 above,
# each with its HUD (a blue clock at the top of its half). Both riders hold
# "faster" (w and 8) down the course; the first finish (or a knock-out or a
# clock running out) ends the race for both, and the two HUDs show who won
# ("You win!" in green) and who lost. Space returns to the menu, Escape ends
# the game with 0.
. "$(dirname "$0")/e2e-lib.sh"
enter_scratch_game_dir
use_easy_course

start_game
ORIGIN=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
LEFT=${ORIGIN% *}
TOP=${ORIGIN#* }

shot() {
  mkdir -p "$KES_SHOTS"
  import -window "$WINDOW" "$KES_SHOTS/split-race-$1.png" || fail "screenshot $1"
}
brightness() {
  convert "$KES_SHOTS/split-race-$1.png" ${2:+-crop "$2" +repage} -colorspace Gray -format '%[fx:int(1000*mean)]' info:
}
# share <shot> <crop> <clock|green>: thousandths of the crop in clear blue
# or red (the clock, red in its last ten seconds) or clear green ("You win!").
share() {
  case $3 in
    clock) test='(b>0.6 && r<0.4 && g<0.4) || (r>0.6 && g<0.4 && b<0.4)' ;;
    green) test='g>0.6 && r<0.5 && b<0.5' ;;
  esac
  convert "$KES_SHOTS/split-race-$1.png" -crop "$2" +repage -alpha off -fx "($test) ? 1 : 0" \
    -format '%[fx:int(1000*mean)]' info:
}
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
# The clock (or the result) of each half, in window pixels from the top left.
UPPER_CLOCK=420x70+260+10
LOWER_CLOCK=420x70+260+310

text_point 790 590
wait_for_stdout "scene loaded ...." 120
n=0
while :; do
  shot menu
  [ "$(brightness menu 800x50+0+50)" -gt 5 ] && break
  n=$((n + 1)); [ $n -gt 120 ] && fail "the menu did not appear"
  sleep 0.5
done

text_click 400 325
text_point 400 300
wait_for_screen countdown bright 10
COUNTDOWN_AT=$(now_ms)
for half in 800x300+0+0 800x300+0+300; do
  [ "$(brightness countdown $half)" -gt 300 ] || fail "a half of the split screen is not the course ($half)"
done
[ "$(share countdown $UPPER_CLOCK clock)" -gt 20 ] || fail "no clock in the upper half"
[ "$(share countdown $LOWER_CLOCK clock)" -gt 20 ] || fail "no clock in the lower half"

# Both hold "faster" from GO on, 2.8 s into the countdown. The wait counts
# from the countdown shot: on a busy machine the checks above take seconds.
sleep_until $((COUNTDOWN_AT + 3600))
xdotool keydown w keydown 8
KEYS_AT=$(now_ms)
# The clocks while the riders are under way, 3 s after the keys. A busy
# machine's long frames are long steps down the course, and the easy
# course is short: the race can be over by then, and then a result (one
# half's "You win!") stands for the clocks. A half with neither fails.
sleep_until $((KEYS_AT + 3000))
SHOT_AT=$(now_ms)
shot under-way
if [ "$(share under-way $UPPER_CLOCK green)" -gt 20 ] || [ "$(share under-way $LOWER_CLOCK green)" -gt 20 ]; then
  echo "under way: the race was over in the shot $((SHOT_AT - KEYS_AT)) ms after the keys"
else
  [ "$(share under-way $UPPER_CLOCK clock)" -gt 20 ] || fail "the upper clock is gone during the race"
  [ "$(share under-way $LOWER_CLOCK clock)" -gt 20 ] || fail "the lower clock is gone during the race"
  echo "under way: both clocks in the shot $((SHOT_AT - KEYS_AT)) ms after the keys"
fi
n=0
while :; do
  shot ended
  up=$(share ended $UPPER_CLOCK green); low=$(share ended $LOWER_CLOCK green)
  [ "$up" -gt 20 ] || [ "$low" -gt 20 ] && break
  n=$((n + 1)); [ $n -gt 120 ] && fail "the race did not end with a winner"
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during the race"
  sleep 0.25
done
xdotool keyup w keyup 8
echo "ended: upper green $up, lower green $low, $(($(now_ms) - KEYS_AT)) ms after the keys"
# One winner; the other half shows no clock any more (it lost).
if [ "$up" -gt 20 ]; then winner=UPPER; loser=$LOWER_CLOCK; else winner=LOWER; loser=$UPPER_CLOCK; fi
[ "$up" -gt 20 ] && [ "$low" -gt 20 ] && fail "both halves show a win"
[ "$(share ended $loser clock)" -lt 5 ] || fail "the loser's clock still runs"
echo "$winner half won"
sleep 1
shot after
[ "$(brightness after)" -gt 300 ] || fail "the race screen did not stay after the end"

xdotool keydown space; sleep 0.5; xdotool keyup space
text_point 790 590
wait_for_screen menu-again dark 10
press Escape
expect_exit 0
echo "ok"
