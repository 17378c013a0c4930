#!/usr/bin/env bash
# Peak memory of reading hostile workbooks (deep nesting, a huge unused shared text table, a
# full-width sheet of numbers): each is read by `kevomar-cli import` under /usr/bin/time -v.
# Usage: bash bench/xml_memory.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cli="$build/bin/kevomar-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys, zipfile
out = sys.argv[1]
head = ('<?xml version="1.0"?><worksheet '
        'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
tail = '</sheetData></worksheet>'

def book(name, sheet_parts, strings_parts=None):
    with zipfile.ZipFile(f'{out}/{name}.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', '<Types/>')
        z.writestr('_rels/.rels',
                   '<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                   'officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>')
        z.writestr('xl/workbook.xml',
                   '<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/'
                   'relationships"><sheets><sheet name="表" sheetId="1" r:id="rId1"/></sheets>'
                   '</workbook>')
        z.writestr('xl/_rels/workbook.xml.rels',
                   '<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                   'officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                   '</Relationships>')
        for part, pieces in [('xl/worksheets/sheet1.xml', sheet_parts),
                             ('xl/sharedStrings.xml', strings_parts)]:
            if pieces is None:
                continue
            with z.open(part, 'w', force_zip64=True) as f:
                for p in pieces():
                    f.write(p.encode())

# 70 KB and 235 KB of nested elements in one cell.
for kb in (70, 235):
    n = kb * 1024 // 7
    book(f'nested{kb}k', lambda n=n: [head, '<row r="1"><c r="A1" t="inlineStr"><is>',
                                       '<r>' * n, '</r>' * n, '</is></c></row>', tail])
# 14 million unused shared texts, one cell using one of them.
def strings():
    yield '<sst>'
    chunk = '<si/>' * 100000
    for _ in range(140):
        yield chunk
    yield '</sst>'
book('strings14m', lambda: [head, '<row r="1"><c r="A1" t="s"><v>13999999</v></c></row>', tail],
     strings)
# 1,000 rows of 16,384 numbers.
def numbers():
    yield head
    row = '<c><v>1</v></c>' * 16384
    for r in range(1, 1001):
        yield f'<row r="{r}">' + row + '</row>'
    yield tail
book('numbers1000x16384', numbers)
PY

"$cli" --store "$work/data.dat" init >/dev/null
for f in "$work"/*.xlsx; do
  size=$(unzip -l "$f" | awk '/sheet1.xml|sharedStrings.xml/ {s += $1} END {print s}')
  peak=$( { /usr/bin/time -v "$cli" --store "$work/data.dat" import Kmszb "$f" --sheet 表 --quiet \
              >/dev/null 2>"$work/err"; } 2>&1; grep "Maximum resident" "$work/err" | awk '{print $6}')
  printf '%-24s file %8d KB  parts %9d KB  peak %8d KB  %s\n' "$(basename "$f")" \
    $(( $(stat -c %s "$f") / 1024 )) $(( size / 1024 )) "$peak" \
    "$(grep -v "^\s" "$work/err" | grep -v "Command being\|Maximum" | head -1 | cut -c1-60)"
done
