#!/bin/sh
# The source folders are layers: foundation < models < world < game. A file
# may include headers of its own folder and of lower ones, never of a higher
# one (tools/ and tests/ may include anything). Lists every include that
# breaks the rule and is not in the exceptions file, and every exception that
# no longer matches an include; fails when it lists anything.
#
# usage: check-layers.sh [source root] [exceptions file]
# Each exceptions line is "<file> <header>" (the file relative to the root);
# blank lines and lines starting with # are ignored.
set -e
root="${1:-$(dirname "$0")/..}"
exceptions="${2:-$root/scripts/layer-exceptions.txt}"
cd "$root"

files=$(find foundation models world game -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
if [ -z "$files" ]; then
  echo "check-layers: no sources under $root" >&2
  exit 2
fi

awk -v exceptionsFile="$exceptions" '
  function layer(path) {
    split(path, part, "/")
    return rank[part[1]]
  }
  BEGIN {
    rank["foundation"] = 1; rank["models"] = 2; rank["world"] = 3; rank["game"] = 4
    while ((getline line < exceptionsFile) > 0) {
      if (line ~ /^[ \t]*(#|$)/)
        continue
      split(line, field, /[ \t]+/)
      allowed[field[1] " " field[2]] = 0
    }
    close(exceptionsFile)
  }
  # First pass over the file list: where each header lives.
  FNR == 1 && NR == FNR { listing = 1 }
  listing && NR == FNR {
    name = $0; sub(/.*\//, "", name)
    if (name ~ /\.h$/)
      home[name] = $0
    next
  }
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    header = $0
    sub(/^[^"<]*["<]/, "", header)
    sub(/[">].*$/, "", header)
    sub(/.*\//, "", header)
    if (!(header in home) || layer(home[header]) <= layer(FILENAME))
      next
    key = FILENAME " " header
    if (key in allowed) {
      allowed[key] = 1
      next
    }
    printf "%s:%d includes %s (a higher layer)\n", FILENAME, FNR, home[header]
    failed = 1
  }
  END {
    for (key in allowed)
      if (!allowed[key]) {
        printf "exception without such an include: %s\n", key
        failed = 1
      }
    exit failed
  }
' - $files <<LIST
$files
LIST
