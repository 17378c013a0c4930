/*
 * Writes .xlsx workbooks through libxlsxwriter in constant-memory mode into the temporary file of
 * an AtomicFile, and the target is replaced only when Commit renames that file into place. Impl
 * holds the workbook, the current sheet, the next row to write, the header row and the widest text
 * seen in each column. FitWidths applies those widths when the next sheet starts or the workbook
 * finishes. A sheet must be added before any cell, freeze or chart, and cells go row by row,
 * through WriteRow or the single-cell writers followed by EndRow. Library errors and file errors
 * both leave as ExcelError naming the file.
 */
#include "excel/workbook_writer.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <string>

#include "excel/excel_error.h"
#include "store/file_ops.h"

namespace kv {

struct WorkbookWriter::Impl {
  QString path;
  std::unique_ptr<AtomicFile> file;
  lxw_workbook* book = nullptr;
  lxw_worksheet* sheet = nullptr;
  QByteArray sheetName;
  lxw_row_t row = 0;
  lxw_row_t headerRow = 0;  // the sheet row of the header: 1 below a title row
  // Widest text seen in each column of the current sheet, in character places; cleared by
  // AddSheet.
  QList<int> widths;
  lxw_format* titleFormat = nullptr;
  lxw_format* headerFormat = nullptr;
  lxw_format* cellFormat = nullptr;  // the format of the cells being written

  [[noreturn]] void Fail(const QString& why) {
    throw ExcelError(QStringLiteral("无法写入工作簿“%1”：%2").arg(path, why));
  }
  void Check(lxw_error e) {
    if (e != LXW_NO_ERROR) Fail(QString::fromUtf8(lxw_strerror(e)));
  }
  // Sets each measured column to its widest text plus 2, capped at 60: a column whose widest cell
  // is 10 places gets width 12, one of 70 gets 60.
  void FitWidths() {
    if (!sheet) return;
    for (int c = 0; c < widths.size(); ++c) {
      worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(60, widths[c] + 2), nullptr);
    }
  }
  // New columns start at 6, so no column is set narrower than 8: measuring width 3 in column 2 of
  // an empty list gives {6, 6, 6}.
  void Measure(int c, int width) {
    if (c >= widths.size()) widths.resize(c + 1, 6);
    widths[c] = std::max(widths[c], width);
  }
  void RequireSheet() {
    if (!sheet) Fail(QStringLiteral("没有工作表。"));
  }
  // Text the workbook keeps, NUL-terminated for libxlsxwriter; reused from cell to cell.
  std::string text;
};

WorkbookWriter::WorkbookWriter(const QString& path, FileOps& ops)
    : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  const QFileInfo info(path);
  if (!info.absoluteDir().exists()) impl_->Fail(QStringLiteral("文件夹不存在。"));
  impl_->file = std::make_unique<AtomicFile>(path, ops);
  // Created here first, so that a folder that cannot be written is told in words, not by the
  // library's English error at the end.
  try {
    impl_->file->Write(QByteArray());
  } catch (const StoreError& error) {
    throw ExcelError(error.text());
  }
  lxw_workbook_options options = {};
  // In constant-memory mode rows must be written in ascending order, which is why `row` only ever
  // moves forward; the workbook goes to the temporary path so the target stays untouched until
  // Commit.
  options.constant_memory = LXW_TRUE;
  const QByteArray file = QFile::encodeName(impl_->file->tempPath());
  impl_->book = workbook_new_opt(file.constData(), &options);
  if (!impl_->book) impl_->Fail(QStringLiteral("无法创建文件。"));
}

WorkbookWriter::~WorkbookWriter() {
  if (impl_->book) {
    // Abandoned: write nothing at the target; the partial file goes with `file`.
    workbook_close(impl_->book);
  }
}

void WorkbookWriter::AddSheet(const QString& name, const QStringList& headers) {
  // Applies the previous sheet's widths before `sheet` and `widths` move on, since FitWidths only
  // knows the current sheet.
  impl_->FitWidths();
  const QByteArray n = name.toUtf8();
  impl_->sheet = workbook_add_worksheet(impl_->book, n.constData());
  if (!impl_->sheet) impl_->Fail(QStringLiteral("工作表名“%1”不可用。").arg(name));
  impl_->sheetName = n;
  impl_->row = 0;
  impl_->headerRow = 0;
  impl_->widths.clear();
  if (!headers.isEmpty()) WriteTextRow(headers);
}

void WorkbookWriter::AddPrintedSheet(const QString& name, const QString& title,
                                     const QStringList& headers) {
  // AddSheet with no headers leaves row 0 free for the title. The two bold formats are made once
  // per workbook and reused by every later printed sheet.
  AddSheet(name, {});
  if (!impl_->titleFormat) {
    impl_->titleFormat = workbook_add_format(impl_->book);
    format_set_bold(impl_->titleFormat);
    format_set_font_size(impl_->titleFormat, 14);
    impl_->headerFormat = workbook_add_format(impl_->book);
    format_set_bold(impl_->headerFormat);
  }
  // The title runs over the empty cells to its right; it does not widen the first column.
  const QByteArray t = title.toUtf8();
  impl_->Check(worksheet_set_row(impl_->sheet, 0, 22, nullptr));
  impl_->Check(worksheet_write_string(impl_->sheet, 0, 0, t.constData(), impl_->titleFormat));
  impl_->row = 1;
  impl_->headerRow = 1;
  // cellFormat is set only for this row, so WriteText makes the header cells bold; it is reset so
  // that data rows stay plain.
  impl_->cellFormat = impl_->headerFormat;
  WriteTextRow(headers);
  impl_->cellFormat = nullptr;
  FreezeHeader();
  worksheet_set_landscape(impl_->sheet);
  worksheet_set_paper(impl_->sheet, 9);  // A4
  // As wide as one page, as many pages down as the rows need.
  worksheet_fit_to_pages(impl_->sheet, 1, 0);
  impl_->Check(worksheet_repeat_rows(impl_->sheet, impl_->headerRow, impl_->headerRow));
}

void WorkbookWriter::FreezeHeader() {
  if (!impl_->sheet) impl_->Fail(QStringLiteral("没有工作表。"));
  // Freezes every row above headerRow + 1: only the header on a plain sheet, the title and header
  // on a printed one.
  worksheet_freeze_panes(impl_->sheet, impl_->headerRow + 1, 0);
}

void WorkbookWriter::WriteRow(const QVariantList& values) {
  impl_->RequireSheet();
  for (int c = 0; c < values.size(); ++c) {
    const QVariant& v = values[c];
    // Null cells are skipped and stay empty.
    if (v.isNull() || !v.isValid()) continue;
    // Int, LongLong and UInt go through WriteInteger for exact digit widths; ULongLong, Double and
    // Float go through WriteNumber; every other type, dates and booleans included, is written as
    // its toString() text.
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
        WriteInteger(c, v.toLongLong());
        break;
      case QMetaType::ULongLong:
      case QMetaType::Double:
      case QMetaType::Float:
        WriteNumber(c, v.toDouble());
        break;
      default:
        WriteText(c, v.toString().toUtf8().toStdString());
        break;
    }
  }
  EndRow();
}

void WorkbookWriter::WriteNumber(int column, double value) {
  impl_->RequireSheet();
  impl_->Check(worksheet_write_number(impl_->sheet, impl_->row, lxw_col_t(column), value, nullptr));
  // As wide as the number's shortest plain text.
  char buf[512];
  // The width is the length of the fixed-notation text: 1234.5 gives 6, zero gives 1, and text
  // that does not fit the buffer counts 17.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  const int width = r.ec != std::errc() ? 17 : value == 0 ? 1 : int(r.ptr - buf);
  impl_->Measure(column, width);
}

void WorkbookWriter::WriteInteger(int column, qint64 value) {
  impl_->RequireSheet();
  impl_->Check(
      worksheet_write_number(impl_->sheet, impl_->row, lxw_col_t(column), double(value), nullptr));
  char buf[24];
  // A qint64 prints in at most 20 characters, sign included, so the buffer always fits; -42
  // measures 3.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  impl_->Measure(column, int(r.ptr - buf));
}

void WorkbookWriter::WriteText(int column, std::string_view utf8) {
  impl_->RequireSheet();
  if (utf8.empty()) return;
  impl_->text.assign(utf8);
  impl_->Check(worksheet_write_string(impl_->sheet, impl_->row, lxw_col_t(column),
                                      impl_->text.c_str(), impl_->cellFormat));
  // Two places for a character from the CJK radicals on, one below them; UTF-16 counts one
  // outside the basic plane as two such characters.
  int width = 0;
  // For a three-byte lead the code point is rebuilt from its continuation bytes: U+4E2D, the
  // character 中, measures 2, while U+20AC, the euro sign, measures 1.
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0xC0) {
      width += b < 0x80 ? 1 : 0;  // a following byte adds nothing
    } else if (b < 0xE0) {
      width += 1;
    } else if (b < 0xF0) {
      char32_t cp = b & 0x0Fu;
      for (size_t k = 1; k <= 2 && i + k < utf8.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
      width += cp > 0x2E7F ? 2 : 1;
    } else {
      width += 4;
    }
  }
  impl_->Measure(column, width);
}
// Only the row moves on; columns not written in this row stay empty.
void WorkbookWriter::EndRow() { ++impl_->row; }

void WorkbookWriter::WriteTextRow(const QStringList& texts) {
  QVariantList values;
  // Each text reaches WriteText through WriteRow's default case; an empty string leaves its cell
  // empty.
  for (const QString& t : texts) values << QVariant(t);
  WriteRow(values);
}

void WorkbookWriter::AddColumnChart(const ColumnChart& layout) {
  if (!impl_->sheet) impl_->Fail(QStringLiteral("没有工作表。"));
  lxw_chart* chart = workbook_add_chart(impl_->book, LXW_CHART_COLUMN);
  if (!chart) impl_->Fail(QStringLiteral("无法创建图表。"));
  const char* sheet = impl_->sheetName.constData();
  const lxw_row_t header = impl_->headerRow;
  // Layout rows count from the header: under a title row (headerRow 1), layout row 1 is sheet row
  // 2.
  const auto first = lxw_row_t(layout.firstRow) + header;
  const auto last = lxw_row_t(layout.lastRow) + header;
  const auto category = lxw_col_t(layout.categoryColumn);
  for (int column : layout.valueColumns) {
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    if (!series) impl_->Fail(QStringLiteral("无法创建图表。"));
    chart_series_set_categories(series, sheet, first, category, last, category);
    chart_series_set_values(series, sheet, first, lxw_col_t(column), last, lxw_col_t(column));
    // Each series is named by its column's cell in the header row.
    chart_series_set_name_range(series, sheet, header, lxw_col_t(column));
  }
  // libxlsxwriter copies these texts.
  const QByteArray title = layout.title.toUtf8();
  const QByteArray xTitle = layout.categoryTitle.toUtf8();
  const QByteArray yTitle = layout.valueTitle.toUtf8();
  chart_title_set_name(chart, title.constData());
  chart_axis_set_name(chart->x_axis, xTitle.constData());
  chart_axis_set_name(chart->y_axis, yTitle.constData());
  chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
  impl_->Check(worksheet_insert_chart(impl_->sheet, lxw_row_t(layout.anchorRow) + header,
                                      lxw_col_t(layout.anchorColumn), chart));
}

void WorkbookWriter::Close() {
  Finish();
  Commit();
}

void WorkbookWriter::Finish() {
  impl_->FitWidths();
  // `book` is cleared before closing, so the destructor never closes it again, even when closing
  // fails.
  lxw_workbook* book = impl_->book;
  impl_->book = nullptr;
  const lxw_error e = workbook_close(book);
  if (e != LXW_NO_ERROR) impl_->Fail(QString::fromUtf8(lxw_strerror(e)));
  try {
    // Flushes the temporary file to disk before any rename; the rename is left to Commit or
    // CommitTogether.
    impl_->file->Sync();
  } catch (const StoreError& error) {
    throw ExcelError(error.text());
  }
}

void WorkbookWriter::Commit() {
  try {
    impl_->file->Commit();
  } catch (const StoreError& error) {
    throw ExcelError(error.text());
  }
}

void WorkbookWriter::CommitTogether(const std::vector<WorkbookWriter*>& writers, FileOps& ops,
                                    size_t* blocked) {
  std::vector<AtomicFile*> files;
  for (WorkbookWriter* w : writers) files.push_back(w->impl_->file.get());
  try {
    AtomicFile::CommitTogether(files, ops, blocked);
  } catch (const StoreError& error) {
    throw ExcelError(error.text());
  }
}

// Uses SystemFileOps; if any step throws, the writer is destroyed before Commit, so its temporary
// file is removed and the target keeps its old contents.
void WriteWorkbook(const QString& path, const QList<SheetData>& sheets) {
  WorkbookWriter w(path);
  for (const auto& s : sheets) {
    w.AddSheet(s.name, s.headers);
    for (const auto& r : s.rows) w.WriteRow(r);
  }
  w.Close();
}

}  // namespace kv
