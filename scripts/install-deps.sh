#!/bin/sh
# Installs everything Kestrun needs to build, run and test on Debian 12.
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends \
  g++ make cmake pkg-config \
  freeglut3-dev libx11-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri \
  libode-dev libopenal-dev libalut-dev libvorbis-dev \
  libfreetype-dev fonts-dejavu-core libpng-dev \
  libgtest-dev libgmock-dev libglm-dev libstb-dev libbenchmark-dev libassimp-dev \
  xvfb xauth xdotool x11-xserver-utils imagemagick x11-apps \
  clang libclang-rt-14-dev
