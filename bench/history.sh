#!/usr/bin/env bash
# Benchmark of the exam archive and the comparison: for each size, builds an exam with
# bench/make_exam, then times (best of three, wall seconds of the whole command) `exam save`,
# `exam load` and `analyse --items progress`, and prints the comparison stage's own time as the
# command reports it, and its parts (bench/compare_exams.cpp). The reference is the same exam
# saved under a second name, so every student is matched.
# Usage: bench/history.sh [BUILD_DIR]   (default: build; the kevomar-cli target must be built)
# Environment: KV_BENCH_SIZES ("50000"; 100 schools × 10 classes × N/1000 students),
# KV_BENCH_WORK (scratch folder), KV_BENCH_RUNS (3).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
work="${KV_BENCH_WORK:-/tmp/kevomar-bench-history}"
sizes="${KV_BENCH_SIZES:-50000}"
runs="${KV_BENCH_RUNS:-3}"
cli="$build/bin/kevomar-cli"
mkdir -p "$work"

if [ ! -x "$work/make_exam" ] || [ bench/make_exam.cpp -nt "$work/make_exam" ]; then
  sqlite_lib="$(find "$build" -name 'libsqlite3mc.a' | head -1)"
  c++ -O2 -std=c++20 -fPIC bench/make_exam.cpp -o "$work/make_exam" -Isrc \
    $(pkg-config --cflags Qt6Core) "$build/libkv_store.a" "$sqlite_lib" \
    $(pkg-config --libs Qt6Core libsodium) -lpthread -ldl -lm
fi

if [ ! -x "$work/compare_exams" ] || [ bench/compare_exams.cpp -nt "$work/compare_exams" ]; then
  sqlite_lib="$(find "$build" -name 'libsqlite3mc.a' | head -1)"
  libs=""
  for l in history analysis masterdata excel services store; do libs="$libs $build/libkv_$l.a"; done
  c++ -O2 -std=c++20 -fPIC bench/compare_exams.cpp -o "$work/compare_exams" -Isrc \
    $(pkg-config --cflags Qt6Core) $libs "$sqlite_lib" \
    $(pkg-config --libs Qt6Core libsodium libzip freexl xlsxwriter expat) -lpthread -ldl -lm
fi

# best_of COMMAND...: the smallest wall time of $runs runs, in seconds.
best_of() {
  local best=""
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e" -o "$work/time" "$@" > "$work/out" 2> "$work/err"
    t=$(cat "$work/time")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$t; fi
  done
  echo "$best"
}

for n in $sizes; do
  store="$work/exam-$n.dat"
  "$work/make_exam" "$store" 100 10 $((n / 1000)) > /dev/null
  k="$cli --store $store --key vorbintu"
  $k exam save 前次 --date 2026-01-01 > /dev/null
  save=$(best_of $k exam save 本次 --date 2026-02-01 --force)
  load=$(best_of $k exam load 本次 --yes)
  $k exam current 本次考试 > /dev/null
  compare=$(best_of $k analyse --items progress --reference 前次)
  stage=$($k analyse --items progress --reference 前次 2>&1 >/dev/null | grep -o 'progress .* ms (cpu [0-9]* ms)' \
    | grep -o '[0-9]* ms (cpu [0-9]* ms)')
  rows=$($k show Jtbxsb | wc -l)
  parts=$("$work/compare_exams" "$store" 前次 "$runs")
  printf '%s students: save %ss, load %ss, analyse --items progress %ss (stage: %s; %s Jtbxsb rows)\n' \
    "$n" "$save" "$load" "$compare" "$stage" "$((rows - 1))"
  printf '  comparison stage in parts, best of %s: %s\n' "$runs" "$parts"
done
