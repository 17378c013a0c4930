// The .xlsx reader: the workbook's sheet list, its date styles and each sheet's cells.
#include "excel/xlsx_reader.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "excel/cell_collector.h"
#include "excel/shared_strings.h"
#include "excel/xlsx_package.h"

namespace kv {
namespace {

// Namespace URI of the officeDocument relationships; RelId accepts an id attribute in it.
const QString kRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Returns the value of the first attribute named id that is in the relationships namespace, or
// whose qualified name has any prefix ending in ":id". This lets r:id be found even when the
// namespace is not reported. Returns an empty string when no attribute matches.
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
    // Letters are read in base 26 with A as 1, and the case is folded by OR-ing 0x20. The value is
    // capped at kMaxColumns + 1, so a long run cannot overflow and still fails the size check
    // later. Example: "ZZ" gives 26*26+26 = 702, which is column 701 after the final minus one.
    c = std::min(c * 26 + ((*p | 0x20) - 'a' + 1), kMaxColumns + 1);
    ++p;
  }
  // There must be at least one letter, and at least one character after the letters.
  if (p == ref || !*p) return false;
  qint64 r = 0;
  for (const char* d = p; *d; ++d) {
    if (*d < '0' || *d > '9') return false;
    // Row digits are capped at kMaxRows + 1 in 64 bits, so an over-long number lands one past the
    // limit instead of wrapping.
    r = std::min<qint64>(r * 10 + (*d - '0'), kMaxRows + 1);
  }
  // Rows count from 1, so a reference such as "A0" is malformed.
  if (r < 1) return false;
  row = int(r - 1);
  // c is at least 1 here, because at least one letter was read, so col is never negative.
  col = c - 1;
  return true;
}

// with day, month, year, hour or second letters outside quotes and brackets.
bool IsDateFormat(int id, const QString& code) {
  // Format ids in these ranges count as dates whatever the code says. Any other id depends on its
  // custom code, which is empty when styles.xml declared none for it, and an empty code gives
  // false.
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
      (id >= 50 && id <= 58))
    return true;
  bool quoted = false, bracket = false;
  for (int i = 0; i < code.size(); ++i) {
    const QChar ch = code[i];
    // A double quote toggles literal text, so letters between quotes are never format letters.
    if (ch == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
      // Backslash escapes the next character, and underscore and asterisk take the next one as a
      // width or fill character, so that character is skipped. Example: "0\d" is not a date.
      ++i;
    } else if (ch == u'[') {
      // Bracketed sections are ignored up to the next ']', with no nesting. So "[Red]0.00" is not
      // a date, while "[h]:mm" is a date through the "mm" that follows.
      bracket = true;
    } else if (ch == u']') {
      bracket = false;
    } else if (!bracket && QStringLiteral("dmyhsDMYHS").contains(ch)) {
      return true;
    }
  }
  return false;
}

// The constructor reads the sheet list, the hidden names and the date styles. Each ReadSheet then
// parses one worksheet entry into a CellCollector and swaps in the shared texts.
class XlsxReader : public WorkbookReader {
 public:
  explicit XlsxReader(const QString& path) : WorkbookReader(path) {
    // package_ must exist before LoadWorkbook, which reads every entry through it.
    package_ = std::make_unique<XlsxPackage>(*this);
    LoadWorkbook();
  }

  QStringList SheetNames() override {
    QStringList names;
    for (const auto& s : sheets_) names << s.first;
    return names;
  }

  // Keeps the workbook's sheet order and leaves out every name recorded in hidden_.
  QStringList VisibleSheetNames() override {
    QStringList names;
    for (const auto& s : sheets_) {
      if (!hidden_.contains(s.first)) names << s.first;
    }
    return names;
  }

  SheetCells ReadSheet(const QString& name) override {
    auto it = std::find_if(sheets_.begin(), sheets_.end(),
                           [&](const auto& s) { return s.first == name; });
    // An unknown name goes to Fail with a message that names it.
    if (it == sheets_.end()) Fail(QStringLiteral("没有名为“%1”的工作表。").arg(name));
    CellCollector cells(*this, name);
    SheetParse parse;
    parse.reader = this;
    parse.cells = &cells;
    // Start and End receive parse as their data. Cells of type s hold their shared text numbers
    // until PutSharedTexts runs after the parse.
    package_->Parse(it->second, true, &parse, &SheetParse::Start, &SheetParse::End,
                    QStringLiteral("工作表“%1”").arg(name));
    PutSharedTexts(cells);
    return cells.Take();
  }

 private:
  // Worksheet: rows of cells, each with a position, a type and a <v> value or inline text.
  struct SheetParse : ParseState {
    XlsxReader* reader = nullptr;
    CellCollector* cells = nullptr;
    // Current row, 0-based. It is -1 before any <row>, and a <row> without a usable r attribute
    // takes row + 1.
    int row = -1;
    // Column given to a <c> without an r attribute: one past the previous cell of the row.
    int nextCol = 0;
    bool inCell = false;
    int cellRow = 0;
    int cellCol = 0;
    // The cell's t attribute, empty when absent. Value reads an empty or unknown type as a number.
    std::string type;
    bool date = false;  // the cell's style shows a date or time
    // Text of the cell's <v>. A second <v> replaces the first, since each one starts collecting
    // from empty.
    std::string v;
    bool hasV = false;
    // inInline is true while inside <is>. hasInline records that an <is> was seen, so an inline
    // cell without text still gives an empty string.
    bool inInline = false;
    bool hasInline = false;
    std::string inlineText;

    static void Start(void* data, const char* el, const char** attrs) {
      auto* s = static_cast<SheetParse*>(data);
      // When Enter returns false, OnStart is skipped for this element. End still calls Leave and
      // OnEnd.
      if (!s->Enter()) return;
      Safely(*s, [&] { s->OnStart(LocalName(el), attrs); });
    }
    static void End(void* data, const char* el) {
      auto* s = static_cast<SheetParse*>(data);
      s->Leave();
      Safely(*s, [&] { s->OnEnd(LocalName(el)); });
    }

    void OnStart(const char* el, const char** attrs) {
      if (std::strcmp(el, "c") == 0) {
        // Without r, the cell goes at the current row (row 0 when no <row> was seen yet) and the
        // next free column. A valid r overrides both.
        int r = std::max(row, 0), c = nextCol;
        const char* ref = Attribute(attrs, "r");
        // An empty r counts as absent. Only a non-empty reference that does not parse stops the
        // parse as damaged.
        if (ref && *ref && !ParseCellRef(ref, r, c)) {
          StopDamaged(QStringLiteral("单元格位置“%1”无法识别。").arg(QString::fromUtf8(ref)));
          return;
        }
        // ParseCellRef caps oversized references one past the limit, so they all stop here.
        if (r >= kMaxRows || c >= kMaxColumns) {
          StopTooLarge(
              QStringLiteral("单元格位置超出 %1 行 × %2 列。").arg(kMaxRows).arg(kMaxColumns));
          return;
        }
        // Following cells without r continue after this one, even when r jumped ahead. For
        // example, a cell at C followed by one without r lands in D.
        nextCol = c + 1;
        inCell = true;
        cellRow = r;
        cellCol = c;
        const char* t = Attribute(attrs, "t");
        type = t ? t : "";
        const char* style = Attribute(attrs, "s");
        date = false;
        // s indexes the cellXfs list loaded by LoadStyles. A non-number, a negative value or an
        // index past dateStyles_ leaves the cell as not a date.
        if (style && *style) {
          int i = -1;
          const auto res = std::from_chars(style, style + std::strlen(style), i);
          date = res.ec == std::errc() && i >= 0 && size_t(i) < reader->dateStyles_.size() &&
                 reader->dateStyles_[size_t(i)];
        }
        // All per-cell buffers are reset here, because nothing clears them when </c> closes.
        v.clear();
        inlineText.clear();
        hasV = hasInline = inInline = false;
        phonetic = 0;
      } else if (std::strcmp(el, "row") == 0) {
        // The row's r is a 1-based decimal, capped at kMaxRows + 1 so that an oversized value
        // trips the size check below.
        const char* r = Attribute(attrs, "r");
        qint64 n = 0;
        bool ok = r && *r;
        for (const char* d = r; ok && *d; ++d) {
          if (*d < '0' || *d > '9')
            ok = false;
          else
            n = std::min<qint64>(n * 10 + (*d - '0'), kMaxRows + 1);
        }
        // A missing, empty, non-digit or zero r falls back to the previous row plus one. Each new
        // row restarts the free column at 0.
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
          // Two limits are checked before a run is appended. The byte sizes are checked against
          // four bytes per character, the UTF-8 maximum. The exact character count is checked with
          // textChars for the new run. Runs of one <is> are concatenated.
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
        // The cell is stored only when </c> closes it, with whatever Value derives from the parts
        // collected since <c>.
        cells->Put(cellRow, cellCol, Value());
      }
    }

    // Chooses the value by type. inlineStr, s, b, d, str and e each have their own reading. Any
    // other type, including none, is read as a number, and SerialToDate turns it into a date when
    // the cell's style shows one.
    QVariant Value() {
      if (type == "inlineStr")
        return hasInline ? QVariant(QString::fromUtf8(inlineText)) : QVariant();
      // Apart from inline strings, a cell without <v> is empty, whatever its type.
      if (!hasV) return {};
      if (type == "s") {
        // The number stands in the cell until the texts the sheet uses are read after it.
        quint32 i = 0;
        const auto res = std::from_chars(v.data(), v.data() + v.size(), i);
        // The whole of v must be an unsigned decimal. Trailing characters or an overflow stop the
        // parse as damaged.
        if (res.ec != std::errc() || res.ptr != v.data() + v.size()) {
          StopDamaged(InvalidSharedText(QString::fromUtf8(v)));
          return {};
        }
        // Stored as quint32 so that PutSharedTexts can find these cells by their unsigned type.
        return QVariant::fromValue(i);
      }
      if (type == "b")
        return QVariant(QByteArray::fromRawData(v.data(), qsizetype(v.size())).trimmed() == "1");
      if (type == "d") {
        const QString iso = QString::fromUtf8(v).trimmed();
        const QDateTime when = QDateTime::fromString(iso, Qt::ISODate);
        // A value whose time is exactly 00:00 becomes a plain QDate. Any other time keeps the full
        // QDateTime.
        if (when.isValid())
          return when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when);
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        // Text that parses neither as a date-time nor as a date stays as the trimmed string.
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

  // Finds the workbook part through the package relationships, then reads that part's own
  // relationships for the shared strings and styles, each with a default beside the workbook. It
  // loads the styles and then lists the worksheets.
  void LoadWorkbook() {
    QString book = QStringLiteral("xl/workbook.xml");
    for (const auto& rel : package_->ReadRels(QStringLiteral("_rels/.rels"), QString())) {
      // The last officeDocument relationship wins. Without one, the default entry is used.
      if (rel.first.endsWith(QLatin1String("/officeDocument"))) book = rel.second;
    }
    // For "xl/workbook.xml", slash is 2, dir is "xl/" and the rels entry is
    // "xl/_rels/workbook.xml.rels". With no slash, slash is -1, dir is empty and the entry is
    // "_rels/workbook.xml.rels".
    const int slash = int(book.lastIndexOf(u'/'));
    const QString dir = book.left(slash + 1);
    const QString relsEntry =
        dir + QStringLiteral("_rels/") + book.mid(slash + 1) + QStringLiteral(".rels");
    const auto rels = package_->ReadRels(relsEntry, dir);
    for (const auto& rel : rels) {
      if (rel.first.endsWith(QLatin1String("/sharedStrings"))) stringsEntry_ = rel.second;
    }
    if (stringsEntry_.isEmpty()) stringsEntry_ = dir + QStringLiteral("sharedStrings.xml");
    QString stylesEntry = dir + QStringLiteral("styles.xml");
    for (const auto& rel : rels) {
      if (rel.first.endsWith(QLatin1String("/styles"))) stylesEntry = rel.second;
    }
    // Styles are loaded before any sheet is read, because SheetParse's date test indexes
    // dateStyles_.
    LoadStyles(stylesEntry);

    auto device = package_->OpenEntry(book, true);
    QXmlStreamReader xml(device.get());
    int depth = 0;
    while (!xml.atEnd()) {
      if (ReadNextBounded(xml, depth) != QXmlStreamReader::StartElement ||
          xml.name() != QLatin1String("sheet"))
        continue;
      const auto a = xml.attributes();
      // The sheet's relationship id selects a pair holding the type first and the entry second.
      const auto rel = rels.value(RelId(a));
      // Chart sheets and macro sheets have no cells to import.
      if (!rel.first.endsWith(QLatin1String("/worksheet"))) continue;
      // Sheets keep the order of the workbook's sheet elements.
      sheets_.push_back({a.value(QLatin1String("name")).toString(), rel.second});
      // "hidden" and "veryHidden" sheets are not shown.
      const auto state = a.value(QLatin1String("state"));
      // A missing state attribute counts as visible.
      if (!state.isEmpty() && state != QLatin1String("visible")) hidden_ << sheets_.back().first;
    }
    package_->CheckXml(xml, *device, book,
                       QStringLiteral("工作簿目录已损坏（%1）。").arg(xml.errorString()));
  }

  // Which cell styles show dates: <numFmts> codes by id, then <cellXfs> in order.
  void LoadStyles(const QString& entry) {
    // When no styles entry can be opened, dateStyles_ stays empty and every number stays a number.
    auto device = package_->OpenEntry(entry, false);
    if (!device) return;
    QHash<int, QString> codes;
    QXmlStreamReader xml(device.get());
    bool inCellXfs = false;
    int depth = 0;
    while (!xml.atEnd()) {
      const auto token = ReadNextBounded(xml, depth);
      // The end of cellXfs is checked before the start-element filter, so xf elements in other
      // lists never count.
      if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
        inCellXfs = false;
      if (token != QXmlStreamReader::StartElement) continue;
      const auto a = xml.attributes();
      if (xml.name() == QLatin1String("numFmt")) {
        // Each custom id maps to its code. An id with no numFmt looks up an empty code, so only
        // the fixed id ranges can make it a date.
        codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                     a.value(QLatin1String("formatCode")).toString());
      } else if (xml.name() == QLatin1String("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
        const int id = a.value(QLatin1String("numFmtId")).toInt();
        // One entry per xf, in order, so a cell's s attribute indexes this vector directly.
        dateStyles_.push_back(IsDateFormat(id, codes.value(id)));
      }
    }
    package_->CheckXml(xml, *device, entry, QStringLiteral("“%1”已损坏。").arg(entry));
  }

  static QString InvalidSharedText(const QString& number) {
    return QStringLiteral("共享文本的编号“%1”无效。").arg(number);
  }

  // Replaces the shared text numbers in the cells (the only unsigned values a sheet gives) by the
  // texts, reading from the table only the texts used.
  void PutSharedTexts(CellCollector& cells) {
    std::vector<quint32> wanted;
    cells.ForEachCell([&](QVariant& v) {
      if (v.typeId() == QMetaType::UInt) wanted.push_back(v.value<quint32>());
    });
    if (wanted.empty()) return;
    // Distinct indexes in ascending order. Example: cells holding 7, 2 and 7 give wanted {2, 7}.
    // The table read returns texts in that order, so texts[0] is text 2 and texts[1] is text 7.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const SharedStrings strings = ReadSharedStrings(*package_, stringsEntry_, wanted);
    // texts.size() counts the indexes found, so wanted[texts.size()] is the first index that was
    // not found.
    if (strings.texts.size() < wanted.size())
      Fail(InvalidSharedText(QString::number(wanted[strings.texts.size()])));
    cells.ForEachCell([&](QVariant& v) {
      if (v.typeId() != QMetaType::UInt) return;
      // lower_bound finds the cell's index in wanted. Its position is the position of its text.
      const auto at = std::lower_bound(wanted.begin(), wanted.end(), v.value<quint32>());
      v = strings.texts[size_t(at - wanted.begin())];
    });
  }

  std::unique_ptr<XlsxPackage> package_;
  // Names of sheets whose state was set to anything other than visible.
  QStringList hidden_;
  std::vector<std::pair<QString, QString>> sheets_;  // name, zip entry
  QString stringsEntry_;
  std::vector<bool> dateStyles_;  // by cell style index
};

}  // namespace

std::unique_ptr<WorkbookReader> OpenXlsxWorkbook(const QString& path) {
  return std::make_unique<XlsxReader>(path);
}

}  // namespace kv
