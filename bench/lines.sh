#!/usr/bin/env bash
# Time of the score-lines stage (`analyse --items lines`) with three lines and five rank
# cut-offs, on exams of 12,500, 50,000 and 200,000 students (9 subjects, 50 per class), best of
# KV_BENCH_RUNS runs; lines by share, by count and by score.
# Usage: bench/lines.sh [BUILD_DIR]   (default: build; the kevomar-cli target must be built)
# Environment: KV_BENCH_SIZES ("12500 50000 200000"), KV_BENCH_WORK (kept exams),
# KV_BENCH_RUNS (5).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
work="${KV_BENCH_WORK:-/tmp/kevomar-bench}"
sizes="${KV_BENCH_SIZES:-12500 50000 200000}"
runs="${KV_BENCH_RUNS:-5}"
mkdir -p "$work"
cli="$build/bin/kevomar-cli"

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

run() { "$cli" --store "$store" --key vorbintu "$@"; }

printf '%-9s %-32s %10s %10s\n' students lines "stage ms" "cpu ms"
for n in $sizes; do
  store="$work/lines-$n.dat"
  if [ ! -f "$store" ]; then
    "$work/make_exam" "$store" $(shape "$n") > /dev/null
    run analyse --quiet --items total-ranks > /dev/null
  fi
  run lines ranks 50 100 200 500 1000 > /dev/null
  for rule in "--share 10,30,60" "--count 500,2000,5000" "--score 700,600,500"; do
    # shellcheck disable=SC2086
    run lines set $rule > /dev/null
    best="" cpu=""
    for _ in $(seq "$runs"); do
      line=$(run analyse --items lines 2>&1 >/dev/null | grep -E '^\[12\] lines')
      ms=$(sed -E 's/.* ([0-9]+) ms \(cpu ([0-9]+) ms\).*/\1/' <<<"$line")
      c=$(sed -E 's/.* ([0-9]+) ms \(cpu ([0-9]+) ms\).*/\2/' <<<"$line")
      if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms cpu=$c; fi
    done
    printf '%-9s %-32s %10s %10s\n' "$n" "$rule" "$best" "$cpu"
  done
done
