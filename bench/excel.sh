#!/usr/bin/env bash
# Benchmark of the Excel exchange: generates a 50,000-student workbook (100 schools × 10 classes ×
# 50 students, 9 subjects; bench/make_workbook.py), imports its subjects, classes and scores
# through `kevomar-cli import`, runs the analysis so that every result table is filled, and times
# the score import and the one-key export (`export-all`, seven workbooks), with peak memory.
# Usage: bench/excel.sh [BUILD_DIR]   (default: build; the kevomar-cli target must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cli="$build/bin/kevomar-cli"
run() { "$cli" --store "$work/data.dat" --key vorbintu "$@"; }

/usr/bin/time -f "generate workbook: %e s" python3 bench/make_workbook.py "$work/exam.xlsx" 100 10 50
ls -l "$work/exam.xlsx" | awk '{print "workbook size: " $5 " bytes"}'
run init > /dev/null
names=(语文 数学 英语 物理 化学 生物 政治 历史 地理)
fulls=(150 150 150 100 100 100 100 100 100)
for i in "${!names[@]}"; do run subjects add "${names[$i]}" "${fulls[$i]}" > /dev/null; done
run subjects commit > /dev/null
run import Bjxxb "$work/exam.xlsx" --sheet 班级信息表 | grep 本次共导入
/usr/bin/time -f "import 分数录入表 (50,000 rows): %e s wall, %U s processor, peak memory %M KB" \
  "$cli" --store "$work/data.dat" --key vorbintu import Fszb "$work/exam.xlsx" --sheet 分数录入表 | grep 本次共导入
run bands coefficients 100 90 80 70 60 > /dev/null
run bands totals 900 800 700 600 500 400 300 > /dev/null
run analyse --basis 参评人数 --all > /dev/null
/usr/bin/time -f "export-all (seven workbooks): %e s wall, %U s processor, peak memory %M KB" \
  "$cli" --store "$work/data.dat" --key vorbintu export-all "$work/out" | sed "s|$work/||"
du -sh "$work/out" | awk '{print "exported: " $1}'
