# The game opens an 800x600 window titled "Kestrun" and Escape ends it with 0;
# the full-screen build falls back to a full-screen window where game mode is
# impossible (always on a virtual server) and also exits 0 on Escape.
# Escape after loading closes the audio device: OpenAL reports no device left
# open, and a capture to a wave file gets its finished header.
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
# The sound goes to a wave file; its RIFF size is written when the device closes.
printf '[wave]\nfile = %s/capture.wav\n' "$PWD" > alsoft.conf
ALSOFT_DRIVERS=wave ALSOFT_CONF="$PWD/alsoft.conf" start_game
wait_for_stdout "scene loaded ...." 120
sleep 1
press Escape
expect_exit 0
! grep -q "device not closed" stderr.txt || fail "the audio device was left open: $(cat stderr.txt)"
[ -s capture.wav ] || fail "no wave capture"
RIFF_SIZE=$(od -A n -t u4 -j 4 -N 4 capture.wav | tr -d ' ')
[ "$RIFF_SIZE" = "$(($(wc -c < capture.wav) - 8))" ] || fail "unfinished wave header (RIFF size $RIFF_SIZE)"
echo "ok"
