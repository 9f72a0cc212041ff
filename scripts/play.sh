#!/bin/sh
# Installs the packages, builds the game, generates the default data set and
# starts the windowed game in it. Pass --fullscreen for the full-screen build.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
PROGRAM=kestrun
[ "$1" = "--fullscreen" ] && PROGRAM=kestrun-fullscreen
cd build/game
exec ../bin/$PROGRAM
