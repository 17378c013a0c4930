#!/usr/bin/env python3
"""Writes an exam workbook the way a spreadsheet program stores one (shared strings, numbers as
numbers), with three sheets in the import format: 科目设置表, 班级信息表 and 分数录入表 for
SCHOOLS x CLASSES x STUDENTS students and nine subjects. Standard library only.
Usage: make_workbook.py OUT.xlsx [SCHOOLS CLASSES STUDENTS]"""
import random
import sys
import zipfile
from xml.sax.saxutils import escape

out = sys.argv[1]
schools, classes, students = (int(a) for a in (sys.argv[2:5] + ["100", "10", "50"][len(sys.argv[2:5]):]))
names = ["语文", "数学", "英语", "物理", "化学", "生物", "政治", "历史", "地理"]
full = [150, 150, 150, 100, 100, 100, 100, 100, 100]

strings, index = [], {}


def s(text):
    if text not in index:
        index[text] = len(strings)
        strings.append(text)
    return index[text]


def col(c):
    name = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        name = chr(65 + r) + name
    return name


def sheet_xml(rows):
    parts = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
    for r, row in enumerate(rows, 1):
        cells = []
        for c, v in enumerate(row):
            ref = f"{col(c)}{r}"
            if isinstance(v, str):
                cells.append(f'<c r="{ref}" t="s"><v>{s(v)}</v></c>')
            else:
                cells.append(f'<c r="{ref}"><v>{v}</v></c>')
        parts.append(f'<row r="{r}">' + "".join(cells) + "</row>")
    parts.append("</sheetData></worksheet>")
    return "".join(parts)


rng = random.Random(20261213)
subjects = [["科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"]]
subjects += [[i + 1, n, f, f * 8 // 10, f * 6 // 10] for i, (n, f) in enumerate(zip(names, full))]
class_rows = [["序号", "学校", "班级", "学生基数", "参评人数", "参考人数"] + [n + "教师" for n in names] + ["班主任"]]
score_rows = [["学校", "班级", "考号", "姓名"] + names]
number = 0
for si in range(1, schools + 1):
    school = f"学校{si:03d}"
    for ci in range(1, classes + 1):
        klass = f"{ci:02d}班"
        seq = str((si - 1) * classes + ci)
        class_rows.append([seq, school, klass, students + 2, students + 1, 0]
                          + [f"T{si}_{(ci + k) % 4}" for k in range(len(names))] + [f"H{(si - 1) * classes + ci}"])
        for _ in range(students):
            number += 1
            a = rng.gauss(0.68, 0.15)
            row = [school, klass, f"{number:010d}", f"S{number}"]
            for f in full:
                v = min(1.0, max(0.0, a + rng.gauss(0, 0.1))) * f
                row.append(round(v * 2) / 2)
            score_rows.append(row)

sheets = [("科目设置表", sheet_xml(subjects)), ("班级信息表", sheet_xml(class_rows)), ("分数录入表", sheet_xml(score_rows))]
sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
       f'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" uniqueCount="{len(strings)}">'
       + "".join(f"<si><t>{escape(t)}</t></si>" for t in strings) + "</sst>")
ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml",
               '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/>'
               '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
               + "".join(f'<Override PartName="/xl/worksheets/sheet{i}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                         for i in range(1, 4))
               + '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    z.writestr("_rels/.rels",
               '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               f'<Relationship Id="rId1" Type="{ns}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml",
               f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="{ns}"><sheets>'
               + "".join(f'<sheet name="{n}" sheetId="{i}" r:id="rId{i}"/>' for i, (n, _) in enumerate(sheets, 1))
               + "</sheets></workbook>")
    z.writestr("xl/_rels/workbook.xml.rels",
               '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               + "".join(f'<Relationship Id="rId{i}" Type="{ns}/worksheet" Target="worksheets/sheet{i}.xml"/>' for i in range(1, 4))
               + f'<Relationship Id="rId9" Type="{ns}/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    z.writestr("xl/sharedStrings.xml", sst)
    for i, (_, xml) in enumerate(sheets, 1):
        z.writestr(f"xl/worksheets/sheet{i}.xml", xml)
print(f"students: {number}, classes: {schools * classes}")
