# The menu shows its five labels; a label grows and lightens under the
# pointer; "Highscores" shows the table of a seeded score file; "Back to Main "
# returns to the menu; "Quit" ends the game with exit code 0.
. "$(dirname "$0")/e2e-lib.sh"
enter_scratch_game_dir
printf '57\nanna\n31\nbob 50%%s\n9\ncarl\n' > score.txt

start_game
ORIGIN=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
LEFT=${ORIGIN% *}
TOP=${ORIGIN#* }

# shot <name>: the window's picture, kept in $KES_SHOTS.
shot() {
  mkdir -p "$KES_SHOTS"
  import -window "$WINDOW" "$KES_SHOTS/menu-screens-$1.png" || fail "screenshot $1"
}
# band_width <shot> <bottom> <height>: width of the lit part of a band of the
# text screen (origin bottom left); 0 when the band is black.
band_width() {
  convert "$KES_SHOTS/menu-screens-$1.png" -crop "800x$3+0+$((600 - $2 - $3))" +repage \
    -colorspace HSB -channel B -separate +channel -threshold 12% -trim -format '%w %h' info: 2>/dev/null | awk '{ print ($2 > 1) ? $1 : 0 }'
}
# band_red <shot> <bottom> <height>: mean red of the band in thousandths.
band_red() {
  convert "$KES_SHOTS/menu-screens-$1.png" -crop "800x$3+0+$((600 - $2 - $3))" +repage \
    -format '%[fx:int(1000*mean.r)]' info:
}
# text_point / text_click <x> <y>: the pointer at a text-screen point.
text_point() { point_at $((LEFT + $1)) $((TOP + 600 - $2)); sleep 0.3; }
text_click() { text_point "$1" "$2"; xdotool click 1; sleep 0.5; }
expect_band() { [ "$(band_width "$1" "$2" 50)" -gt 80 ] || fail "$1: nothing drawn in the band at $2"; }
expect_dark() { [ "$(band_width "$1" "$2" "${3:-50}")" -eq 0 ] || fail "$1: text in the band at $2"; }

# Pointer out of the way, then wait for the menu (after the loading steps).
text_point 790 590
n=0
while :; do
  shot menu
  [ "$(band_width menu 500 50)" -gt 80 ] && break
  n=$((n + 1)); [ $n -gt 240 ] && fail "the menu did not appear"
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before the menu"
  sleep 0.5
done
sleep 0.5
shot menu
for band in 500 400 300 200 100; do expect_band menu $band; done
expect_dark menu 0 40
expect_dark menu 560 40

# "Highscores" (200, 200) grows from size 50 to 60 and lightens.
text_point 300 225
shot menu-hover
plain=$(band_width menu 190 70); hovered=$(band_width menu-hover 190 70)
echo "Highscores label: width $plain -> $hovered, red $(band_red menu 190 70) -> $(band_red menu-hover 190 70)"
[ "$hovered" -gt $((plain * 11 / 10)) ] || fail "the hovered label did not grow ($plain -> $hovered)"
[ "$(band_red menu-hover 190 70)" -gt "$(band_red menu 190 70)" ] || fail "the hovered label did not lighten"

# The table: title, the three seeded rows, nothing below them, "Back to Main ".
text_click 300 225
text_point 790 590
shot highscores
for band in 470 410 350 290 60; do expect_band highscores $band; done
for band in 230 170 115; do expect_dark highscores $band; done

text_click 200 85
text_point 790 590
shot back-to-menu
for band in 500 100; do expect_band back-to-menu $band; done

text_click 400 125
expect_exit 0
echo "ok"
