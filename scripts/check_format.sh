#!/usr/bin/env bash
# Fails when a C++ file differs from the committed .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.h' '*.cpp' 2>/dev/null || find src tests bench -name '*.h' -o -name '*.cpp')
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "格式检查未通过：请运行 clang-format -i 后再提交 / format check failed" >&2
  exit 1
fi
echo "format check passed"
