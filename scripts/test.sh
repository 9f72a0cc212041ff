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
# -noreset: Xvfb otherwise resets whenever its last client leaves, and a
# test that connects during the reset finds no display.
run_ctest() {
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --output-on-failure "$@"
}
# The end-to-end rides (e2e_*) drive the real game in real time, so a machine
# busy with the other tests can slow a scripted ride past its timing: a ride
# that failed gets one more try on its own. Its first failure stays in the
# log above, and a summary line names every ride that needed a second try.
# No other test gets a second try.
run_tests() {
  dir="$1"
  if run_ctest --test-dir "$dir" -j"$JOBS"; then
    return 0
  fi
  failed="$(sed 's/^[0-9]*://' "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true)"
  [ -n "$failed" ] || return 1
  status=0
  summary=""
  for test in $failed; do
    case "$test" in
      e2e_*)
        echo "Second try of $test (its first try failed above)"
        if run_ctest --test-dir "$dir" -R "^$test\$"; then
          summary="$summary, $test passed"
        else
          summary="$summary, $test failed"
          status=1
        fi ;;
      *) status=1 ;;
    esac
  done
  [ -z "$summary" ] || echo "E2E SECOND TRY ($dir): ${summary#, }"
  return $status
}
run_suite() {
  dir="$1"; shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"$JOBS"
  run_tests "$dir"
}
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The benchmarks and viewers are built once, in the plain build.
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKES_SANITIZE=ON -DKES_EXTRA_PROGRAMS=OFF
cmake -S . -B build-fuzz -DKES_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j"$JOBS"
ctest --test-dir build-fuzz --output-on-failure -j"$JOBS"
