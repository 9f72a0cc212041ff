# The game opens an 800x600 window titled "Kestrun" and Escape ends it with 0;
# the full-screen build falls back to a full-screen window where game mode is
# impossible (always on a virtual server) and also exits 0 on Escape.
. "$(dirname "$0")/e2e-lib.sh"
enter_scratch_game_dir

start_game
[ "$(window_size)" = "800x600" ] || fail "window is $(window_size)"
sleep 1
screenshot window-start
press Escape
expect_exit 0

KES_PROGRAM="$KES_FULLSCREEN_PROGRAM" start_game
sleep 1
SCREEN=$(xdotool getdisplaygeometry | tr ' ' x)
[ "$(window_size)" = "$SCREEN" ] || fail "full-screen window is $(window_size), screen $SCREEN"
screenshot window-start-fullscreen
grep -q "using a full-screen window" err.txt || fail "no err.txt line for the game-mode fallback"
press Escape
expect_exit 0
echo "ok"
