#!/usr/bin/env bash
# Probes key changes on a nearly full disk and under kill -9 at random moments: after each try,
# the store must open with the key kevomar.ini names (or the previous key it keeps) and hold the
# same rows. Needs root (mounts a small tmpfs). Usage: bash bench/rekey_probe.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
cli="$(realpath "${1:-build}")/bin/kevomar-cli"
work="$(mktemp -d)"
disk="$work/disk"
mkdir -p "$disk"
cleanup() { umount "$disk" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

python3 bench/make_workbook.py "$work/exam.xlsx" 20 10 50 >/dev/null
"$cli" --store "$work/data.dat" init >/dev/null
"$cli" --store "$work/data.dat" import Kmszb "$work/exam.xlsx" --sheet 科目设置表 --replace --quiet >/dev/null
"$cli" --store "$work/data.dat" subjects commit >/dev/null
"$cli" --store "$work/data.dat" import Bjxxb "$work/exam.xlsx" --sheet 班级信息表 --replace --quiet >/dev/null
"$cli" --store "$work/data.dat" import Fszb "$work/exam.xlsx" --sheet 分数录入表 --replace --quiet >/dev/null
size=$(stat -c %s "$work/data.dat")
rows() { "$cli" --store "$disk/data.dat" show Fszb | md5sum; }
opens() { "$cli" --store "$disk/data.dat" tables >/dev/null 2>&1; }

# A disk with less free space than the store: a key change fails and changes nothing.
mount -t tmpfs -o size=$((size * 2 + 262144)) tmpfs "$disk"
cp "$work/data.dat" "$disk/data.dat"
want=$(rows)
free=$(( $(stat -f -c '%a*%S' "$disk" ) ))
fill=$(( free - size / 2 ))
[ "$fill" -gt 0 ] && head -c "$fill" /dev/zero > "$disk/filler" || true
lost=0
for i in $(seq 1 20); do
  printf 'new-key-%02d\nnew-key-%02d\n' "$i" "$i" | "$cli" --store "$disk/data.dat" rekey >/dev/null 2>&1 || true
  if ! opens || [ "$(rows)" != "$want" ]; then lost=$((lost + 1)); fi
done
echo "nearly full disk: store ${size} bytes, free $(( $(stat -f -c '%a*%S' "$disk") )) bytes: 20 key changes, ${lost} stores that no key opens"
umount "$disk"

# kill -9 at a random moment of a key change, 20 times.
mount -t tmpfs -o size=$((size * 8)) tmpfs "$disk"
cp "$work/data.dat" "$disk/data.dat"
want=$(rows)
lost=0
killed=0
for i in $(seq 1 20); do
  delay=$(python3 -c "import random; print(random.uniform(0.0, 1.5))")
  printf 'kill-key-%02d\nkill-key-%02d\n' "$i" "$i" | "$cli" --store "$disk/data.dat" rekey >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  if kill -9 "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2>/dev/null || true
  if ! opens || [ "$(rows)" != "$want" ]; then lost=$((lost + 1)); fi
done
echo "kill -9 during key changes: 20 tries, ${killed} killed before the end, ${lost} stores that no key opens"
