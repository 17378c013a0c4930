#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace kv::test {

// Builds .xlsx files byte by byte, so that a test can make what no writer would: far cells,
// parts that unpack to a gigabyte, sizes that lie.
class RawXlsx {
 public:
  // A workbook of one sheet "表" whose part is xl/worksheets/sheet1.xml.
  RawXlsx() {
    Add("[Content_Types].xml",
        "<?xml version=\"1.0\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    Add("_rels/.rels",
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    Add("xl/workbook.xml",
        "<?xml version=\"1.0\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"表\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    Add("xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>");
  }

  static QByteArray SheetXml(const QByteArray& rows) {
    return "<?xml version=\"1.0\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
  }

  // A stored (uncompressed) entry.
  void Add(const QByteArray& name, const QByteArray& data) {
    entries_.append(
        {name, data, 0,
         quint32(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))),
         quint32(data.size())});
  }
  void Sheet(const QByteArray& rows) { Add("xl/worksheets/sheet1.xml", SheetXml(rows)); }
  // Replaces a part added before (the workbook list of the constructor, say).
  void Replace(const QByteArray& name, const QByteArray& data) {
    entries_.removeIf([&](const Entry& e) { return e.name == name; });
    Add(name, data);
  }

  // The sheet as `head`, then `chunk` repeated `times`, then `tail`, deflated without ever
  // holding the whole: the chunk is compressed once after a full flush and its bytes repeated.
  // `declaredSize` is what the zip claims the part unpacks to (0: the true size).
  void RepeatedSheet(const QByteArray& head, const QByteArray& chunk, qint64 times,
                     const QByteArray& tail, quint32 declaredSize = 0) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    auto feed = [&](const QByteArray& in, int flush) {
      QByteArray piece;
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
      z.avail_in = uInt(in.size());
      do {
        char buf[1 << 16];
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        deflate(&z, flush);
        piece.append(buf, int(sizeof buf - z.avail_out));
      } while (z.avail_out == 0);
      return piece;
    };
    out += feed(head, Z_FULL_FLUSH);
    const QByteArray once = feed(chunk, Z_FULL_FLUSH);
    const QByteArray again = feed(chunk, Z_FULL_FLUSH);  // no history: same bytes every time
    out += once;
    for (qint64 i = 1; i < times; ++i) out += again;
    out += feed(tail, Z_FINISH);
    deflateEnd(&z);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), uInt(head.size()));
    const uLong chunkCrc =
        crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()));
    for (qint64 i = 0; i < times; ++i) crc = crc32_combine(crc, chunkCrc, chunk.size());
    crc = crc32_combine(
        crc, crc32(0, reinterpret_cast<const Bytef*>(tail.data()), uInt(tail.size())), tail.size());
    const qint64 size = head.size() + chunk.size() * times + tail.size();
    entries_.append({"xl/worksheets/sheet1.xml", out, 8, quint32(crc),
                     declaredSize ? declaredSize : quint32(std::min<qint64>(size, 0xFFFFFFFE))});
  }

  void Write(const QString& path) const {
    QByteArray zip, central;
    for (const Entry& e : entries_) {
      const quint32 offset = quint32(zip.size());
      zip += Header(0x04034b50, e, false, 0);
      zip += e.name + e.data;
      central += Header(0x02014b50, e, true, offset) + e.name;
    }
    QByteArray end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, quint16(entries_.size()));
    Put16(end, quint16(entries_.size()));
    Put32(end, quint32(central.size()));
    Put32(end, quint32(zip.size()));
    Put16(end, 0);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(zip + central + end);
  }

 private:
  struct Entry {
    QByteArray name;
    QByteArray data;
    quint16 method;
    quint32 crc;
    quint32 size;
  };
  static void Put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
  static void Put32(QByteArray& b, quint32 v) {
    Put16(b, quint16(v & 0xFFFF));
    Put16(b, quint16(v >> 16));
  }
  static QByteArray Header(quint32 signature, const Entry& e, bool central, quint32 offset) {
    QByteArray b;
    Put32(b, signature);
    if (central) Put16(b, 20);  // made by
    Put16(b, 20);               // needed
    Put16(b, 0x0800);           // UTF-8 names
    Put16(b, e.method);
    Put16(b, 0);  // time
    Put16(b, 0x21);
    Put32(b, e.crc);
    Put32(b, quint32(e.data.size()));
    Put32(b, e.size);
    Put16(b, quint16(e.name.size()));
    Put16(b, 0);  // extra
    if (central) {
      Put16(b, 0);  // comment
      Put16(b, 0);  // disk
      Put16(b, 0);  // internal attributes
      Put32(b, 0);  // external attributes
      Put32(b, offset);
    }
    return b;
  }
  QList<Entry> entries_;
};

}  // namespace kv::test
