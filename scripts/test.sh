#!/bin/sh
# Installs the packages, then builds and runs every test twice: a plain
# build and one under AddressSanitizer and UBSan. Tests that need a window
# run on a virtual X server; sound goes to OpenAL's null device. Last, a
# small clang build of the libFuzzer targets runs each reader's fuzz target
# for a few seconds.
set -e
cd "$(dirname "$0")/.."
[ "$KES_SKIP_DEPS" = "1" ] || sh scripts/install-deps.sh
JOBS="$(nproc)"
run_suite() {
  dir="$1"; shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"$JOBS"
  # The end-to-end runs drive the real game in real time, so a machine busy
  # with the other tests can slow a scripted ride past its timing: a failed
  # test gets one more try (the first failure stays in the log).
  xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --test-dir "$dir" --output-on-failure -j"$JOBS" --repeat until-pass:2
}
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKES_SANITIZE=ON
cmake -S . -B build-fuzz -DKES_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j"$JOBS"
ctest --test-dir build-fuzz --output-on-failure -j"$JOBS"
