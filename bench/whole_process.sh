#!/usr/bin/env bash
# Times the c2e program as a user runs it, start-up and file input and
# output included, next to `cat` of the same file and a memcpy of its bytes
# measured in the same run, and checks the goals of the whole process:
#
#   c2e f64.c -o out.e 2> notes      at least 300 MB/s
#   c2e -q f64.c -o out.e            at least 400 MB/s
#   both: time per byte at 64 MB within 1.2 x that at 4 MB
#   peak resident memory at 64 MB and 256 MB at most 1.3 x (input + output)
#   c2e on the sample within 3 ms of cat on it
#   every pathological shape within 2 x the time per byte of f64.c
#
# Usage: bench/whole_process.sh [BUILD_DIR]
#   BUILD_DIR holds cli/c2e and bench/c2e_bench_input (a Release build with
#   -DC2E_BUILD_BENCH=ON); the default is build-bench. Set C2E_BENCH_QUICK=1
#   to leave out the 256 MB input and the pathological shapes.
#
# Times are medians of several runs of wall-clock time; MB/s is 10^6 bytes
# of C source per second. A missed goal is printed, never turned into a
# failing exit status: a shared machine is no place to assert timings.
set -euo pipefail

build=${1:-build-bench}
c2e=$build/cli/c2e
tool=$build/bench/c2e_bench_input
for program in "$c2e" "$tool"; do
  [[ -x $program ]] || { echo "missing $program: build it first" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (GNU time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds of the median of $1 runs of the shell command $2, wall-clock;
# the median CPU seconds (user + system, GNU time) of the same runs go to
# $work/cpu. On a machine that other work keeps busy, the wall-clock time
# includes waiting for a core, and the CPU time is the fairer figure.
median_seconds() {
  local runs=$1 command=$2
  local times=() cpus=() start stop
  for ((i = 0; i < runs; ++i)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f '%U %S' -o "$work/time" sh -c "exec $command"
    stop=$EPOCHREALTIME
    times+=("$(echo "$stop - $start" | bc -l)")
    cpus+=("$(awk '{ print $1 + $2 }' "$work/time" | tail -1)")
  done
  printf '%s\n' "${cpus[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }' > "$work/cpu"
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# The commands being timed, for a file $1. Output goes to files in $work, as
# a user's would.
run_cat() { echo "cat '$1' > '$work/out.cat'"; }
run_notes() { echo "'$c2e' '$1' -o '$work/out.e' 2> '$work/notes'"; }
run_quiet() { echo "'$c2e' -q '$1' -o '$work/out.e'"; }
# The floor of a run's output: cat of c2e's own output into a file of its
# own, which writes as many bytes and replaces a file of that size, as each
# run of c2e does.
run_copy() { echo "cat '$work/out.e' > '$work/out.copy'"; }

mbps() { printf '%.1f' "$(echo "$1 / $2 / 1000000" | bc -l)"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
size_of() { stat -c %s "$1"; }

misses=0
check() {  # check CONDITION DESCRIPTION
  if (( $(echo "$1" | bc -l) )); then
    printf '  met     %s\n' "$2"
  else
    printf '  MISSED  %s\n' "$2"
    misses=$((misses + 1))
  fi
}

"$tool" write sample 0 "$work/sample.c"
"$tool" write normal $((4 << 20)) "$work/f4.c"
"$tool" write normal $((64 << 20)) "$work/f64.c"

echo "whole process, median time of several runs; MB/s of C source per second"
echo "of wall-clock time, and in brackets per second of CPU time (user + system)"
printf '%-16s %18s %10s %18s %18s\n' input cat memcpy "c2e 2>notes" "c2e -q"
declare -A rate_notes rate_quiet cpu_notes cpu_quiet
both() {  # both SIZE WALL_SECONDS CPU_SECONDS
  local cpu=$3
  [[ $(echo "$cpu > 0" | bc -l) == 1 ]] || cpu=0.005  # below GNU time's 10 ms
  printf '%s (%s)' "$(mbps "$1" "$2")" "$(mbps "$1" "$cpu")"
}
for name in f4 f64; do
  file=$work/$name.c
  size=$(size_of "$file")
  runs=7
  t_cat=$(median_seconds $runs "$(run_cat "$file")"); c_cat=$(cat "$work/cpu")
  t_copy=$("$tool" memcpy "$file")
  t_notes=$(median_seconds $runs "$(run_notes "$file")"); c_notes=$(cat "$work/cpu")
  t_quiet=$(median_seconds $runs "$(run_quiet "$file")"); c_quiet=$(cat "$work/cpu")
  rate_notes[$name]=$(mbps "$size" "$t_notes")
  rate_quiet[$name]=$(mbps "$size" "$t_quiet")
  printf '%-16s %18s %10s %18s %18s\n' "$name.c ($((size / 1000000)) MB)" \
    "$(both "$size" "$t_cat" "$c_cat")" "$(mbps "$size" "$t_copy")" \
    "$(both "$size" "$t_notes" "$c_notes")" "$(both "$size" "$t_quiet" "$c_quiet")"
done
notes_lines=$(wc -l < "$work/notes")
t_output=$(median_seconds 7 "$(run_copy)")
echo "(f64.c gives $notes_lines notes, $(size_of "$work/notes") bytes; out.e is $(size_of "$work/out.e") bytes,"
printf ' and cat of it into a file takes %.1f ms)\n' "$(echo "$t_output * 1000" | bc -l)"

t_sample_cat=$(median_seconds 41 "$(run_cat "$work/sample.c")")
t_sample=$(median_seconds 41 "$(run_notes "$work/sample.c")")
printf '%-22s %8.2f ms (cat %.2f ms)\n' "sample.c, start to end" \
  "$(echo "$t_sample * 1000" | bc -l)" "$(echo "$t_sample_cat * 1000" | bc -l)"

echo
echo "peak resident memory (GNU time), c2e f.c -o out.e 2> notes"
declare -A peak_ratio
sizes=(64)
[[ ${C2E_BENCH_QUICK:-0} == 1 ]] || sizes+=(256)
for mb in "${sizes[@]}"; do
  file=$work/f$mb.c
  [[ -f $file ]] || "$tool" write normal $((mb << 20)) "$file"
  /usr/bin/time -f %M -o "$work/rss" "$c2e" "$file" -o "$work/out.e" 2> "$work/notes"
  kib=$(tail -1 "$work/rss")
  in=$(size_of "$file")
  out=$(size_of "$work/out.e")
  peak_ratio[$mb]=$(ratio "$kib * 1024" "($in + $out)")
  printf '%-22s %8.1f MB = %s x (input %.1f MB + output %.1f MB)\n' "f$mb.c" \
    "$(echo "$kib * 1024 / 1000000" | bc -l)" "${peak_ratio[$mb]}" \
    "$(echo "$in / 1000000" | bc -l)" "$(echo "$out / 1000000" | bc -l)"
  [[ $mb == 64 ]] || rm -f "$file"
done

declare -A shape_notes shape_quiet
if [[ ${C2E_BENCH_QUICK:-0} != 1 ]]; then
  echo
  echo "pathological 64 MB shapes: MB/s and time per byte against f64.c; then"
  echo "the output's size and the median time of cat of it into a file, the part"
  echo "of a run that writing and replacing that much output takes at least"
  printf '%-22s %10s %8s %10s %8s %10s %10s\n' shape "c2e 2>notes" "x" "c2e -q" "x" \
    "output MB" "cat of it"
  for shape in open_brackets zero_subscripts one_comment semicolons float_decls \
               float_inits one_line line_breaks; do
    file=$work/$shape.c
    "$tool" write "$shape" $((64 << 20)) "$file"
    size=$(size_of "$file")
    # Seven runs each: the first ones after writing a 64 MB file share the
    # machine with its writeback, and a median of three kept such a run.
    t_notes=$(median_seconds 7 "$(run_notes "$file")")
    t_quiet=$(median_seconds 7 "$(run_quiet "$file")")
    t_output=$(median_seconds 7 "$(run_copy)")
    r_notes=$(mbps "$size" "$t_notes")
    r_quiet=$(mbps "$size" "$t_quiet")
    shape_notes[$shape]=$(ratio "${rate_notes[f64]}" "$r_notes")
    shape_quiet[$shape]=$(ratio "${rate_quiet[f64]}" "$r_quiet")
    printf '%-22s %10s %7sx %10s %7sx %10.1f %7.1f ms\n' "$shape" "$r_notes" \
      "${shape_notes[$shape]}" "$r_quiet" "${shape_quiet[$shape]}" \
      "$(echo "$(size_of "$work/out.e") / 1000000" | bc -l)" "$(echo "$t_output * 1000" | bc -l)"
    rm -f "$file"
  done
fi

echo
echo "Goals:"
check "${rate_notes[f64]} >= 300" "c2e f64.c -o out.e 2> notes >= 300 MB/s (${rate_notes[f64]})"
check "${rate_quiet[f64]} >= 400" "c2e -q f64.c -o out.e >= 400 MB/s (${rate_quiet[f64]})"
for mode in notes quiet; do
  declare -n rates=rate_$mode
  check "${rates[f4]} / ${rates[f64]} <= 1.2" \
    "$mode: time/byte at 64 MB <= 1.2 x at 4 MB ($(ratio "${rates[f4]}" "${rates[f64]}") x)"
done
for mb in "${!peak_ratio[@]}"; do
  check "${peak_ratio[$mb]} <= 1.3" "peak memory at $mb MB <= 1.3 x (input + output) (${peak_ratio[$mb]} x)"
done
check "$t_sample - $t_sample_cat <= 0.003" \
  "sample within 3 ms of cat ($(echo "($t_sample - $t_sample_cat) * 1000" | bc -l | xargs printf '%.2f') ms more)"
for shape in "${!shape_notes[@]}"; do
  check "${shape_notes[$shape]} <= 2" "$shape with notes <= 2 x f64.c per byte (${shape_notes[$shape]} x)"
  check "${shape_quiet[$shape]} <= 2" "$shape with -q <= 2 x f64.c per byte (${shape_quiet[$shape]} x)"
done
echo "$misses goal(s) missed"
