// What both workbook readers share: cell text, the refusals, the choice of reader by content.
#include "excel/workbook_reader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>

#include "excel/excel_error.h"
#include "excel/xls_reader.h"
#include "excel/xlsx_reader.h"
#include "store/column_type.h"

namespace kv {

// Starts from RowCount(), the rows actually held, not usedRowCount, and steps back over trailing
// rows whose cells are all null. With 5 rows of which the last 2 are empty it returns 3; with
// every row empty it returns 0.
int SheetCells::FilledRowCount() const {
  int n = RowCount();
  auto empty = [](const QVariantList& r) {
    return std::all_of(r.begin(), r.end(), [](const QVariant& v) { return v.isNull(); });
  };
  while (n > 0 && empty(rows[size_t(n - 1)])) --n;
  return n;
}

// Booleans, dates, times and date-times get fixed text forms here, times on a 24-hour clock.
// Everything else, numbers and strings included, is left to DisplayText.
QString CellText(const QVariant& cell) {
  if (cell.isNull()) return {};
  if (cell.typeId() == QMetaType::Bool)
    return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (cell.typeId() == QMetaType::QDate) return cell.toDate().toString(Qt::ISODate);
  if (cell.typeId() == QMetaType::QTime) return cell.toTime().toString(QStringLiteral("HH:mm:ss"));
  if (cell.typeId() == QMetaType::QDateTime)
    return cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return DisplayText(cell);
}

void WorkbookReader::Fail(const QString& why) const {
  throw ExcelError(QStringLiteral("无法读取工作簿“%1”：%2").arg(path_, why));
}

void WorkbookReader::TooLarge(const QString& why) const {
  throw ExcelError(TooLargeText(path_, why));
}

QString TooLargeText(const QString& path, const QString& why) {
  return QStringLiteral("工作簿过大或已损坏：%1\n\n%2").arg(path, why);
}

// Only the first bytes decide: the zip signature leads to the .xlsx reader and the
// compound-document signature to the .xls reader, so a renamed file still opens with the right
// one. A file shorter than a signature is refused.
std::unique_ptr<WorkbookReader> WorkbookReader::Open(const QString& path) {
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
    throw ExcelError(QStringLiteral("无法读取工作簿“%1”：文件不存在或无法打开。").arg(path));
  }
  const QByteArray magic = f.read(8);
  f.close();
  if (magic.startsWith("PK\x03\x04")) return OpenXlsxWorkbook(path);
  if (magic.startsWith("\xD0\xCF\x11\xE0")) return OpenXlsWorkbook(path);
  throw ExcelError(
      QStringLiteral("无法读取工作簿“%1”：不是 Excel 工作簿（.xlsx/.xls）。").arg(path));
}

}  // namespace kv
