#!/usr/bin/env bash
# Benchmark of the data query: builds the 50,000-student exam of bench/make_exam.cpp, runs the
# whole analysis once, then times `kevomar-cli query` for every item (the unfiltered, largest
# form of each, and a school/class filter of the student ranking). Each time includes starting
# the program and opening the store, so it bounds what the query window needs to show a result.
# Usage: bench/query.sh [BUILD_DIR]   (default: build; the kevomar-cli target must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cli="$build/bin/kevomar-cli"
store="$work/data.dat"
run() { "$cli" --store "$store" --key vorbintu "$@"; }

sqlite_lib="$(find "$build" -name 'libsqlite3mc.a' | head -1)"
c++ -O2 -std=c++20 -fPIC bench/make_exam.cpp -o "$work/make_exam" -Isrc \
  $(pkg-config --cflags Qt6Core) "$build/libkv_store.a" "$sqlite_lib" \
  $(pkg-config --libs Qt6Core libsodium) -lpthread -ldl -lm

"$work/make_exam" "$store" 100 10 50
run bands coefficients 100 90 80 70 60 > /dev/null
run bands totals 900 800 700 600 500 400 300 > /dev/null
run analyse --basis 参评人数 --all > /dev/null

time_query() {
  local label="$1"
  shift
  local start end rows
  start=$(date +%s%N)
  rows=$(run query "$@" | wc -l)
  end=$(date +%s%N)
  printf '%-40s %7d rows %6d ms\n' "$label" "$((rows - 1))" "$(((end - start) / 1000000))"
}

for item in 片内两率一分 学校两率一分 班级两率一分 教师两率一分; do
  time_query "$item 全部" "$item" --subject 全部
done
time_query "学生单科排名 语文" 学生单科排名 --subject 语文
time_query "单科分段人数 语文" 单科分段人数 --subject 语文
for item in 个人总分名次 校总分生均分 班总分生均分 校总分分数段人数 班总分分数段人数; do
  time_query "$item 全部" "$item"
done
time_query "个人总分名次 学校050 05班" 个人总分名次 --school 学校050 --class 05班
