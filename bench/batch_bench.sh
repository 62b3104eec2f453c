#!/bin/sh
# Many small files: one "c2e -d" run over all of them against one c2e run
# per file (the baseline, measured in the same run), as a shell loop would
# do it. Prints both times and their ratio; asserts nothing.
#
# Usage: bench/batch_bench.sh [C2E [FILES]]
#   C2E    the c2e program (default build/test/cli/c2e)
#   FILES  how many files (default 1000)
# Example output:
#   1000 files of 760 bytes: one c2e -d run 0.21 s, 1000 c2e runs 9.8 s: 47x faster
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
c2e=${1:-$root/build/test/cli/c2e}
count=${2:-1000}
case $c2e in /*) ;; *) c2e=$PWD/$c2e ;; esac
[ -x "$c2e" ] || { echo "batch_bench: no c2e at $c2e (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/one" "$work/each"

# Each file is the sample function under a name of its own, so that no
# two inputs are alike.
i=1
while [ "$i" -le "$count" ]; do
  sed "s/Rotate_Point3D/Rotate_$i/" "$root/tests/golden/sample.c" > "$work/in/f$i.c"
  i=$((i + 1))
done
size=$(wc -c < "$work/in/f1.c" | tr -d ' ')

now() { date +%s.%N; }

cd "$work/in"
start=$(now)
"$c2e" -q -d "$work/one" ./*.c
middle=$(now)
for f in ./*.c; do
  "$c2e" -q -o "$work/each/${f#./}.e" "$f"
done
end=$(now)

# Both ways give the same results.
for f in ./*.c; do
  name=${f#./}
  cmp -s "$work/one/${name%.c}.e" "$work/each/$name.e" ||
    { echo "batch_bench: $name converts differently in one run" >&2; exit 1; }
done

awk -v n="$count" -v size="$size" -v s="$start" -v m="$middle" -v e="$end" 'BEGIN {
  one = m - s; each = e - m
  printf "%d files of %d bytes: one c2e -d run %.2f s, %d c2e runs %.2f s: %.0fx faster\n",
         n, size, one, n, each, each / one
}'
