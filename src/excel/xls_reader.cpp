// The .xls reader: Excel 97-2003 workbooks through FreeXL.
#include "excel/xls_reader.h"

#include <freexl.h>

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTime>

#include "excel/cell_collector.h"

namespace kv {
namespace {

// Days since 1899-12-30, the zero of Excel's 1900 date serials, so that 1900-01-01 gives 2.
double SerialDate(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Fraction of a day from "h:m:s" text: 12:00:00 gives 0.5, and text not in three parts gives 0.
double SerialTime(const QString& hms) {
  const QStringList p = hms.split(u':');
  if (p.size() != 3) return 0;
  return (p[0].toDouble() * 3600 + p[1].toDouble() * 60 + p[2].toDouble()) / 86400.0;
}

class XlsReader : public WorkbookReader {
 public:
  explicit XlsReader(const QString& path) : WorkbookReader(path) {
    const QByteArray file = QFile::encodeName(path);
    const void* handle = nullptr;
    const int rc = freexl_open(file.constData(), &handle);
    // The handle is owned before rc is checked, so the throw in Fail still closes whatever
    // freexl_open left open.
    handle_.reset(handle);
    if (rc != FREEXL_OK) {
      // Fail never returns, so a password-protected workbook gets only its own message.
      if (rc == FREEXL_BIFF_OBFUSCATED) Fail(QStringLiteral("工作簿设有密码保护。"));
      Fail(QStringLiteral("文件已损坏或不是 Excel 工作簿（错误 %1）。").arg(rc));
    }
    unsigned int count = 0;
    if (freexl_get_info(handle_.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
      Fail(QStringLiteral("无法读取工作表目录。"));
    }
    for (unsigned int i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (freexl_get_worksheet_name(handle_.get(), (unsigned short)i, &name) != FREEXL_OK) {
        Fail(QStringLiteral("无法读取工作表目录。"));
      }
      // A sheet whose name comes back null is listed with an empty name, which keeps the sheet
      // indexes aligned with FreeXL's.
      names_ << QString::fromUtf8(name ? name : "");
    }
  }

  QStringList SheetNames() override { return names_; }

  SheetCells ReadSheet(const QString& name) override {
    // With duplicate names, indexOf gives the first sheet.
    const int index = int(names_.indexOf(name));
    if (index < 0) Fail(QStringLiteral("没有名为“%1”的工作表。").arg(name));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle_.get(), (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_.get(), &rows, &cols) != FREEXL_OK) {
      Fail(QStringLiteral("无法读取工作表“%1”。").arg(name));
    }
    CellCollector cells(*this, name);
    // Every position inside the sheet's dimensions is asked for; empty or unknown cells fall to
    // the default case and never reach the collector.
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle_.get(), r, c, &v) != FREEXL_OK) {
          Fail(QStringLiteral("工作表“%1”的单元格无法读取。").arg(name));
        }
        QVariant value;
        switch (v.type) {
          case FREEXL_CELL_INT:
            // Integers become double, the one number type SheetCells keeps.
            value = double(v.value.int_value);
            break;
          case FREEXL_CELL_DOUBLE:
            value = v.value.double_value;
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT: {
            QString text = QString::fromUtf8(v.value.text_value);
            if (text.size() > kMaxCellChars)
              TooLarge(QStringLiteral("有单元格的文本超过 %1 个字符。").arg(kMaxCellChars));
            value = std::move(text);
            break;
          }
          case FREEXL_CELL_DATE:
            value = QDate::fromString(QString::fromUtf8(v.value.text_value), Qt::ISODate);
            break;
          // FreeXL gives the value as date text and time text split by a space; the date becomes a
          // day count, the time is added as a fraction of a day, and SerialToDate converts the sum
          // back.
          case FREEXL_CELL_DATETIME: {
            const QStringList p = QString::fromUtf8(v.value.text_value).split(u' ');
            value = SerialToDate(SerialDate(QDate::fromString(p.value(0), Qt::ISODate)) +
                                 SerialTime(p.value(1)));
            break;
          }
          case FREEXL_CELL_TIME:
            value = QTime::fromString(QString::fromUtf8(v.value.text_value), Qt::ISODate);
            break;
          default:
            continue;
        }
        cells.Put(int(r), int(c), std::move(value));
      }
    }
    return cells.Take();
  }

 private:
  struct FreexlClose {
    void operator()(const void* h) const { freexl_close(h); }
  };
  std::unique_ptr<const void, FreexlClose> handle_;
  QStringList names_;
};

}  // namespace

std::unique_ptr<WorkbookReader> OpenXlsWorkbook(const QString& path) {
  return std::make_unique<XlsReader>(path);
}

}  // namespace kv
