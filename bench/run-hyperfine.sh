#!/usr/bin/env bash
# Measures every ratio in docs/performance.md in one run on this machine and
# prints the table. Needs hyperfine (Debian package `hyperfine`) and a Release
# build holding `setup` and `setup_bench` (Google Benchmark, libbenchmark-dev):
#
#   cmake -B build-perf -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-perf -j2 --target setup setup_bench
#   bench/run-hyperfine.sh build-perf
#
# It installs nothing and changes nothing outside a temporary folder. Every
# outside tool `setup` runs here is a copy of /bin/true on a PATH of its own.
# Exit status 1 when a ratio misses its target.
set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build-perf}" && pwd)
many_turns=${SETUP_BENCH_TURNS:-10000}
few_turns=100

for tool in hyperfine awk; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install -y $tool)" >&2; exit 2; }
done
for program in setup setup_bench; do
  [ -x "$build/$program" ] || { echo "no $build/$program: build it first (see the top of $0)" >&2; exit 2; }
done

work=$(mktemp -d)
pid=
trap 'exec 3>&-; [ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# --- fixtures ---------------------------------------------------------------
# Package-like names, about 21 bytes a line, one in 97 with non-ASCII text
# whose bytes the line-list reader has to look at (an em dash, an e acute).
cat >"$work/generate.awk" <<'AWK'
function name(i,    s) {
    s = words[i % n + 1] "-" words[int(i / n) % n + 1] "-" i
    if (i % 97 == 0) s = s " \342\200\224 caf\303\251"
    return s
}
BEGIN {
    n = split("lib python3 gnome kde font texlive rust golang node perl qt6 xfce4 mesa " \
              "vulkan gstreamer1.0-plugins firmware linux-headers docs", words, " ")
    if (kind == "bytes") {
        for (i = 0; total < bytes; ++i) { s = name(i); total += length(s) + 1; print s }
    } else if (kind == "lines") {
        for (i = 0; i < count; ++i) print name(i)
    } else {
        print "# Flathub application ID: name shown in the list."
        print "{"
        for (i = 0; i < count; ++i) {
            if (i % 50 == 0) print "    # " words[i % n + 1]
            printf "    'org.%s.App%d': \"%s\",\n", words[i % n + 1], i, name(i)
        }
        print "}"
    }
}
AWK
awk -v kind=bytes -v bytes=$((15 * 1024 * 1024)) -f "$work/generate.awk" >"$work/catalogue-15MB.txt"
awk -v kind=lines -v count=100000 -f "$work/generate.awk" >"$work/family-100k.txt"
awk -v kind=mapping -v count=100000 -f "$work/generate.awk" >"$work/mapping-100k.txt"

mkdir -p "$work/stubs"
for tool in sudo pacman; do cp /bin/true "$work/stubs/$tool"; done

# A copy of the binary finds its catalogues beside itself.
make_root() {  # folder, family file content from a file
  mkdir -p "$1/data/prompts"
  cp "$build/setup" "$1/setup"
  cp "$2" "$1/data/prompts/arch.txt"
}
make_root "$work/menu" "$work/family-100k.txt"
printf 'Update System\n' >"$work/update.txt"
make_root "$work/turns" "$work/update.txt"

# The menu run must be what it is meant to be: the whole listing, then the end
# of input at the question.
set +e
(cd "$work" && env PATH="$work/stubs" "$work/menu/setup" </dev/null >"$work/menu.out" 2>"$work/menu.err")
status=$?
set -e
listed=$(wc -l <"$work/menu.out")
if [ "$status" -ne 1 ] || [ "$listed" -ne 100002 ] || ! grep -q 'end of input' "$work/menu.err"; then
  echo "the menu run did not list 100,000 entries and stop at the question" >&2
  exit 2
fi

# --- timings ----------------------------------------------------------------
export SETUP_BENCH_LINES="$work/catalogue-15MB.txt" SETUP_BENCH_FAMILY="$work/family-100k.txt" \
  SETUP_BENCH_MAPPING="$work/mapping-100k.txt"
"$build/setup_bench" --benchmark_filter='^(read_|fresh_)' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/readers.csv" \
  --benchmark_out_format=csv >&2

# hyperfine runs without a shell (-N); PATH is the stub folder alone, so
# every program is named by its full path. Each run's time is kept, and the
# tables show medians: on a shared machine a few runs always come out slow.
hyperfine_path=$(command -v hyperfine)
wc_path=$(command -v wc)
hyperfine_json() {  # json file, options and commands...
  local json=$1
  shift
  env PATH="$work/stubs" "$hyperfine_path" -N --style basic --warmup 3 --export-json "$json" "$@" >&2
}
times_of() {  # json file, command number from 1: its run times in seconds, a line each
  awk -v want="$2" '
    /"times": \[/ { inside = (++seen == want); next }
    inside && /\]/ { inside = 0 }
    inside { gsub(/[ ,]/, ""); print }' "$1"
}
# One command on its own.
single() {  # name, runs, command
  hyperfine_json "$work/$1.json" --runs "$2" "$3"
  times_of "$work/$1.json" 1 >"$work/$1.a"
}
# Two commands in four rounds, alternating which goes first, so that a change
# in the machine's load falls on both alike.
compare() {  # name, runs per round, ignore failures (yes/no), command a, command b
  local name=$1 runs=$2 a=$4 b=$5 round
  local options=(--runs "$runs")
  if [ "$3" = yes ]; then options+=(-i); fi
  : >"$work/$name.a"
  : >"$work/$name.b"
  for round in 1 2 3 4; do
    if [ $((round % 2)) -eq 1 ]; then
      hyperfine_json "$work/$name.json" "${options[@]}" "$a" "$b"
      times_of "$work/$name.json" 1 >>"$work/$name.a"
      times_of "$work/$name.json" 2 >>"$work/$name.b"
    else
      hyperfine_json "$work/$name.json" "${options[@]}" "$b" "$a"
      times_of "$work/$name.json" 1 >>"$work/$name.b"
      times_of "$work/$name.json" 2 >>"$work/$name.a"
    fi
  done
}
single wc-15MB 30 "$wc_path -l $work/catalogue-15MB.txt"
single wc-mapping 100 "$wc_path -l $work/mapping-100k.txt"
compare install 100 no "$work/menu/setup install --system a b c" \
  "/bin/sh -c 'sudo dnf install -y a b c'"
compare menu 25 yes "$work/menu/setup" "$wc_path -l $work/family-100k.txt"

# --- memory over many turns -------------------------------------------------
# One run, answered through a pipe: "Update System" a hundred times, then
# until the many-turn mark. At each mark the tool waits at its next main menu,
# and its own resident size is read from /proc.
prompts() { grep -c '^? Main Menu$' "$work/turns.out" || true; }
wait_for_prompt() {  # number of the prompt
  while [ "$(prompts)" -lt "$1" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the turns run ended early" >&2; exit 2; }
    sleep 0.2
  done
}
resident() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$pid/status"; }

mkfifo "$work/answers"
(cd "$work" && exec env PATH="$work/stubs" "$work/turns/setup" <"$work/answers" \
  >"$work/turns.out" 2>"$work/turns.err") &
pid=$!
exec 3>"$work/answers"
answers() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; ++i) print 1 }'; }
answers "$few_turns" >&3
wait_for_prompt $((few_turns + 1))
rss_few=$(resident VmRSS)
answers $((many_turns - few_turns)) >&3
wait_for_prompt $((many_turns + 1))
rss_many=$(resident VmRSS)
hwm_many=$(resident VmHWM)
exec 3>&-
wait "$pid" || true
pid=

# --- the table ----------------------------------------------------------------
median_ms() {  # name, a or b
  sort -g "$work/$1.$2" | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f", m * 1000 }'
}
bench_column() {  # benchmark name, column, printf format
  awk -F, -v name="\"$1/real_time_median\"" -v column="$2" -v format="$3" '
    $1 == "name" { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); at[$i] = i } }
    $1 == name { printf format, $(at[column]) }' "$work/readers.csv"
}
bench_ms() { bench_column "$1" real_time %.2f; }
missed=0
row() {  # what, ours, reference, unit, target ratio; ratio = ours / reference
  local verdict
  verdict=$(awk -v a="$2" -v b="$3" -v t="$5" 'BEGIN { r = a / b; printf "%.2fx|%s", r, (r <= t ? "yes" : "NO") }')
  [ "${verdict#*|}" = yes ] || missed=1
  printf '| %s | %s %s | %s %s | %s | %sx | %s |\n' "$1" "$2" "$4" "$3" "$4" "${verdict%|*}" "$5" "${verdict#*|}"
}

echo
echo "| measurement | setup | reference | ratio | target | holds |"
echo "|---|---|---|---|---|---|"
row "line-list reader, 15 MB catalogue, vs \`wc -l\`" "$(bench_ms read_line_list_file/catalogue_cold)" \
  "$(median_ms wc-15MB a)" ms 3
row "mapping reader, 100,000 entries, vs \`wc -l\`" "$(bench_ms read_mapping_file/cold)" \
  "$(median_ms wc-mapping a)" ms 10
row "\`setup install --system a b c\` vs \`sh -c\`" "$(median_ms install a)" \
  "$(median_ms install b)" ms 1.3
row "first prompt, 100,000-entry menu, vs \`wc -l\`" "$(median_ms menu a)" \
  "$(median_ms menu b)" ms 3
growth=$((rss_many - rss_few))
holds=$([ "$growth" -le 64 ] && echo yes || echo NO)
[ "$holds" = yes ] || missed=1
echo "| resident size after $many_turns turns vs $few_turns turns | $rss_many KiB | $rss_few KiB | +$growth KiB | +64 KiB | $holds |"
echo
echo "Medians. Peak resident size over the $many_turns turns: $hwm_many KiB."
echo
echo "Where the readers' time goes (Google Benchmark, medians of 5). Cold: every page the reader"
echo "fills is new to the process, as in the tool. Warm: the allocator hands back memory an earlier"
echo "iteration used, so no page faults are left."
echo
echo "| reader | cold | page faults | warm | warm vs \`wc -l\` |"
echo "|---|---|---|---|---|"
warm_row() {  # what, cold benchmark, warm benchmark, reference: hyperfine name and a or b
  local cold warm reference
  cold=$(bench_ms "$2")
  warm=$(bench_ms "$3")
  reference=$(median_ms "$4" "$5")
  echo "| $1 | $cold ms | $(bench_column "$2" faults %.0f) | $warm ms |" \
    "$(awk -v a="$warm" -v b="$reference" 'BEGIN { printf "%.2fx", a / b }') |"
}
warm_row "file and line list, 15 MB" read_line_list_file/catalogue_{cold,warm} wc-15MB a
warm_row "line list alone, 15 MB" read_line_list_text/{cold,warm} wc-15MB a
warm_row "file and line list, 100,000-entry menu" read_line_list_file/family_{cold,warm} menu b
warm_row "file and mapping, 100,000 entries" read_mapping_file/{cold,warm} wc-mapping a
echo
awk -v ms="$(bench_ms fresh_memory_64MiB)" -v faults="$(bench_column fresh_memory_64MiB faults %.0f)" \
  'BEGIN { printf "Touching 64 MiB of new memory: %.0f ms, %d page faults, %.1f us each.\n", ms, faults, ms * 1000 / faults }'
if [ -x /usr/bin/time ]; then
  # Page faults of whole processes, from wait4's rusage (Debian package `time`).
  faults_of() { env PATH="$work/stubs" /usr/bin/time -f %R "$@" 2>&1 >/dev/null </dev/null | tail -n 1; }
  echo "Page faults of one run: first prompt $(faults_of "$work/menu/setup"), \`wc -l\` on the" \
    "same file $(faults_of "$wc_path" -l "$work/family-100k.txt")."
fi
exit "$missed"
