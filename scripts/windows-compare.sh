#!/usr/bin/env bash
# Checks that c2e.exe under Wine and the Linux c2e agree byte for byte
# (standard output, standard error, exit status) on every input file of the
# tests and the fuzz corpus, in UTF-8 and in GBK, with CR LF and LF output;
# and that c2e.exe gives the golden results.
#
# Example: scripts/windows-compare.sh build/windows/cli/c2e.exe build/linux/cli/c2e
# (scripts/windows.sh runs it with WINEPREFIX set.)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
windows_c2e=$1
linux_c2e=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inputs=("$root"/tests/golden/*.c "$root"/fuzz/corpus/*)
[[ -d $root/fuzz/regressions ]] && inputs+=("$root"/fuzz/regressions/*)

# Runs one c2e on standard input; leaves out, err and status in $work/$2.*.
run() {
  local program=$1 name=$2 input=$3; shift 3
  local status=0
  "$program" "$@" < "$input" > "$work/$name.out" 2> "$work/$name.err" || status=$?
  echo "$status" > "$work/$name.status"
}

failures=0
checked=0
for input in "${inputs[@]}"; do
  [[ -f $input ]] || continue
  variants=("utf-8:$input")
  # The GBK form of the input, where GBK can hold it; otherwise the UTF-8
  # bytes read as GBK, which both must refuse alike.
  gbk=$work/input.gbk
  if iconv -f UTF-8 -t GBK < "$input" > "$gbk" 2>/dev/null; then
    cp "$gbk" "$work/$(basename "$input").gbk"
    variants+=("gbk:$work/$(basename "$input").gbk")
  else
    variants+=("gbk:$input")
  fi
  for variant in "${variants[@]}"; do
    encoding=${variant%%:*}
    file=${variant#*:}
    for eol in crlf lf; do
      args=(--encoding "$encoding" --eol "$eol")
      run "$linux_c2e" linux "$file" "${args[@]}"
      run wine windows "$file" "$windows_c2e" "${args[@]}"
      checked=$((checked + 1))
      for part in out err status; do
        if ! cmp -s "$work/linux.$part" "$work/windows.$part"; then
          echo "DIFFERS: $(basename "$input") ${args[*]}: standard $part"
          [[ $part == status ]] && echo "  linux $(cat "$work/linux.status"), windows $(cat "$work/windows.status")"
          failures=$((failures + 1))
        fi
      done
    done
  done
done

# The goldens, from c2e.exe itself.
for fixture in sample scale; do
  for encoding in utf-8 gbk; do
    input=$root/tests/golden/$fixture.c
    expected=$root/tests/golden/$fixture.e
    if [[ $encoding == gbk ]]; then
      iconv -f UTF-8 -t GBK < "$input" > "$work/golden.c"
      iconv -f UTF-8 -t GBK < "$expected" > "$work/golden.e"
      input=$work/golden.c
      expected=$work/golden.e
    fi
    run wine windows "$input" "$windows_c2e" --quiet --encoding "$encoding"
    checked=$((checked + 1))
    if ! cmp -s "$work/windows.out" "$expected"; then
      echo "DIFFERS: c2e.exe on $fixture.c in $encoding does not give $fixture.e"
      failures=$((failures + 1))
    fi
  done
done

if ((failures)); then
  echo "windows-compare: $failures differences in $checked runs"
  exit 1
fi
echo "windows-compare: c2e.exe and the Linux c2e agree on all $checked runs"
