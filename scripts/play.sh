#!/bin/sh
# Installs the packages, builds the game, generates the default data set and
# starts the windowed game in it. Pass --fullscreen for the full-screen build.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only the two programs and the data set they run in: the tests, benchmarks
# and viewers take most of a full build. The configuration stays the one
# scripts/test.sh uses, whose build of build/ still makes everything.
cmake --build build -j"$(nproc)" --target kestrun kestrun-fullscreen kes_game_data
PROGRAM=kestrun
[ "$1" = "--fullscreen" ] && PROGRAM=kestrun-fullscreen
cd build/game
exec ../bin/$PROGRAM
