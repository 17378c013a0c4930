#include "excel/workbook_reader.h"

#include <freexl.h>
#include <zip.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

#include "excel/excel_error.h"
#include "store/column_type.h"

namespace kv {

int SheetCells::FilledRowCount() const {
  int n = RowCount();
  auto empty = [](const QVariantList& r) {
    return std::all_of(r.begin(), r.end(), [](const QVariant& v) { return v.isNull(); });
  };
  while (n > 0 && empty(rows[size_t(n - 1)])) --n;
  return n;
}

QString CellText(const QVariant& cell) {
  if (cell.isNull()) return {};
  if (cell.typeId() == QMetaType::Bool)
    return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  return DisplayText(cell);
}

void WorkbookReader::Fail(const QString& why) const {
  throw ExcelError(QStringLiteral("无法读取工作簿“%1”：%2").arg(path_, why));
}

namespace {

// Collects cells as they are read and gives the dense used range at the end.
class CellCollector {
 public:
  void Put(int row, int col, QVariant value) {
    if (row < 0 || col < 0) return;
    lastAnyRow_ = std::max(lastAnyRow_, row);
    // An empty cell (formatting only) widens the used rows but is not kept: a stray formatted
    // cell far away must not make a huge grid of nothing.
    if (value.isNull()) return;
    if (rows_.empty() || rows_.back().first != row) {
      if (!rows_.empty() && rows_.back().first > row) sorted_ = false;
      rows_.push_back({row, {}});
    }
    QVariantList& r = rows_.back().second;
    if (r.size() <= col) r.resize(col + 1);
    r[col] = std::move(value);
    minCol_ = std::min(minCol_, col);
    maxCol_ = std::max(maxCol_, col);
  }

  SheetCells Take(const QString& name) {
    SheetCells out;
    out.name = name;
    if (rows_.empty() || maxCol_ < 0) {
      out.usedRowCount = lastAnyRow_ >= 0 ? 1 : 0;
      return out;
    }
    if (!sorted_) {
      std::stable_sort(rows_.begin(), rows_.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    out.firstRow = rows_.front().first;
    out.firstColumn = minCol_;
    out.columnCount = maxCol_ - minCol_ + 1;
    const int last = rows_.back().first;
    out.usedRowCount = std::max(last, lastAnyRow_) - out.firstRow + 1;
    out.rows.reserve(size_t(last - out.firstRow + 1));
    size_t i = 0;
    for (int row = out.firstRow; row <= last; ++row) {
      QVariantList cells;
      // A row listed twice keeps its last cells.
      while (i < rows_.size() && rows_[i].first == row) {
        QVariantList& src = rows_[i].second;
        if (cells.isEmpty()) {
          cells = src.mid(minCol_);
        } else {
          for (int c = minCol_; c < src.size(); ++c) {
            if (cells.size() <= c - minCol_) cells.resize(c - minCol_ + 1);
            if (!src[c].isNull()) cells[c - minCol_] = src[c];
          }
        }
        src.clear();
        ++i;
      }
      cells.resize(out.columnCount);
      out.rows.push_back(std::move(cells));
    }
    rows_.clear();
    return out;
  }

 private:
  std::vector<std::pair<int, QVariantList>> rows_;
  int minCol_ = INT_MAX;
  int maxCol_ = -1;
  int lastAnyRow_ = -1;
  bool sorted_ = true;
};

// ---------------------------------------------------------------------------------------------
// .xlsx

// One zip entry as a sequential device, so that the XML is parsed as it is inflated.
class ZipEntryDevice : public QIODevice {
 public:
  explicit ZipEntryDevice(zip_file_t* file) : file_(file) { open(QIODevice::ReadOnly); }
  ~ZipEntryDevice() override {
    close();
    zip_fclose(file_);
  }
  bool isSequential() const override { return true; }
  bool failed() const { return failed_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
    if (n < 0) {
      failed_ = true;
      return -1;
    }
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  zip_file_t* file_;
  bool failed_ = false;
};

const QString kRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

QString RelId(const QXmlStreamAttributes& attrs) {
  for (const auto& a : attrs) {
    if (a.name() == QLatin1String("id") &&
        (a.namespaceUri() == kRelNs || a.qualifiedName().endsWith(QLatin1String(":id")))) {
      return a.value().toString();
    }
  }
  return {};
}

// "AB12" -> column 27 (0-based), row 11 (0-based). False for a malformed reference.
bool ParseCellRef(QStringView ref, int& row, int& col) {
  int i = 0;
  int c = 0;
  while (i < ref.size() && ref[i].isLetter()) {
    c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    if (c > 16384) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  bool ok = false;
  const int r = ref.mid(i).toInt(&ok);
  if (!ok || r < 1) return false;
  row = r - 1;
  col = c - 1;
  return true;
}

// Text of a <si> or <is> element: its <t> runs, leaving out phonetic runs (<rPh>).
QString ReadRichText(QXmlStreamReader& xml) {
  QString text;
  const QString end = xml.name().toString();
  int phonetic = 0;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == QLatin1String("rPh"))
        ++phonetic;
      else if (xml.name() == QLatin1String("t") && phonetic == 0)
        text += xml.readElementText();
    } else if (token == QXmlStreamReader::EndElement) {
      if (xml.name() == QLatin1String("rPh"))
        --phonetic;
      else if (xml.name() == end)
        break;
    }
  }
  return text;
}

class XlsxReader : public WorkbookReader {
 public:
  explicit XlsxReader(const QString& path) : WorkbookReader(path) {
    int err = 0;
    const QByteArray file = QFile::encodeName(path);
    zip_ = zip_open(file.constData(), ZIP_RDONLY, &err);
    if (!zip_) Fail(QStringLiteral("文件已损坏或不是 Excel 工作簿。"));
    LoadWorkbook();
  }
  ~XlsxReader() override {
    if (zip_) zip_discard(zip_);
  }

  QStringList SheetNames() override {
    QStringList names;
    for (const auto& s : sheets_) names << s.first;
    return names;
  }

  SheetCells ReadSheet(const QString& name) override {
    auto it = std::find_if(sheets_.begin(), sheets_.end(),
                           [&](const auto& s) { return s.first == name; });
    if (it == sheets_.end()) Fail(QStringLiteral("没有名为“%1”的工作表。").arg(name));
    LoadSharedStrings();
    auto device = OpenEntry(it->second, true);
    QXmlStreamReader xml(device.get());
    CellCollector cells;
    int row = -1;
    int nextCol = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == QLatin1String("row")) {
        bool ok = false;
        const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
        row = ok && r > 0 ? r - 1 : row + 1;
        nextCol = 0;
      } else if (xml.name() == QLatin1String("c")) {
        const auto attrs = xml.attributes();
        int r = row, c = nextCol;
        const auto ref = attrs.value(QLatin1String("r"));
        if (!ref.isEmpty() && !ParseCellRef(ref, r, c))
          Fail(QStringLiteral("单元格位置“%1”无法识别。").arg(ref));
        if (r < 0) r = 0;
        nextCol = c + 1;
        cells.Put(r, c, ReadCell(xml, attrs.value(QLatin1String("t")).toString()));
      }
    }
    if (xml.hasError() || device->failed()) {
      Fail(QStringLiteral("工作表“%1”的内容已损坏（%2）。").arg(name, xml.errorString()));
    }
    return cells.Take(name);
  }

 private:
  QVariant ReadCell(QXmlStreamReader& xml, const QString& type) {
    QString v;
    QString inlineText;
    bool hasV = false, hasInline = false;
    while (!xml.atEnd()) {
      const auto token = xml.readNext();
      if (token == QXmlStreamReader::StartElement) {
        if (xml.name() == QLatin1String("v")) {
          v = xml.readElementText();
          hasV = true;
        } else if (xml.name() == QLatin1String("is")) {
          inlineText = ReadRichText(xml);
          hasInline = true;
        } else {
          xml.skipCurrentElement();
        }
      } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
        break;
      }
    }
    if (type == QLatin1String("inlineStr")) return hasInline ? QVariant(inlineText) : QVariant();
    if (!hasV) return {};
    if (type == QLatin1String("s")) {
      bool ok = false;
      const int i = v.toInt(&ok);
      if (!ok || i < 0 || i >= strings_.size())
        Fail(QStringLiteral("共享文本的编号“%1”无效。").arg(v));
      return strings_[i];
    }
    if (type == QLatin1String("b")) return QVariant(v.trimmed() == QLatin1String("1"));
    if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d")) {
      return QVariant(v);
    }
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant(v);
  }

  std::unique_ptr<ZipEntryDevice> OpenEntry(const QString& entry, bool required) {
    const QByteArray n = entry.toUtf8();
    zip_int64_t index = zip_name_locate(zip_, n.constData(), 0);
    if (index < 0) index = zip_name_locate(zip_, n.constData(), ZIP_FL_NOCASE);
    if (index < 0) {
      if (required) Fail(QStringLiteral("缺少“%1”。").arg(entry));
      return nullptr;
    }
    zip_file_t* f = zip_fopen_index(zip_, zip_uint64_t(index), 0);
    if (!f) Fail(QStringLiteral("无法解压“%1”。").arg(entry));
    return std::make_unique<ZipEntryDevice>(f);
  }

  // Relationship targets of a part, by id, resolved against the part's folder.
  QHash<QString, QPair<QString, QString>> ReadRels(const QString& relsEntry,
                                                   const QString& baseDir) {
    QHash<QString, QPair<QString, QString>> rels;
    auto device = OpenEntry(relsEntry, false);
    if (!device) return rels;
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement ||
          xml.name() != QLatin1String("Relationship"))
        continue;
      const auto a = xml.attributes();
      QString target = a.value(QLatin1String("Target")).toString();
      target = target.startsWith(u'/') ? target.mid(1) : baseDir + target;
      // Resolve "../" steps.
      QStringList parts;
      for (const QString& p : target.split(u'/')) {
        if (p == QLatin1String("..")) {
          if (!parts.isEmpty()) parts.removeLast();
        } else if (p != QLatin1String(".") && !p.isEmpty()) {
          parts << p;
        }
      }
      rels.insert(a.value(QLatin1String("Id")).toString(),
                  {a.value(QLatin1String("Type")).toString(), parts.join(u'/')});
    }
    if (xml.hasError()) Fail(QStringLiteral("“%1”已损坏。").arg(relsEntry));
    return rels;
  }

  void LoadWorkbook() {
    QString book = QStringLiteral("xl/workbook.xml");
    for (const auto& rel : ReadRels(QStringLiteral("_rels/.rels"), QString())) {
      if (rel.first.endsWith(QLatin1String("/officeDocument"))) book = rel.second;
    }
    const int slash = int(book.lastIndexOf(u'/'));
    const QString dir = book.left(slash + 1);
    const QString relsEntry =
        dir + QStringLiteral("_rels/") + book.mid(slash + 1) + QStringLiteral(".rels");
    const auto rels = ReadRels(relsEntry, dir);
    for (const auto& rel : rels) {
      if (rel.first.endsWith(QLatin1String("/sharedStrings"))) stringsEntry_ = rel.second;
    }
    if (stringsEntry_.isEmpty()) stringsEntry_ = dir + QStringLiteral("sharedStrings.xml");

    auto device = OpenEntry(book, true);
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
        continue;
      const auto a = xml.attributes();
      const auto rel = rels.value(RelId(a));
      // Chart sheets and macro sheets have no cells to import.
      if (!rel.first.endsWith(QLatin1String("/worksheet"))) continue;
      sheets_.push_back({a.value(QLatin1String("name")).toString(), rel.second});
    }
    if (xml.hasError()) Fail(QStringLiteral("工作簿目录已损坏（%1）。").arg(xml.errorString()));
  }

  void LoadSharedStrings() {
    if (stringsLoaded_) return;
    stringsLoaded_ = true;
    auto device = OpenEntry(stringsEntry_, false);
    if (!device) return;
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
        strings_ << ReadRichText(xml);
      }
    }
    if (xml.hasError() || device->failed()) Fail(QStringLiteral("共享文本表已损坏。"));
  }

  zip_t* zip_ = nullptr;
  std::vector<std::pair<QString, QString>> sheets_;  // name, zip entry
  QString stringsEntry_;
  QStringList strings_;
  bool stringsLoaded_ = false;
};

// ---------------------------------------------------------------------------------------------
// .xls

double SerialDate(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

double SerialTime(const QString& hms) {
  const QStringList p = hms.split(u':');
  if (p.size() != 3) return 0;
  return (p[0].toDouble() * 3600 + p[1].toDouble() * 60 + p[2].toDouble()) / 86400.0;
}

class XlsReader : public WorkbookReader {
 public:
  explicit XlsReader(const QString& path) : WorkbookReader(path) {
    const QByteArray file = QFile::encodeName(path);
    const int rc = freexl_open(file.constData(), &handle_);
    if (rc != FREEXL_OK) {
      if (rc == FREEXL_BIFF_OBFUSCATED) Fail(QStringLiteral("工作簿设有密码保护。"));
      Fail(QStringLiteral("文件已损坏或不是 Excel 工作簿（错误 %1）。").arg(rc));
    }
    unsigned int count = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
      Fail(QStringLiteral("无法读取工作表目录。"));
    }
    for (unsigned int i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (freexl_get_worksheet_name(handle_, (unsigned short)i, &name) != FREEXL_OK) {
        Fail(QStringLiteral("无法读取工作表目录。"));
      }
      names_ << QString::fromUtf8(name ? name : "");
    }
  }
  ~XlsReader() override {
    if (handle_) freexl_close(handle_);
  }

  QStringList SheetNames() override { return names_; }

  SheetCells ReadSheet(const QString& name) override {
    const int index = int(names_.indexOf(name));
    if (index < 0) Fail(QStringLiteral("没有名为“%1”的工作表。").arg(name));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle_, (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK) {
      Fail(QStringLiteral("无法读取工作表“%1”。").arg(name));
    }
    CellCollector cells;
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle_, r, c, &v) != FREEXL_OK) {
          Fail(QStringLiteral("工作表“%1”的单元格无法读取。").arg(name));
        }
        QVariant value;
        switch (v.type) {
          case FREEXL_CELL_INT:
            value = double(v.value.int_value);
            break;
          case FREEXL_CELL_DOUBLE:
            value = v.value.double_value;
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            value = QString::fromUtf8(v.value.text_value);
            break;
          case FREEXL_CELL_DATE:
            value =
                SerialDate(QDate::fromString(QString::fromUtf8(v.value.text_value), Qt::ISODate));
            break;
          case FREEXL_CELL_DATETIME: {
            const QStringList p = QString::fromUtf8(v.value.text_value).split(u' ');
            value = SerialDate(QDate::fromString(p.value(0), Qt::ISODate)) + SerialTime(p.value(1));
            break;
          }
          case FREEXL_CELL_TIME:
            value = SerialTime(QString::fromUtf8(v.value.text_value));
            break;
          default:
            continue;
        }
        cells.Put(int(r), int(c), std::move(value));
      }
    }
    return cells.Take(name);
  }

 private:
  const void* handle_ = nullptr;
  QStringList names_;
};

}  // namespace

std::unique_ptr<WorkbookReader> WorkbookReader::Open(const QString& path) {
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
    throw ExcelError(QStringLiteral("无法读取工作簿“%1”：文件不存在或无法打开。").arg(path));
  }
  const QByteArray magic = f.read(8);
  f.close();
  if (magic.startsWith("PK\x03\x04")) return std::make_unique<XlsxReader>(path);
  if (magic.startsWith("\xD0\xCF\x11\xE0")) return std::make_unique<XlsReader>(path);
  throw ExcelError(
      QStringLiteral("无法读取工作簿“%1”：不是 Excel 工作簿（.xlsx/.xls）。").arg(path));
}

}  // namespace kv
