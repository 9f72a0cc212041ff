#!/bin/sh
# The layer check on a small tree of its own: an include into a higher
# folder fails unless it is an exception, includes downwards and sideways
# pass, and an exception that matches no include fails.
set -u
check="$(dirname "$0")/../../scripts/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/foundation" "$tree/models" "$tree/world" "$tree/game"
printf '#pragma once\n' > "$tree/foundation/Low.h"
printf '#pragma once\n' > "$tree/world/Mid.h"
printf '#pragma once\n' > "$tree/game/High.h"
printf '#include "Low.h"\n#include "Mid.h"\n' > "$tree/world/Mid.cpp"
printf '#include "Mid.h"\n' > "$tree/game/High.cpp"
failures=0

expect() {  # expect <exit code> <output> <exceptions lines>
  printf '%s' "$3" > "$tree/exceptions.txt"
  output=$(sh "$check" "$tree" "$tree/exceptions.txt")
  code=$?
  if [ "$code" != "$1" ] || [ "$output" != "$2" ]; then
    printf 'expected exit %s and output\n%s\ngot exit %s and output\n%s\n\n' "$1" "$2" "$code" "$output"
    failures=$((failures + 1))
  fi
}

expect 0 "" ""
printf '#include "Low.h"\n  # include <High.h>\n' > "$tree/models/Bad.cpp"
expect 1 "models/Bad.cpp:2 includes game/High.h (a higher layer)" ""
expect 0 "" "# the one exception
models/Bad.cpp High.h
"
expect 1 "exception without such an include: world/Mid.cpp High.h" "models/Bad.cpp High.h
world/Mid.cpp High.h
"
exit $failures
