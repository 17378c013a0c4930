#pragma once

#include <QDir>
#include <QString>

#include "excel/workbook_reader.h"

namespace kv::test {

// A committed workbook of tests/fixtures.
inline QString FixturePath(const QString& name) {
  return QDir(qEnvironmentVariable("KV_TEST_SOURCE_DIR"))
      .filePath(QStringLiteral("tests/fixtures/") + name);
}

// Every cell of a sheet as text, row by row.
inline QList<QStringList> SheetTexts(const QString& path, const QString& sheet) {
  const SheetCells cells = WorkbookReader::Open(path)->ReadSheet(sheet);
  QList<QStringList> rows;
  for (const auto& r : cells.rows) {
    QStringList row;
    for (const auto& c : r) row << CellText(c);
    rows << row;
  }
  return rows;
}

inline QStringList SheetNames(const QString& path) {
  return WorkbookReader::Open(path)->SheetNames();
}

}  // namespace kv::test
