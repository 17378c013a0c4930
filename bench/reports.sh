#!/usr/bin/env bash
# Benchmark of the PDF reports: builds the exams of bench/make_exam.cpp (25 schools × 9 classes ×
# 56 students = 12,600 students; 100 × 10 × 50 = 50,000), runs the whole analysis once, then
# times `report all` on the smaller exam (every kind: 1 area, 25 school, 225 class, the teacher
# and 225 card files) and one school report of the larger. Each time includes starting the
# program, opening the store and reading the results. Prints wall and processor seconds: the
# processor time above the wall time shows how much both processors were used.
# Usage: bench/reports.sh [BUILD_DIR]   (default: build; the kevomar-cli target must be built)
# Environment: KV_BENCH_WORK (a folder to keep the exams in between runs).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
work="${KV_BENCH_WORK:-$(mktemp -d)}"
[ -n "${KV_BENCH_WORK:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
cli="$build/bin/kevomar-cli"

if [ ! -x "$work/make_exam" ]; then
  sqlite_lib="$(find "$build" -name 'libsqlite3mc.a' | head -1)"
  c++ -O2 -std=c++20 -fPIC bench/make_exam.cpp -o "$work/make_exam" -Isrc \
    $(pkg-config --cflags Qt6Core) "$build/libkv_store.a" "$sqlite_lib" \
    $(pkg-config --libs Qt6Core libsodium) -lpthread -ldl -lm
fi

exam() {  # exam NAME SCHOOLS CLASSES STUDENTS
  local store="$work/$1.dat"
  if [ ! -f "$store" ]; then
    "$work/make_exam" "$store" "$2" "$3" "$4" > /dev/null
    "$cli" --store "$store" --key vorbintu bands coefficients 100 90 80 70 60 > /dev/null
    "$cli" --store "$store" --key vorbintu bands totals 900 800 700 600 500 400 300 > /dev/null
    "$cli" --store "$store" --key vorbintu analyse --basis 参评人数 --all --quiet > /dev/null
  fi
  echo "$store"
}

timed() {  # timed LABEL COMMAND...
  local label=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" > "$work/out" 2>&1 || {
    cat "$work/out" >&2
    exit 1
  }
  read -r secs user sys kb < "$work/time"
  printf '%-44s %7.2f s wall %7.2f s cpu %6d MB peak   %s\n' "$label" "$secs" \
    "$(awk -v u="$user" -v s="$sys" 'BEGIN {print u + s}')" $((kb / 1024)) \
    "$(grep -o '已生成 [0-9]* 份报告' "$work/out" || true)"
}

small=$(exam exam-12600 25 9 56)
rm -rf "$work/reports"
mkdir -p "$work/reports"
timed "report all, 12,600 students" \
  "$cli" --store "$small" --key vorbintu report all "$work/reports" --quiet
echo "  files: $(find "$work/reports" -name '*.pdf' | wc -l), $(du -sh "$work/reports" | cut -f1)"

large=$(exam exam-50000 100 10 50)
school=$("$cli" --store "$large" --key vorbintu query 校总分生均分 | sed -n 2p | cut -f1)
timed "report school ($school), 50,000 students" \
  "$cli" --store "$large" --key vorbintu report school --school "$school" "$work/school.pdf" --force
