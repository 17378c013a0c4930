// The zip package of an .xlsx workbook and the streaming of its parts.
#include "excel/xlsx_package.h"

#include <QFile>
#include <QStringList>
#include <cstring>
#include <vector>

#include "excel/excel_error.h"

namespace kv {

// kMaxPartBytes >> 20 gives the limit in MB: 256.
QString PartTooLarge(const QString& entry) {
  return QStringLiteral("“%1”解压后超过 %2 MB。").arg(entry).arg(kMaxPartBytes >> 20);
}

// "x:c" -> "c": the main namespace may come with a prefix.
const char* LocalName(const char* name) {
  // strrchr takes the last colon, so only the final segment is kept.
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

// attrs is expat's null-terminated array of names at even places and values at odd places. Names
// are matched without their prefix, and a missing attribute gives null.
const char* Attribute(const char** attrs, const char* name) {
  for (; *attrs; attrs += 2) {
    if (std::strcmp(LocalName(attrs[0]), name) == 0) return attrs[1];
  }
  return nullptr;
}

// Characters (not bytes) in UTF-8 text.
qint64 Utf8Chars(const char* s, int len) {
  qint64 n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx): the three bytes of 中 count 1.
  for (int i = 0; i < len; ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  return n;
}

QXmlStreamReader::TokenType ReadNextBounded(QXmlStreamReader& xml, int& depth) {
  const auto token = xml.readNext();
  // raiseError makes atEnd() true, so the caller's loop ends and CheckXml then refuses the part.
  if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth) {
    xml.raiseError(QStringLiteral("XML 元素嵌套超过 %1 层").arg(kMaxXmlDepth));
  } else if (token == QXmlStreamReader::EndElement) {
    --depth;
  }
  return token;
}

XlsxPackage::XlsxPackage(const WorkbookReader& reader) : reader_(reader) {
  int err = 0;
  const QByteArray file = QFile::encodeName(reader.path());
  zip_.reset(zip_open(file.constData(), ZIP_RDONLY, &err));
  if (!zip_) reader.Fail(QStringLiteral("文件已损坏或不是 Excel 工作簿。"));
}

void XlsxPackage::OnText(void* data, const char* s, int len) {
  auto* state = static_cast<ParseState*>(data);
  // Character data reaches Collect only through Safely, so no exception crosses expat.
  Safely(*state, [&] { state->Collect(s, len); });
}

void XlsxPackage::Parse(const QString& entry, bool required, ParseState* state,
                        XML_StartElementHandler start, XML_EndElementHandler end,
                        const QString& what) {
  auto device = OpenEntry(entry, required);
  if (!device) return;
  // The parser is freed on every way out, throws included.
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(
      XML_ParserCreate("UTF-8"), XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  // Lets StopTooLarge and StopDamaged halt this parser from inside a handler.
  state->parser = parser.get();
  XML_SetUserData(parser.get(), state);
  XML_SetElementHandler(parser.get(), start, end);
  XML_SetCharacterDataHandler(parser.get(), &XlsxPackage::OnText);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const qint64 n = device->ReadChunk(buffer.data(), qint64(buffer.size()));
    // ReadChunk returns -1 for both the size limit and a zip error, so tooLarge is asked first to
    // pick the right refusal.
    if (device->tooLarge()) reader_.TooLarge(PartTooLarge(entry));
    if (n < 0) reader_.Fail(QStringLiteral("%1的内容已损坏（无法解压）。").arg(what));
    // A read of zero bytes is the end: the final XML_Parse call lets expat report a document that
    // was cut short.
    const bool last = n == 0;
    if (XML_Parse(parser.get(), buffer.data(), int(n), last) == XML_STATUS_ERROR) {
      // A stopped parser also returns an error, so a reason saved by a handler wins over expat's
      // generic message.
      if (!state->stopTooLarge.isEmpty()) reader_.TooLarge(state->stopTooLarge);
      if (!state->stopDamaged.isEmpty()) reader_.Fail(state->stopDamaged);
      reader_.Fail(
          QStringLiteral("%1的内容已损坏（%2）。")
              .arg(what, QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get())))));
    }
    if (last) break;
  }
}

std::unique_ptr<ZipEntryDevice> XlsxPackage::OpenEntry(const QString& entry, bool required) {
  const QByteArray n = entry.toUtf8();
  zip_int64_t index = zip_name_locate(zip_.get(), n.constData(), 0);
  // An exact name is tried first, then one matched without regard to case.
  if (index < 0) index = zip_name_locate(zip_.get(), n.constData(), ZIP_FL_NOCASE);
  if (index < 0) {
    if (required) reader_.Fail(QStringLiteral("缺少“%1”。").arg(entry));
    return nullptr;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  // A declared size over the limit is refused before inflating; the device still counts the real
  // bytes, since a declared size may be wrong.
  if (zip_stat_index(zip_.get(), zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      st.size > zip_uint64_t(kMaxPartBytes)) {
    reader_.TooLarge(PartTooLarge(entry));
  }
  zip_file_t* f = zip_fopen_index(zip_.get(), zip_uint64_t(index), 0);
  if (!f) reader_.Fail(QStringLiteral("无法解压“%1”。").arg(entry));
  return std::make_unique<ZipEntryDevice>(f);
}

void XlsxPackage::CheckXml(const QXmlStreamReader& xml, const ZipEntryDevice& device,
                           const QString& entry, const QString& damaged) {
  if (device.tooLarge()) reader_.TooLarge(PartTooLarge(entry));
  if (xml.hasError() || device.failed()) reader_.Fail(damaged);
}

QHash<QString, QPair<QString, QString>> XlsxPackage::ReadRels(const QString& relsEntry,
                                                              const QString& baseDir) {
  QHash<QString, QPair<QString, QString>> rels;
  auto device = OpenEntry(relsEntry, false);
  if (!device) return rels;
  QXmlStreamReader xml(device.get());
  int depth = 0;
  while (!xml.atEnd()) {
    if (ReadNextBounded(xml, depth) != QXmlStreamReader::StartElement ||
        xml.name() != QLatin1String("Relationship"))
      continue;
    const auto a = xml.attributes();
    QString target = a.value(QLatin1String("Target")).toString();
    // A leading slash makes the target absolute within the zip; otherwise it is joined to baseDir,
    // so "../media/a.png" under "xl/drawings/" becomes "xl/media/a.png".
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
  // Checked after the loop, because a limit hit or a damaged stream only ends the loop early.
  CheckXml(xml, *device, relsEntry, QStringLiteral("“%1”已损坏。").arg(relsEntry));
  return rels;
}

}  // namespace kv
