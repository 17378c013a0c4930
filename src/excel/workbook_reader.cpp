#include "excel/workbook_reader.h"

#include <expat.h>
#include <freexl.h>
#include <zip.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>
#include <string>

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

namespace {

// Collects the cells present, sparsely, and gives the used range at the end. The rectangle is
// laid out only when it is not far larger than the cells in it, so a workbook naming a far
// corner (A1 and XFD1048576) cannot ask for a huge grid of nothing.
class CellCollector {
 public:
  explicit CellCollector(const WorkbookReader& reader) : reader_(reader) {}

  void Put(int row, int col, QVariant value) {
    if (row < 0 || col < 0) return;
    lastAnyRow_ = std::max(lastAnyRow_, row);
    // An empty cell (formatting only) widens the used rows but is not kept.
    if (value.isNull()) return;
    if (!cells_.empty() &&
        (cells_.back().row > row || (cells_.back().row == row && cells_.back().col >= col)))
      sorted_ = false;
    cells_.push_back({row, col, std::move(value)});
    minRow_ = std::min(minRow_, row);
    maxRow_ = std::max(maxRow_, row);
    minCol_ = std::min(minCol_, col);
    maxCol_ = std::max(maxCol_, col);
  }

  SheetCells Take(const QString& name) {
    SheetCells out;
    out.name = name;
    if (cells_.empty()) {
      out.usedRowCount = lastAnyRow_ >= 0 ? 1 : 0;
      return out;
    }
    if (!sorted_) {
      // A cell listed twice keeps its last value.
      std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
      });
    }
    out.firstRow = minRow_;
    out.firstColumn = minCol_;
    out.columnCount = maxCol_ - minCol_ + 1;
    out.usedRowCount = std::max(maxRow_, lastAnyRow_) - out.firstRow + 1;
    const qint64 rowCount = qint64(maxRow_) - minRow_ + 1;
    const qint64 grid = rowCount * out.columnCount;
    if (grid > qint64(cells_.size()) * 8 + (qint64(1) << 20)) {
      reader_.TooLarge(QStringLiteral("工作表“%1”的单元格分散在 %2 行 × %3 列的范围里，"
                                      "远大于其中的 %4 个单元格。")
                           .arg(name)
                           .arg(rowCount)
                           .arg(out.columnCount)
                           .arg(cells_.size()));
    }
    out.rows.assign(size_t(rowCount), QVariantList());
    for (auto& r : out.rows) r.resize(out.columnCount);
    for (Cell& c : cells_) {
      out.rows[size_t(c.row - minRow_)][c.col - minCol_] = std::move(c.value);
    }
    cells_.clear();
    return out;
  }

 private:
  struct Cell {
    int row;
    int col;
    QVariant value;
  };
  const WorkbookReader& reader_;
  std::deque<Cell> cells_;  // grows without moving the cells already read
  int minRow_ = INT_MAX;
  int maxRow_ = -1;
  int minCol_ = INT_MAX;
  int maxCol_ = -1;
  int lastAnyRow_ = -1;
  bool sorted_ = true;
};

// ---------------------------------------------------------------------------------------------
// .xlsx

// The spreadsheet's own limits, and the most a part of the zip may unpack to.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qint64 kMaxCellChars = 32767;
constexpr qint64 kMaxPartBytes = qint64(256) << 20;

QString PartTooLarge(const QString& entry) {
  return QStringLiteral("“%1”解压后超过 %2 MB。").arg(entry).arg(kMaxPartBytes >> 20);
}

// One zip entry as a sequential device, so that the XML is parsed as it is inflated. Reading
// stops with an error once more than kMaxPartBytes came out, whatever the entry declared.
class ZipEntryDevice : public QIODevice {
 public:
  explicit ZipEntryDevice(zip_file_t* file) : file_(file) { open(QIODevice::ReadOnly); }
  ~ZipEntryDevice() override {
    close();
    zip_fclose(file_);
  }
  bool isSequential() const override { return true; }
  bool failed() const { return failed_; }
  bool tooLarge() const { return tooLarge_; }
  // Unbuffered read for the byte-level parser: bytes read, 0 at the end, -1 on failure.
  qint64 ReadChunk(char* data, qint64 maxSize) { return readData(data, maxSize); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
    if (n < 0) {
      failed_ = true;
      return -1;
    }
    total_ += n;
    if (total_ > kMaxPartBytes) {
      tooLarge_ = true;
      return -1;
    }
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  zip_file_t* file_;
  qint64 total_ = 0;
  bool failed_ = false;
  bool tooLarge_ = false;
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

// "AB12" -> column 27 (0-based), row 11 (0-based). False for a malformed reference; a
// reference past the spreadsheet's limits gives a row or column at the limit.
bool ParseCellRef(const char* ref, int& row, int& col) {
  const char* p = ref;
  int c = 0;
  while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
    c = std::min(c * 26 + ((*p | 0x20) - 'a' + 1), kMaxColumns + 1);
    ++p;
  }
  if (p == ref || !*p) return false;
  qint64 r = 0;
  for (const char* d = p; *d; ++d) {
    if (*d < '0' || *d > '9') return false;
    r = std::min<qint64>(r * 10 + (*d - '0'), kMaxRows + 1);
  }
  if (r < 1) return false;
  row = int(r - 1);
  col = c - 1;
  return true;
}

// "x:c" -> "c": the main namespace may come with a prefix.
const char* LocalName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

const char* Attribute(const char** attrs, const char* name) {
  for (; *attrs; attrs += 2) {
    if (std::strcmp(LocalName(attrs[0]), name) == 0) return attrs[1];
  }
  return nullptr;
}

// Characters (not bytes) in UTF-8 text.
qint64 Utf8Chars(const char* s, int len) {
  qint64 n = 0;
  for (int i = 0; i < len; ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  return n;
}

// Shared by the two byte-level parses (a worksheet, the shared text table): the text being
// collected with its length in characters, and the first reason to stop.
struct ParseState {
  XML_Parser parser = nullptr;
  QString stopTooLarge;  // refuses as too large
  QString stopDamaged;   // refuses as unreadable
  std::string text;
  qint64 textChars = 0;
  bool collecting = false;
  int phonetic = 0;  // depth inside <rPh>, whose runs are not part of the text

  void StopTooLarge(const QString& why) {
    if (stopTooLarge.isEmpty() && stopDamaged.isEmpty()) stopTooLarge = why;
    XML_StopParser(parser, XML_FALSE);
  }
  void StopDamaged(const QString& why) {
    if (stopTooLarge.isEmpty() && stopDamaged.isEmpty()) stopDamaged = why;
    XML_StopParser(parser, XML_FALSE);
  }
  void Collect(const char* s, int len) {
    if (!collecting) return;
    textChars += Utf8Chars(s, len);
    if (textChars > kMaxCellChars) {
      StopTooLarge(QStringLiteral("有单元格的文本超过 %1 个字符。").arg(kMaxCellChars));
      return;
    }
    text.append(s, size_t(len));
  }
  void StartText() { collecting = true; }
  void ClearText() {
    text.clear();
    textChars = 0;
    collecting = false;
  }
};

// Runs a callback body; no exception may cross the C parser, so one stops it instead.
template <class F>
void Safely(ParseState& state, F&& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    state.StopTooLarge(QStringLiteral("内存不足，无法读完。"));
  } catch (const std::exception&) {
    state.StopDamaged(QStringLiteral("内容无法读取。"));
  }
}

// A spreadsheet serial number (days since 1899-12-30) as the date, with its time when it has one.
QVariant SerialToDate(double serial) {
  if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return serial;
  const double days = std::floor(serial);
  const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
  const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
  if (ms == 0) return date;
  return QDateTime(date, QTime(0, 0).addMSecs(int(std::min<qint64>(ms, 86399999))));
}

// True for a number format that shows a date or a time: the built-in ones, or a format code
// with day, month, year, hour or second letters outside quotes and brackets.
bool IsDateFormat(int id, const QString& code) {
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
      (id >= 50 && id <= 58))
    return true;
  bool quoted = false, bracket = false;
  for (int i = 0; i < code.size(); ++i) {
    const QChar ch = code[i];
    if (ch == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
      ++i;
    } else if (ch == u'[') {
      bracket = true;
    } else if (ch == u']') {
      bracket = false;
    } else if (!bracket && QStringLiteral("dmyhsDMYHS").contains(ch)) {
      return true;
    }
  }
  return false;
}

class XlsxReader : public WorkbookReader {
 public:
  explicit XlsxReader(const QString& path) : WorkbookReader(path) {
    int err = 0;
    const QByteArray file = QFile::encodeName(path);
    zip_.reset(zip_open(file.constData(), ZIP_RDONLY, &err));
    if (!zip_) Fail(QStringLiteral("文件已损坏或不是 Excel 工作簿。"));
    LoadWorkbook();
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
    CellCollector cells(*this);
    SheetParse parse;
    parse.reader = this;
    parse.cells = &cells;
    Parse(it->second, true, &parse, &SheetParse::Start, &SheetParse::End,
          QStringLiteral("工作表“%1”").arg(name));
    return cells.Take(name);
  }

 private:
  struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
  };

  // Worksheet: rows of cells, each with a position, a type and a <v> value or inline text.
  struct SheetParse : ParseState {
    XlsxReader* reader = nullptr;
    CellCollector* cells = nullptr;
    int row = -1;
    int nextCol = 0;
    bool inCell = false;
    int cellRow = 0;
    int cellCol = 0;
    std::string type;
    bool date = false;  // the cell's style shows a date or time
    std::string v;
    bool hasV = false;
    bool inInline = false;
    bool hasInline = false;
    std::string inlineText;

    static void Start(void* data, const char* el, const char** attrs) {
      auto* s = static_cast<SheetParse*>(data);
      Safely(*s, [&] { s->OnStart(LocalName(el), attrs); });
    }
    static void End(void* data, const char* el) {
      auto* s = static_cast<SheetParse*>(data);
      Safely(*s, [&] { s->OnEnd(LocalName(el)); });
    }

    void OnStart(const char* el, const char** attrs) {
      if (std::strcmp(el, "c") == 0) {
        int r = std::max(row, 0), c = nextCol;
        const char* ref = Attribute(attrs, "r");
        if (ref && *ref && !ParseCellRef(ref, r, c)) {
          StopDamaged(QStringLiteral("单元格位置“%1”无法识别。").arg(QString::fromUtf8(ref)));
          return;
        }
        if (r >= kMaxRows || c >= kMaxColumns) {
          StopTooLarge(
              QStringLiteral("单元格位置超出 %1 行 × %2 列。").arg(kMaxRows).arg(kMaxColumns));
          return;
        }
        nextCol = c + 1;
        inCell = true;
        cellRow = r;
        cellCol = c;
        const char* t = Attribute(attrs, "t");
        type = t ? t : "";
        const char* style = Attribute(attrs, "s");
        date = false;
        if (style && *style) {
          int i = -1;
          const auto res = std::from_chars(style, style + std::strlen(style), i);
          date = res.ec == std::errc() && i >= 0 && size_t(i) < reader->dateStyles_.size() &&
                 reader->dateStyles_[size_t(i)];
        }
        v.clear();
        inlineText.clear();
        hasV = hasInline = inInline = false;
        phonetic = 0;
      } else if (std::strcmp(el, "row") == 0) {
        const char* r = Attribute(attrs, "r");
        qint64 n = 0;
        bool ok = r && *r;
        for (const char* d = r; ok && *d; ++d) {
          if (*d < '0' || *d > '9')
            ok = false;
          else
            n = std::min<qint64>(n * 10 + (*d - '0'), kMaxRows + 1);
        }
        row = ok && n > 0 ? int(n - 1) : row + 1;
        nextCol = 0;
        if (row >= kMaxRows) StopTooLarge(QStringLiteral("行号超出 %1 行。").arg(kMaxRows));
      } else if (!inCell) {
        return;
      } else if (std::strcmp(el, "v") == 0) {
        ClearText();
        StartText();
        hasV = true;
      } else if (std::strcmp(el, "is") == 0) {
        inInline = hasInline = true;
      } else if (inInline && std::strcmp(el, "rPh") == 0) {
        ++phonetic;
      } else if (inInline && phonetic == 0 && std::strcmp(el, "t") == 0) {
        ClearText();
        StartText();
      }
    }

    void OnEnd(const char* el) {
      if (!inCell) return;
      if (std::strcmp(el, "v") == 0) {
        if (collecting) v = std::move(text);
        ClearText();
      } else if (std::strcmp(el, "t") == 0) {
        if (collecting) {
          if (qint64(inlineText.size() + text.size()) > kMaxCellChars * 4 ||
              Utf8Chars(inlineText.data(), int(inlineText.size())) + textChars > kMaxCellChars) {
            StopTooLarge(QStringLiteral("有单元格的文本超过 %1 个字符。").arg(kMaxCellChars));
            return;
          }
          inlineText += text;
        }
        ClearText();
      } else if (std::strcmp(el, "rPh") == 0) {
        if (phonetic > 0) --phonetic;
      } else if (std::strcmp(el, "is") == 0) {
        inInline = false;
      } else if (std::strcmp(el, "c") == 0) {
        inCell = false;
        cells->Put(cellRow, cellCol, Value());
      }
    }

    QVariant Value() {
      if (type == "inlineStr")
        return hasInline ? QVariant(QString::fromUtf8(inlineText)) : QVariant();
      if (!hasV) return {};
      if (type == "s") {
        int i = -1;
        const auto res = std::from_chars(v.data(), v.data() + v.size(), i);
        if (res.ec != std::errc() || res.ptr != v.data() + v.size() || i < 0 ||
            i >= reader->strings_.size()) {
          StopDamaged(QStringLiteral("共享文本的编号“%1”无效。").arg(QString::fromUtf8(v)));
          return {};
        }
        return reader->strings_[i];
      }
      if (type == "b")
        return QVariant(QByteArray::fromRawData(v.data(), qsizetype(v.size())).trimmed() == "1");
      if (type == "d") {
        const QString iso = QString::fromUtf8(v).trimmed();
        const QDateTime when = QDateTime::fromString(iso, Qt::ISODate);
        if (when.isValid())
          return when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when);
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        return day.isValid() ? QVariant(day) : QVariant(iso);
      }
      if (type == "str" || type == "e") return QVariant(QString::fromUtf8(v));
      const QByteArray trimmed = QByteArray::fromRawData(v.data(), qsizetype(v.size())).trimmed();
      double d = 0;
      const auto res = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), d);
      if (!trimmed.isEmpty() && res.ec == std::errc() && res.ptr == trimmed.data() + trimmed.size())
        return date ? SerialToDate(d) : QVariant(d);
      bool ok = false;
      d = trimmed.toDouble(&ok);
      if (ok) return date ? SerialToDate(d) : QVariant(d);
      return QVariant(QString::fromUtf8(v));
    }
  };

  // Shared text table: one <si> per text, its <t> runs joined, phonetic runs left out.
  struct StringsParse : ParseState {
    QStringList* strings = nullptr;
    bool inItem = false;
    std::string item;

    static void Start(void* data, const char* el, const char**) {
      auto* s = static_cast<StringsParse*>(data);
      Safely(*s, [&] { s->OnStart(LocalName(el)); });
    }
    static void End(void* data, const char* el) {
      auto* s = static_cast<StringsParse*>(data);
      Safely(*s, [&] { s->OnEnd(LocalName(el)); });
    }
    void OnStart(const char* el) {
      if (std::strcmp(el, "si") == 0) {
        inItem = true;
        item.clear();
        phonetic = 0;
      } else if (inItem && std::strcmp(el, "rPh") == 0) {
        ++phonetic;
      } else if (inItem && phonetic == 0 && std::strcmp(el, "t") == 0) {
        // Counting continues across the runs of one text.
        text.clear();
        textChars = Utf8Chars(item.data(), int(item.size()));
        StartText();
      }
    }
    void OnEnd(const char* el) {
      if (std::strcmp(el, "t") == 0) {
        if (collecting) item += text;
        ClearText();
      } else if (std::strcmp(el, "rPh") == 0) {
        if (phonetic > 0) --phonetic;
      } else if (std::strcmp(el, "si") == 0 && inItem) {
        inItem = false;
        *strings << QString::fromUtf8(item);
      }
    }
  };

  static void OnText(void* data, const char* s, int len) {
    auto* state = static_cast<ParseState*>(data);
    Safely(*state, [&] { state->Collect(s, len); });
  }

  // Streams one part through expat as it is inflated. `what` names the part in messages.
  void Parse(const QString& entry, bool required, ParseState* state, XML_StartElementHandler start,
             XML_EndElementHandler end, const QString& what) {
    auto device = OpenEntry(entry, required);
    if (!device) return;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(
        XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    state->parser = parser.get();
    XML_SetUserData(parser.get(), state);
    XML_SetElementHandler(parser.get(), start, end);
    XML_SetCharacterDataHandler(parser.get(), &XlsxReader::OnText);
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const qint64 n = device->ReadChunk(buffer.data(), qint64(buffer.size()));
      if (device->tooLarge()) TooLarge(PartTooLarge(entry));
      if (n < 0) Fail(QStringLiteral("%1的内容已损坏（无法解压）。").arg(what));
      const bool last = n == 0;
      if (XML_Parse(parser.get(), buffer.data(), int(n), last) == XML_STATUS_ERROR) {
        if (!state->stopTooLarge.isEmpty()) TooLarge(state->stopTooLarge);
        if (!state->stopDamaged.isEmpty()) Fail(state->stopDamaged);
        Fail(QStringLiteral("%1的内容已损坏（%2）。")
                 .arg(what, QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get())))));
      }
      if (last) break;
    }
  }

  std::unique_ptr<ZipEntryDevice> OpenEntry(const QString& entry, bool required) {
    const QByteArray n = entry.toUtf8();
    zip_int64_t index = zip_name_locate(zip_.get(), n.constData(), 0);
    if (index < 0) index = zip_name_locate(zip_.get(), n.constData(), ZIP_FL_NOCASE);
    if (index < 0) {
      if (required) Fail(QStringLiteral("缺少“%1”。").arg(entry));
      return nullptr;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), zip_uint64_t(index), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kMaxPartBytes)) {
      TooLarge(PartTooLarge(entry));
    }
    zip_file_t* f = zip_fopen_index(zip_.get(), zip_uint64_t(index), 0);
    if (!f) Fail(QStringLiteral("无法解压“%1”。").arg(entry));
    return std::make_unique<ZipEntryDevice>(f);
  }

  // A small part (workbook list, relationships) read with the Qt parser.
  void CheckXml(const QXmlStreamReader& xml, const ZipEntryDevice& device, const QString& entry,
                const QString& damaged) {
    if (device.tooLarge()) TooLarge(PartTooLarge(entry));
    if (xml.hasError() || device.failed()) Fail(damaged);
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
    CheckXml(xml, *device, relsEntry, QStringLiteral("“%1”已损坏。").arg(relsEntry));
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
    QString stylesEntry = dir + QStringLiteral("styles.xml");
    for (const auto& rel : rels) {
      if (rel.first.endsWith(QLatin1String("/styles"))) stylesEntry = rel.second;
    }
    LoadStyles(stylesEntry);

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
    CheckXml(xml, *device, book, QStringLiteral("工作簿目录已损坏（%1）。").arg(xml.errorString()));
  }

  // Which cell styles show dates: <numFmts> codes by id, then <cellXfs> in order.
  void LoadStyles(const QString& entry) {
    auto device = OpenEntry(entry, false);
    if (!device) return;
    QHash<int, QString> codes;
    QXmlStreamReader xml(device.get());
    bool inCellXfs = false;
    while (!xml.atEnd()) {
      const auto token = xml.readNext();
      if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
        inCellXfs = false;
      if (token != QXmlStreamReader::StartElement) continue;
      const auto a = xml.attributes();
      if (xml.name() == QLatin1String("numFmt")) {
        codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                     a.value(QLatin1String("formatCode")).toString());
      } else if (xml.name() == QLatin1String("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
        const int id = a.value(QLatin1String("numFmtId")).toInt();
        dateStyles_.push_back(IsDateFormat(id, codes.value(id)));
      }
    }
    CheckXml(xml, *device, entry, QStringLiteral("“%1”已损坏。").arg(entry));
  }

  void LoadSharedStrings() {
    if (stringsLoaded_) return;
    StringsParse parse;
    parse.strings = &strings_;
    Parse(stringsEntry_, false, &parse, &StringsParse::Start, &StringsParse::End,
          QStringLiteral("共享文本表"));
    stringsLoaded_ = true;
  }

  std::unique_ptr<zip_t, ZipDiscard> zip_;
  std::vector<std::pair<QString, QString>> sheets_;  // name, zip entry
  QString stringsEntry_;
  QStringList strings_;
  std::vector<bool> dateStyles_;  // by cell style index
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
    const void* handle = nullptr;
    const int rc = freexl_open(file.constData(), &handle);
    handle_.reset(handle);
    if (rc != FREEXL_OK) {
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
      names_ << QString::fromUtf8(name ? name : "");
    }
  }

  QStringList SheetNames() override { return names_; }

  SheetCells ReadSheet(const QString& name) override {
    const int index = int(names_.indexOf(name));
    if (index < 0) Fail(QStringLiteral("没有名为“%1”的工作表。").arg(name));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle_.get(), (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_.get(), &rows, &cols) != FREEXL_OK) {
      Fail(QStringLiteral("无法读取工作表“%1”。").arg(name));
    }
    CellCollector cells(*this);
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle_.get(), r, c, &v) != FREEXL_OK) {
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
    return cells.Take(name);
  }

 private:
  struct FreexlClose {
    void operator()(const void* h) const { freexl_close(h); }
  };
  std::unique_ptr<const void, FreexlClose> handle_;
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
