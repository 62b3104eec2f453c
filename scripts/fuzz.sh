#!/usr/bin/env bash
# Builds the libFuzzer target and runs it for a bounded time over a copy of
# the seed corpus, with the dictionary. Fails if the fuzzer finds anything;
# the inputs it saved are then listed: add each to fuzz/regressions/.
#
# Usage: scripts/fuzz.sh [SECONDS]        (default 90)
# Environment: C2E_FUZZ_BUILD_DIR (default build-fuzz), C2E_FUZZ_OUT (where
# findings are kept; default a temporary folder that is removed when clean).
set -euo pipefail

seconds=${1:-90}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${C2E_FUZZ_BUILD_DIR:-$root/build-fuzz}

"$root/scripts/deps.sh" test

CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DC2E_BUILD_APP=OFF -DC2E_BUILD_CLI=OFF -DBUILD_TESTING=OFF -DC2E_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target c2e_fuzz -j2
fuzzer=$build/fuzz/c2e_fuzz

work=$(mktemp -d)
out=${C2E_FUZZ_OUT:-$work/findings}
mkdir -p "$work/corpus" "$out"
# The golden inputs seed the corpus as well, and the full translation's
# fixtures (prefixed: some share a name with the default mode's).
cp "$root"/fuzz/corpus/* "$root"/tests/golden/*.c "$work/corpus/"
for seed in "$root"/tests/golden/full/*.c "$root"/tests/full/functions/*.c; do
  cp "$seed" "$work/corpus/full_$(basename "$seed")"
done

# Earlier findings first: each must pass before new ones are looked for.
shopt -s nullglob
regressions=("$root"/fuzz/regressions/*)
if ((${#regressions[@]})); then
  "$fuzzer" "${regressions[@]}"
fi

status=0
"$fuzzer" -dict="$root/fuzz/c2e.dict" -max_total_time="$seconds" \
  -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$out/" "$work/corpus" || status=$?

findings=("$out"/*)
if ((status != 0 || ${#findings[@]})); then
  echo "fuzz: the fuzzer found failing inputs (exit status $status):" >&2
  for finding in "${findings[@]}"; do echo "  $finding" >&2; done
  echo "fuzz: add each to fuzz/regressions/ and fix the cause" >&2
  [[ -n ${C2E_FUZZ_OUT:-} ]] || echo "fuzz: kept in $work" >&2
  exit 1
fi
rm -rf "$work"
echo "fuzz: nothing found in $seconds s"
