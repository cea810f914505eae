#!/usr/bin/env bash
# Runs every libFuzzer target in fuzz/ for a bounded time on a copy of its seed
# corpus, with the address and undefined-behaviour sanitizers. Any crash,
# sanitizer report, failed invariant, leak or hang fails the step; the input
# that caused it is printed in hex, to become a case in the unit test of the
# reader or prompt part it found at fault, and a seed in fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${SETUP_FUZZ_SECONDS:-60}
build="build-fuzz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DSETUP_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo

targets=()
for source in fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  corpus="$work/corpus-$name"
  artifacts="$work/artifacts-$name"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -r "fuzz/corpus/$name/." "$corpus/"
  fi
  echo "== $target: ${seconds}s"
  if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
      >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    for finding in "$artifacts"/*; do
      [ -e "$finding" ] || continue
      echo "-- $target finding $(basename "$finding"), as hex:"
      od -An -tx1 -v "$finding" | head -n 64
    done
    failed+=("$target")
  else
    grep -E '^(Done|stat::number_of_executed_units)' "$work/$target.log" || true
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no findings in ${targets[*]}"
