#include "excel/import.h"

#include <QStringList>
#include <algorithm>

#include "excel/excel_error.h"
#include "excel/workbook_reader.h"
#include "store/column_type.h"
#include "store/session.h"
#include "store/store.h"
#include "store/table_title.h"
#include "ui/prompter.h"

namespace kv {

namespace {

const QString kTipTitle = QStringLiteral("提示！");

// Error numbers of the "出错了！" message, one per kind of failure.
constexpr int kUnreadableWorkbook = 1;
constexpr int kValueRefused = 2;
constexpr int kStoreFailure = 3;

// The leading decimal number of a text, 0 when it has none ("85分" -> 85, "abc" -> 0).
double LeadingNumber(const QString& text) {
  int i = 0;
  const int n = int(text.size());
  QString digits;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) digits += text[i++];
  bool any = false, point = false;
  for (; i < n; ++i) {
    if (text[i].isDigit()) {
      digits += text[i];
      any = true;
    } else if (text[i] == u'.' && !point) {
      digits += text[i];
      point = true;
    } else {
      break;
    }
  }
  return any ? digits.toDouble() : 0.0;
}

// The cell as the column can take it; empty when it cannot be read as the column's type, so that
// the emptiness check rejects it (a word in a score column, blanks alone in a number column).
QVariant CellForColumn(const QVariant& cell, const ColumnType& type) {
  if (cell.isNull()) return {};
  if (!type.IsNumeric()) {
    if (cell.typeId() == QMetaType::QString) return cell;
    return CellText(cell);
  }
  if (cell.typeId() == QMetaType::Double) return cell;
  if (cell.typeId() != QMetaType::QString) return {};
  const QString text = cell.toString();
  if (!ParseDecimal(text, 6)) return {};
  return text;
}

QString HeaderText(const QStringList& names) {
  QString text;
  for (const QString& n : names) text += n + QStringLiteral("  ");
  return text;
}

QString CellMessage(const QString& path, const QString& sheet, int row, int col,
                    const QString& value) {
  return QStringLiteral("你选择的Excel表格：\n\n") + path + QStringLiteral("中：\n\n第") +
         QString::number(row) + QStringLiteral("行第") + QString::number(col) +
         QStringLiteral("列中的数据是 [ ") + value +
         QStringLiteral(
             " ] 它有可能：\n\n1_格式和上面的数据格式不一致，\n\n2_为空值，\n\n"
             "3_也可能是数据长度不对！或超过本科满分分数了\n\n( 请打开 ") +
         path + QStringLiteral("工作簿，查看  ") + sheet +
         QStringLiteral("  工作表中的数据，更正后再导入！)");
}

void ShowFailure(Prompter& prompter, int number, const QString& description) {
  prompter.Critical(QStringLiteral("出错了！\n\n错误编号：") + QString::number(number) +
                        QStringLiteral("\n\n 错误描述：") + description,
                    kStoreErrorTitle);
}

}  // namespace

bool IsImportTable(const QString& table) {
  return table == QLatin1String("Kmszb") || table == QLatin1String("Bjxxb") ||
         table == QLatin1String("Fszb");
}

ImportResult ImportWorkbookSheet(Store& store, Prompter& prompter, const QString& table,
                                 const QString& workbookPath, const QString& sheetName,
                                 const ImportProgress& progress) {
  ImportResult result;
  if (!IsImportTable(table))
    throw StoreError(QStringLiteral("%1不能从 Excel 导入。").arg(TableTitle(table)));
  const std::vector<Subject> subjects = LoadSubjects(store);

  if (sheetName.isEmpty()) {
    prompter.Inform(QStringLiteral("没有选择工作表！"), kTipTitle);
    result.outcome = ImportOutcome::NoSheet;
    return result;
  }

  SheetCells cells;
  try {
    cells = WorkbookReader::Open(workbookPath)->ReadSheet(sheetName);
  } catch (const ExcelError& e) {
    ShowFailure(prompter, kUnreadableWorkbook, e.text());
    return result;
  }
  const int usedRows = cells.usedRowCount;
  if (usedRows <= 1) {
    prompter.Inform(QStringLiteral("没有可以导入的数据！"), kTipTitle);
    result.outcome = ImportOutcome::NothingToRead;
    return result;
  }

  // Field names as a workbook provider gives them: an empty header cell is named F1, F2, ...
  QStringList sheetNames;
  for (int c = 0; c < cells.columnCount; ++c) {
    const QString name = CellText(cells.rows[0][c]);
    sheetNames << (name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
  }

  try {
    Transaction tx(store);
    const QString quoted = QuoteName(table);
    if (!store.Scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted)).isNull()) {
      const Button answer = prompter.Ask(
          {QStringLiteral("原表中已有数据！\n\n是否删除原有数据再导入？还是放弃导入？\n\n"
                          "选 ( 是 ) 删除原数据再导入。\n\n选 ( 否 ) 则保留原数据继续导入。\n\n"
                          "选 ( 取消 ) 则不导入任何数据。"),
           Message::Icon::Question, Message::Buttons::YesNoCancel, QStringLiteral("温馨提示"),
           true});
      if (answer == Button::Cancel || answer == Button::Ok) {
        result.outcome = ImportOutcome::Cancelled;
        return result;
      }
      if (answer == Button::Yes) store.Exec(QStringLiteral("DELETE FROM %1").arg(quoted));
    }

    const std::vector<ColumnInfo> columns = store.Columns(table);
    QStringList tableNames;
    for (const auto& c : columns) tableNames << c.name;
    const QString sheetHeader = HeaderText(sheetNames);
    const QString tableHeader = HeaderText(tableNames);
    if (sheetHeader != tableHeader) {
      prompter.Inform(QStringLiteral("要导入的表中的字段名称或顺序不对！\n\n") + sheetHeader +
                          QStringLiteral("\n\n必须是：\n\n") + tableHeader +
                          QStringLiteral("\n\n建议使用本系统生成的EXCEL录入表来编辑导入！"),
                      kTipTitle);
      result.outcome = ImportOutcome::HeaderMismatch;
      return result;
    }

    const bool scores = table == QLatin1String("Fszb");
    const int total = usedRows - 1;
    const int records = cells.FilledRowCount();
    const int step = std::max(1, total / 200);
    RowInserter inserter(store, table, tableNames);
    QVariantList values;
    for (int r = 1; r < records; ++r) {
      ++result.count;
      if (progress && (result.count % step == 0 || r == records - 1)) progress(result.count, total);
      const QVariantList& row = cells.rows[size_t(r)];
      const int sheetRow = cells.firstRow + r + 1;
      values.clear();
      for (int c = 0; c < cells.columnCount; ++c) {
        const ColumnInfo& column = columns[size_t(c)];
        const QVariant cell = CellForColumn(row[c], column.type);
        const QString text = CellText(cell);
        auto reject = [&] {
          prompter.Inform(
              CellMessage(workbookPath, sheetName, sheetRow, cells.firstColumn + c + 1, text),
              kTipTitle);
          result.outcome = ImportOutcome::CellRejected;
          return result;
        };
        if (cell.isNull() || text.isEmpty()) return reject();
        const QString trimmed = text.trimmed();
        if (scores && c >= 4) {
          const int k = c - 4;
          const double value =
              cell.typeId() == QMetaType::Double ? cell.toDouble() : LeadingNumber(trimmed);
          if (k < int(subjects.size()) && value > subjects[size_t(k)].fullMark) return reject();
        }
        const QVariant stored = cell.typeId() == QMetaType::QString ? QVariant(trimmed) : cell;
        try {
          values << ConvertForColumn(column.type, stored, table, column.name);
        } catch (const StoreError& e) {
          ShowFailure(prompter, kValueRefused, e.text());
          return reject();
        }
      }
      inserter.Insert(values);
    }
    tx.Commit();
  } catch (const StoreError& e) {
    ShowFailure(prompter, kStoreFailure, e.text());
    result.outcome = ImportOutcome::Failed;
    return result;
  }

  prompter.Inform(QStringLiteral("本次共导入") + QString::number(result.count) +
                      QStringLiteral("条数据！\n\n按［退出］按钮结束数据导入！"),
                  kTipTitle);
  result.outcome = ImportOutcome::Imported;
  return result;
}

}  // namespace kv
