#pragma once

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "excel/workbook_reader.h"

namespace kv::test {

// One part of an .xlsx package as text; empty when the part is missing.
inline QString PartText(const QString& path, const char* part) {
  int err = 0;
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  if (!zip) return {};
  QByteArray bytes;
  if (zip_file_t* f = zip_fopen(zip, part, 0)) {
    char buffer[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) bytes.append(buffer, qsizetype(n));
    zip_fclose(f);
  }
  zip_close(zip);
  return QString::fromUtf8(bytes);
}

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
