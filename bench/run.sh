#!/usr/bin/env bash
# Benchmark of the analysis: builds a 50,000-student exam (100 schools × 10 classes × 50
# students, 9 subjects) straight into a fresh store, sets the bands, and times every stage of
# `kevomar-cli analyse --all` (and the whole run, with its peak memory).
# Usage: bench/run.sh [BUILD_DIR]   (default: build; the kevomar-cli target must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cli="$build/bin/kevomar-cli"
store="$work/data.dat"

sqlite_lib="$(find "$build" -name 'libsqlite3mc.a' | head -1)"
c++ -O2 -std=c++20 -fPIC bench/make_exam.cpp -o "$work/make_exam" -Isrc \
  $(pkg-config --cflags Qt6Core) "$build/libkv_store.a" "$sqlite_lib" \
  $(pkg-config --libs Qt6Core libsodium) -lpthread -ldl -lm

/usr/bin/time -f "generate: %e s, %M KB" "$work/make_exam" "$store" 100 10 50
"$cli" --store "$store" --key vorbintu bands coefficients 100 90 80 70 60 > /dev/null
"$cli" --store "$store" --key vorbintu bands totals 900 800 700 600 500 400 300 > /dev/null
for basis in 参评人数; do
  /usr/bin/time -f "analyse --all: %e s wall, peak memory %M KB" \
    "$cli" --store "$store" --key vorbintu analyse --basis "$basis" --all | grep -E 'cpu'
done
