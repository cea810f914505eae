#!/usr/bin/env bash
# Measures the targets of docs/performance.md in one run on this machine and
# prints their table. Needs hyperfine (Debian package `hyperfine`) and a static
# Release build holding `setup` and `setup_bench` (Google Benchmark,
# libbenchmark-dev):
#
#   cmake -B build-release -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-release -j2 --target setup setup_bench
#   bench/run-hyperfine.sh build-release
#
# It installs nothing and changes nothing outside a temporary folder. Every
# outside tool `setup` runs here is a copy of /bin/true on a PATH of its own.
# Exit status 1 when a target is missed.
#
# SETUP_BENCH_TURNS (10000) shortens the memory run; SETUP_BENCH_APPLY_LINES
# (200000) sizes the programs.txt of the apply row, and
# SETUP_BENCH_APPLY_SECONDS (120) bounds its first run: a run cut off there is
# a missed target, and 0 leaves the row out.
set -euo pipefail
export LC_ALL=C

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build-release}" && pwd)
many_turns=${SETUP_BENCH_TURNS:-10000}
few_turns=100
apply_lines=${SETUP_BENCH_APPLY_LINES:-200000}
apply_limit=${SETUP_BENCH_APPLY_SECONDS:-120}

for tool in hyperfine awk timeout; do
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
# (an em dash, an e acute) unless plain=1: then each line is one package name.
cat >"$work/generate.awk" <<'AWK'
BEGIN {
    n = split("lib python3 gnome kde font texlive rust golang node perl qt6 xfce4 mesa " \
              "vulkan gstreamer1.0-plugins firmware linux-headers docs", words, " ")
    for (i = 0; i < count; ++i) {
        s = words[i % n + 1] "-" words[int(i / n) % n + 1] "-" i
        if (i % 97 == 0 && !plain) s = s " \342\200\224 caf\303\251"
        print s
    }
}
AWK

mkdir -p "$work/stubs"
for tool in sudo pacman; do cp /bin/true "$work/stubs/$tool"; done

# The person's own catalogues never come into it: the configuration folders
# are empty ones, and the built-in catalogues serve. A root holds a copy of the
# binary, and in etc/setup/prompts the catalogues it is given instead, which it
# reads through XDG_CONFIG_DIRS=ROOT/etc.
export XDG_CONFIG_HOME="$work/no-config" XDG_CONFIG_DIRS="$work/no-config"
make_root() {  # folder, then pairs: catalogue name, file
  local root=$1
  shift
  mkdir -p "$root/etc/setup/prompts"
  cp "$build/setup" "$root/setup"
  while [ $# -gt 0 ]; do cp "$2" "$root/etc/setup/prompts/$1"; shift 2; done
}
make_root "$work/shipped"
# A main menu holds menu labels only: a long list is the one "Select and
# Install Programs" opens, programs.txt, reached by its number.
programs_entry=$(grep -nx 'Select and Install Programs' "$source_dir/data/prompts/arch.txt" | cut -d: -f1)
printf '%s\n' "$programs_entry" >"$work/programs-answer.txt"
for count in 70000 700000; do
  awk -v count=$count -f "$work/generate.awk" >"$work/list-$count.txt"
  make_root "$work/list-$count" programs.txt "$work/list-$count.txt"
done
printf 'Update System\n' >"$work/update.txt"
make_root "$work/turns" arch.txt "$work/update.txt"
mkdir "$work/apply"
awk -v count="$apply_lines" -v plain=1 -f "$work/generate.awk" >"$work/apply/programs.txt"

# Each first-prompt run must be what it is meant to be: the whole listing,
# then the end of input at the question.
check_menu() {  # root, answers, question, entries
  local status listed
  set +e
  (cd "$work" && env PATH="$work/stubs" XDG_CONFIG_DIRS="$1/etc" "$1/setup" <"$2" \
    >"$work/menu.out" 2>"$work/menu.err")
  status=$?
  set -e
  listed=$(awk -v question="? $3" '$0 == question { n = 0; inside = 1; next }
    inside && /^  [0-9]*\) / { ++n } END { print n + 0 }' "$work/menu.out")
  if [ "$status" -ne 1 ] || [ "$listed" -ne $(($4 + 1)) ] || ! grep -q 'end of input' "$work/menu.err"; then
    echo "$1/setup did not list $4 entries and one more at \"$3\", and stop at the question" >&2
    exit 2
  fi
}
check_menu "$work/shipped" /dev/null "Main Menu" "$(grep -c '' "$source_dir/data/prompts/arch.txt")"
check_menu "$work/list-70000" "$work/programs-answer.txt" "Select programs to install" 70000
check_menu "$work/list-700000" "$work/programs-answer.txt" "Select programs to install" 700000

# --- timings ----------------------------------------------------------------
"$build/setup_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/keys.csv" --benchmark_out_format=csv >&2

# hyperfine runs without a shell (-N), standard input and output /dev/null for
# every command alike; PATH is the stub folder alone, so every program is named
# by its full path. Each run's time is kept, and the tables show medians: on a
# shared machine a few runs always come out slow.
hyperfine_path=$(command -v hyperfine)
cat_path=$(command -v cat)
hyperfine_json() {  # json file, options and commands...
  local json=$1
  shift
  (cd "$work" && env PATH="$work/stubs" "$hyperfine_path" -N --style basic --warmup 3 \
    --export-json "$json" "$@" >&2)
}
times_of() {  # json file, command number from 1: its run times in seconds, a line each
  awk -v want="$2" '
    /"times": \[/ { inside = (++seen == want); next }
    inside && /\]/ { inside = 0 }
    inside { gsub(/[ ,]/, ""); print }' "$1"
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
compare install 50 no "$work/shipped/setup install --system a b c" \
  "/bin/sh -c 'sudo pacman -S --noconfirm a b c'"
compare shipped 50 yes "$work/shipped/setup" "$cat_path $source_dir/data/prompts/arch.txt"
# hyperfine gives every command /dev/null for input: a shell hands each run
# the answer that opens the list, the same for both.
opens_list() {
  printf "/bin/sh -c 'XDG_CONFIG_DIRS=%s exec %s <%s'" "$1/etc" "$1/setup" "$work/programs-answer.txt"
}
compare scaling 5 yes "$(opens_list "$work/list-700000")" "$(opens_list "$work/list-70000")"

# --- apply of a long list -----------------------------------------------------
# `setup -n apply` reads and checks the whole list and shows the one install
# of all of it. Its first run is bounded, and doubles as the check; where it
# is quick, hyperfine times ten more.
apply_row=
if [ "$apply_limit" != 0 ]; then
  apply_command=("$work/shipped/setup" -n apply "$work/apply")
  began=$(date +%s%N)
  set +e
  (cd "$work" && env PATH="$work/stubs" "$(command -v timeout)" "$apply_limit" "${apply_command[@]}" \
    </dev/null >"$work/apply.out" 2>"$work/apply.err")
  status=$?
  set -e
  took_ms=$((($(date +%s%N) - began) / 1000000))
  what="\`setup -n apply\` of a $(awk -v n="$apply_lines" 'BEGIN {
    s = n ""; while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s); print s }')-line programs.txt vs 1 s"
  if [ "$status" -eq 124 ]; then
    apply_row="| $what | over $apply_limit s (cut off) | 1000 ms | - | 1x | NO |"
  elif [ "$status" -ne 0 ] || ! grep -q ": $apply_lines to install, 0 already there\.$" "$work/apply.out"; then
    echo "${apply_command[*]} did not plan $apply_lines installs (status $status)" >&2
    exit 2
  elif [ "$took_ms" -lt 2000 ]; then
    hyperfine_json "$work/apply.json" --runs 10 "${apply_command[*]}"
    times_of "$work/apply.json" 1 >"$work/apply.a"
  else
    awk -v ms="$took_ms" 'BEGIN { print ms / 1000 }' >"$work/apply.a"
  fi
fi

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
(cd "$work" && exec env PATH="$work/stubs" XDG_CONFIG_DIRS="$work/turns/etc" "$work/turns/setup" <"$work/answers" \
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
exec 3>&-
wait "$pid" || true
pid=

# --- the table ----------------------------------------------------------------
median_ms() {  # name, a or b
  sort -g "$work/$1.$2" | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f", m * 1000 }'
}
# The median of every key benchmark, slowest first: "milliseconds name". A key
# is timed by the processor time it takes (its own work and page faults), which
# other programs on a shared machine do not stretch as they stretch the clock.
awk -F, '
  $1 == "name" { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); at[$i] = i }; next }
  $1 ~ /_median"$/ { name = $1; gsub(/"|_median/, "", name); print $(at["cpu_time"]), name }' \
  "$work/keys.csv" | sort -rg >"$work/keys.txt"
slowest_key=$(awk '$2 ~ /^run_key/ { printf "%.2f", $1; exit }' "$work/keys.txt")
slowest_name=$(awk '$2 ~ /^run_key/ { print $2; exit }' "$work/keys.txt")
paste=$(awk '$2 ~ /^paste_into_filter/ { printf "%.2f", $1 }' "$work/keys.txt")

missed=0
row() {  # what, ours, reference, unit, target ratio; ratio = ours / reference
  local verdict
  verdict=$(awk -v a="$2" -v b="$3" -v t="$5" 'BEGIN { r = a / b; printf "%.2fx|%s", r, (r <= t ? "yes" : "NO") }')
  [ "${verdict#*|}" = yes ] || missed=1
  printf '| %s | %s %s | %s %s | %s | %sx | %s |\n' "$1" "$2" "$4" "$3" "$4" "${verdict%|*}" "$5" "${verdict#*|}"
}
echo
echo "| target | setup | reference | ratio | at most | holds |"
echo "|---|---|---|---|---|---|"
row "\`setup install --system a b c\` vs \`sh -c\` running the same stub" \
  "$(median_ms install a)" "$(median_ms install b)" ms 1.3
row "shipped catalogues to the first prompt vs \`cat\` of the same file" \
  "$(median_ms shipped a)" "$(median_ms shipped b)" ms 2
row "first prompt of programs.txt, 700,000 entries vs 70,000" "$(median_ms scaling a)" "$(median_ms scaling b)" ms 11
row "slowest key at 700,000 entries ($slowest_name) vs 16 ms" "$slowest_key" 16 ms 1
row "a 50 KB paste into the filter vs 1 s" "$paste" 1000 ms 1
if [ -n "$apply_row" ]; then
  missed=1
  echo "$apply_row"
elif [ -s "$work/apply.a" ]; then
  row "$what" "$(median_ms apply a)" 1000 ms 1
fi
growth=$((rss_many - rss_few))
holds=$([ "$growth" -le 64 ] && echo yes || echo NO)
[ "$holds" = yes ] || missed=1
echo "| resident size after $many_turns turns vs $few_turns | $rss_many KiB | $rss_few KiB | +$growth KiB | +64 KiB | $holds |"
echo
echo "Every key at 700,000 entries and the paste, the frame drawn after it included (Google Benchmark, processor time, medians of 5):"
echo
awk '{ printf "- %s: %.2f ms\n", $2, $1 }' "$work/keys.txt" | sed 's|run_key/||'
exit "$missed"
