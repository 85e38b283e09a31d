#!/usr/bin/env bash
# The build's data files come out byte for byte the same from every build of one tree: the scrambled
# scripts (gui.co, crypto.co) and the character data. Each is made twice more, in other folders, at
# other times and with other hash seeds, exactly as the build makes it, and compared with the build's.
# Usage: reproducible_data.sh BUILD_DIR SOURCE_DIR GLYPHORA_SCRAMBLE
set -euo pipefail
build=$1 src=$2 scramble=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "reproducible_data: $*" >&2
  exit 1
}

for run in one two; do
  mkdir -p "$work/$run/data"
  for name in gui crypto; do
    "$scramble" "$src/scripts/$name.py" "$work/$run/$name.co"
  done
  cp -r "$build/bin/Libs" "$work/$run/Libs"
  rm -rf "$work/$run/Libs/__pycache__"
  [ ! -f "$build/bin/data/cedict_ts.u8" ] || cp "$build/bin/data/cedict_ts.u8" "$work/$run/data/"
done
for name in gui crypto; do
  cmp "$build/bin/$name.co" "$work/one/$name.co" || fail "$name.co differs between two builds"
  cmp "$work/one/$name.co" "$work/two/$name.co" || fail "$name.co differs between two builds"
done

# A different folder, a different hash seed, a different clock.
(cd "$work/one" && PYTHONHASHSEED=1 PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$src/scripts/build_chardata.py" "$work/one")
sleep 1
(cd / && PYTHONHASHSEED=2 PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$src/scripts/build_chardata.py" "$work/two")
cmp "$work/one/data/chardata.sqlite3" "$work/two/data/chardata.sqlite3" ||
  fail "the character data differs between two builds"
cmp "$build/bin/data/chardata.sqlite3" "$work/one/data/chardata.sqlite3" ||
  fail "the character data differs from the build's"
for where in "$work" "$build"; do
  if grep -aq -- "$where" "$work/one/data/chardata.sqlite3"; then fail "the character data names $where"; fi
done
echo "reproducible_data: ok ($(stat -c %s "$work/one/data/chardata.sqlite3") bytes of character data)"
