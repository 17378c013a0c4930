#!/usr/bin/env bash
# Benchmark of the analysis and the one-key export against the previous release, in one run.
# Builds (or reuses) exams of 12,500, 50,000 and 200,000 students (9 subjects, 50 per class),
# builds the previous release (commit 5f1a0a7) into a scratch folder once, and prints for each
# size: every stage of `analyse --all`, the whole run with its peak memory, and the one-key export
# (`export-all`), each the best of three, old and new side by side with their ratio.
# Usage: bench/run.sh [BUILD_DIR]   (default: build; the kevomar-cli target must be built)
# Environment: KV_BENCH_SIZES ("12500 50000 200000"), KV_BENCH_WORK (kept exams),
# KV_PREV_DIR (scratch folder of the previous release), KV_BENCH_RUNS (3).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
prev_commit=5f1a0a7
prev="${KV_PREV_DIR:-/tmp/kevomar-prev-$prev_commit}"
work="${KV_BENCH_WORK:-/tmp/kevomar-bench}"
sizes="${KV_BENCH_SIZES:-12500 50000 200000}"
runs="${KV_BENCH_RUNS:-3}"
mkdir -p "$work"
new_cli="$build/bin/kevomar-cli"
old_cli="$prev/build/bin/kevomar-cli"

if [ ! -x "$old_cli" ]; then
  echo "building the previous release ($prev_commit) in $prev ..." >&2
  rm -rf "$prev"
  mkdir -p "$prev/src"
  git archive "$prev_commit" | tar -x -C "$prev/src"
  cmake -S "$prev/src" -B "$prev/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    > /dev/null
  cmake --build "$prev/build" -j"$(nproc)" --target kevomar-cli > /dev/null
fi

if [ ! -x "$work/make_exam" ] || [ bench/make_exam.cpp -nt "$work/make_exam" ]; then
  sqlite_lib="$(find "$build" -name 'libsqlite3mc.a' | head -1)"
  c++ -O2 -std=c++20 -fPIC bench/make_exam.cpp -o "$work/make_exam" -Isrc \
    $(pkg-config --cflags Qt6Core) "$build/libkv_store.a" "$sqlite_lib" \
    $(pkg-config --libs Qt6Core libsodium) -lpthread -ldl -lm
fi

shape() {
  case "$1" in
    12500) echo "50 5 50" ;;
    50000) echo "100 10 50" ;;
    200000) echo "200 20 50" ;;
    *) echo "unknown size $1" >&2; exit 2 ;;
  esac
}

# Stage lines of either release: "[n] name ... 123 ms (cpu ...)" → "name 123".
stages() { grep -hE '^\[[0-9]+\] [a-z-]+ .* [0-9]+ ms \(cpu' "$1" |
  sed -E 's/^\[[0-9]+\] ([a-z-]+) .* ([0-9]+) ms \(cpu.*/\1 \2/'; }

# best NAME VALUE: keeps the smallest value per name in $best_file.
best() {
  local name=$1 value=$2
  local old
  old=$(awk -v n="$name" '$1 == n {print $2}' "$best_file")
  if [ -z "$old" ] || awk -v a="$value" -v b="$old" 'BEGIN {exit !(a < b)}'; then
    grep -v "^$name " "$best_file" > "$best_file.tmp" || true
    echo "$name $value" >> "$best_file.tmp"
    mv "$best_file.tmp" "$best_file"
  fi
}

measure() {  # measure VERSION CLI STORE
  local version=$1 cli=$2 store=$3
  best_file="$work/best-$version"
  : > "$best_file"
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M %U %S" -o "$work/time" \
      "$cli" --store "$store" --key vorbintu analyse --basis 参评人数 --all > "$work/out" 2>&1
    read -r secs kb user sys < "$work/time"
    best analyse "$secs"
    best analyse-cpu "$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')"
    best analyse-peak-mb $((kb / 1024))
    while read -r name ms; do best "$name" "$(awk -v m="$ms" 'BEGIN {printf "%.3f", m / 1000}')"; done \
      < <(stages "$work/out")
    rm -rf "$work/export"
    /usr/bin/time -f "%e %M %U %S" -o "$work/time" \
      "$cli" --store "$store" --key vorbintu export-all "$work/export" > /dev/null 2>&1
    read -r secs kb user sys < "$work/time"
    best export-all "$secs"
    best export-cpu "$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')"
    best export-peak-mb $((kb / 1024))
  done
}

printf '%-8s %-16s %10s %10s %8s\n' students step before now ratio
for n in $sizes; do
  exam="$work/exam-$n.dat"
  if [ ! -f "$exam" ]; then
    "$work/make_exam" "$exam" $(shape "$n") > /dev/null
    "$new_cli" --store "$exam" --key vorbintu bands coefficients 100 90 80 70 60 > /dev/null
    "$new_cli" --store "$exam" --key vorbintu bands totals 900 800 700 600 500 400 300 > /dev/null
  fi
  for version in old new; do
    cp "$exam" "$work/run-$version.dat"
    cli=$old_cli
    [ "$version" = new ] && cli=$new_cli
    measure "$version" "$cli" "$work/run-$version.dat"
  done
  for step in area schools classes teachers school-means class-means subject-bands \
    total-bands total-ranks subject-ranks analyse analyse-cpu analyse-peak-mb export-all export-cpu \
    export-peak-mb; do
    before=$(awk -v s="$step" '$1 == s {print $2}' "$work/best-old")
    now=$(awk -v s="$step" '$1 == s {print $2}' "$work/best-new")
    ratio=$(awk -v a="${before:-0}" -v b="${now:-0}" 'BEGIN {if (b > 0) printf "%.1f×", a / b; else print "-"}')
    printf '%-8s %-16s %10s %10s %8s\n' "$n" "$step" "${before:--}" "${now:--}" "$ratio"
  done
  rm -f "$work/run-old.dat" "$work/run-new.dat"
done
echo "(seconds of wall time, best of $runs; *-cpu: processor seconds, user + system, which a busy"
echo " machine disturbs less; peak memory in MB; ratio = before / now)"
