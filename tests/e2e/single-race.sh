# Single Game from the menu (the keyboard auto-repeating, see run-e2e.sh):
# the countdown and the HUD over the course, a run with "faster" (w) held
# down the easy course to the finish, the name typed on the name-entry
# screen, Save, the new row in the highscore table, Back to Main, Escape.
# Then the game again on the default course, a race in which nothing is
# pressed until the clock runs out: "You Loose!", Space back to the menu,
# Escape ends the game with 0.
. "$(dirname "$0")/e2e-lib.sh"
enter_scratch_game_dir
rm -f score.txt
use_easy_course

start_game
ORIGIN=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
LEFT=${ORIGIN% *}
TOP=${ORIGIN#* }

# shot <name>: the window's picture, kept in $KES_SHOTS.
shot() {
  mkdir -p "$KES_SHOTS"
  import -window "$WINDOW" "$KES_SHOTS/single-race-$1.png" || fail "screenshot $1"
}
# brightness <shot> [<crop>]: mean brightness in thousandths.
brightness() {
  convert "$KES_SHOTS/single-race-$1.png" ${2:+-crop "$2" +repage} -colorspace Gray -format '%[fx:int(1000*mean)]' info:
}
# blue_share <shot> <crop>: mean blue minus mean red, in thousandths.
blue_share() {
  convert "$KES_SHOTS/single-race-$1.png" -crop "$2" +repage -format '%[fx:int(1000*(mean.b-mean.r))]' info:
}
# text_point / text_click <x> <y>: the pointer at a text-screen point.
text_point() { point_at $((LEFT + $1)) $((TOP + 600 - $2)); sleep 0.3; }
text_click() { text_point "$1" "$2"; xdotool click 1; sleep 0.5; }

# wait_for_screen <name> <dark|bright> <seconds>: polls until the window is
# black with text (a menu screen) or bright (the race on the snow).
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

# The menu after the loading steps ("Single Game" lit at y 500..550).
text_point 790 590
wait_for_stdout "projection ...." 120
n=0
while :; do
  shot menu
  [ "$(brightness menu 800x50+0+50)" -gt 5 ] && break
  n=$((n + 1)); [ $n -gt 120 ] && fail "the menu did not appear"
  sleep 0.5
done

# Single Game: the course with the rider, the clock at 01:00 in blue.
text_click 400 525
text_point 400 300
wait_for_screen race-countdown bright 10
[ "$(blue_share race-countdown 330x90+300+10)" -gt 40 ] || fail "no blue clock at the top"
[ "$(brightness race-countdown 800x400+0+150)" -gt 400 ] || fail "no snow below the horizon"
sleep 1.2
shot race-go

# Hold w after "GO": down the course to the finish.
sleep 2.4
xdotool keydown w
sleep 4
shot race-under-way
wait_for_screen name-entry dark 40
xdotool keyup w
sleep 0.5
shot name-entry
xdotool type --delay 120 "rider"
sleep 0.5
shot name-typed
text_click 300 85  # Save
wait_for_stdout SAVING 10
grep -qx "rider" score.txt || fail "the name is not in score.txt: $(cat score.txt)"
sed -n 1p score.txt | grep -qx '[0-9][0-9]*' || fail "no score in score.txt: $(cat score.txt)"
echo "won with $(sed -n 1p score.txt) s left"
text_point 790 590
shot highscores
[ "$(brightness highscores 800x60+0+120)" -gt 3 ] || fail "no row in the highscore table"
text_click 300 85
text_point 790 590
shot back-to-menu

text_point 790 590
press Escape
expect_exit 0
cp score.txt score-after-the-win.txt

# The default course, nothing pressed: the rider rolls off the start and the
# clock runs out long before the finish.
use_race_course
start_game
ORIGIN=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
LEFT=${ORIGIN% *}
TOP=${ORIGIN#* }
text_point 790 590
wait_for_stdout "projection ...." 120
n=0
while :; do
  shot menu-again
  [ "$(brightness menu-again 800x50+0+50)" -gt 5 ] && break
  n=$((n + 1)); [ $n -gt 120 ] && fail "the menu did not appear again"
  sleep 0.5
done
text_click 400 525
text_point 400 300
wait_for_screen race-again bright 10
sleep 21
shot timed-out
[ "$(brightness timed-out)" -gt 300 ] || fail "the race screen did not stay after the time-out"
cmp -s score.txt score-after-the-win.txt || fail "the race without a key changed the highscores"
xdotool keydown space
sleep 0.5
xdotool keyup space
text_point 790 590
wait_for_screen menu-end dark 10
press Escape
expect_exit 0
echo "ok"
