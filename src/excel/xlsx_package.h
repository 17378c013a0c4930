// The zip package of an .xlsx workbook: its parts streamed through the XML parsers, bounded.
#pragma once

#include <expat.h>
#include <zip.h>

#include <QHash>
#include <QIODevice>
#include <QPair>
#include <QString>
#include <QXmlStreamReader>
#include <memory>
#include <new>
#include <string>

#include "excel/cell_collector.h"
#include "excel/workbook_reader.h"

namespace kv {

// The most a part of the zip may unpack to.
constexpr qint64 kMaxPartBytes = qint64(256) << 20;

QString PartTooLarge(const QString& entry);

// The deepest nesting of XML elements a part may have.
constexpr int kMaxXmlDepth = 100;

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

// "x:c" -> "c": the main namespace may come with a prefix.
const char* LocalName(const char* name);
const char* Attribute(const char** attrs, const char* name);
// Characters (not bytes) in UTF-8 text.
qint64 Utf8Chars(const char* s, int len);

// collected with its length in characters, and the first reason to stop.
struct ParseState {
  XML_Parser parser = nullptr;
  QString stopTooLarge;  // refuses as too large
  QString stopDamaged;   // refuses as unreadable
  std::string text;
  qint64 textChars = 0;
  bool collecting = false;
  int phonetic = 0;  // depth inside <rPh>, whose runs are not part of the text

  int depth = 0;  // elements open

  // Every start handler calls Enter() first and returns when it is false; every end handler
  // calls Leave(). Real parts nest a dozen elements at most; a part nested far deeper is refused
  // before its depth costs memory.
  bool Enter() {
    if (++depth <= kMaxXmlDepth) return true;
    StopTooLarge(QStringLiteral("XML 元素嵌套超过 %1 层。").arg(kMaxXmlDepth));
    return false;
  }
  void Leave() { --depth; }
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

// readNext() of a small part read with the Qt parser, which stops with an error once elements
// nest deeper than kMaxXmlDepth. `depth` starts at 0.
QXmlStreamReader::TokenType ReadNextBounded(QXmlStreamReader& xml, int& depth);

// The parts of one workbook file. Failures throw ExcelError through `reader`, which outlives it.
class XlsxPackage {
 public:
  // Opens the zip; refuses a file that is none.
  explicit XlsxPackage(const WorkbookReader& reader);

  // Streams one part through expat as it is inflated. `what` names the part in messages.
  void Parse(const QString& entry, bool required, ParseState* state, XML_StartElementHandler start,
             XML_EndElementHandler end, const QString& what);
  // The part as a device; null when it is missing and not `required`.
  std::unique_ptr<ZipEntryDevice> OpenEntry(const QString& entry, bool required);
  // A small part (workbook list, relationships) read with the Qt parser.
  void CheckXml(const QXmlStreamReader& xml, const ZipEntryDevice& device, const QString& entry,
                const QString& damaged);
  // Relationship targets of a part, by id, resolved against the part's folder.
  QHash<QString, QPair<QString, QString>> ReadRels(const QString& relsEntry,
                                                   const QString& baseDir);

 private:
  struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
  };
  static void OnText(void* data, const char* s, int len);

  const WorkbookReader& reader_;
  std::unique_ptr<zip_t, ZipDiscard> zip_;
};

}  // namespace kv
