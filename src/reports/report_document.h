#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// What a report says, before it is laid out on pages: a title block, then blocks in reading
// order. Plain data, so a document built on the GUI thread can be drawn on any other.

struct ReportTable {
  QString caption;     // a bold line above the table, kept with its first rows
  QStringList header;  // repeated at the top of every page the table runs onto
  std::vector<QStringList> rows;
  std::vector<bool> alignRight;  // per column; figures are right-aligned
};

struct ReportBlock {
  enum class Kind { Heading, Subheading, Paragraph, Note, Table, Chart, PageBreak, Card };
  Kind kind = Kind::Paragraph;
  QString text;  // heading, paragraph and note text; a card's title
  ReportTable table;
  QByteArray chart;  // a QPicture's data, drawn at `chartSize`; scaled to the page width
  QSizeF chartSize;
  QStringList cardLines;  // a card: lines above its table; the card never breaks across pages
};

struct ReportDocument {
  QString title;           // "全片报告", "学校报告", ...
  QString scope;           // what the report is about, shown in every page's header
  QString examLine;        // exam name and date
  QStringList titleLines;  // under the title: basis and the like
  std::vector<ReportBlock> blocks;
  QString rulesLine;  // the last line: the rules the figures follow

  void Heading(const QString& text) { Add(ReportBlock::Kind::Heading, text); }
  void Subheading(const QString& text) { Add(ReportBlock::Kind::Subheading, text); }
  void Paragraph(const QString& text) { Add(ReportBlock::Kind::Paragraph, text); }
  void Note(const QString& text) { Add(ReportBlock::Kind::Note, text); }
  void PageBreak() { Add(ReportBlock::Kind::PageBreak, {}); }
  void Table(ReportTable table) {
    ReportBlock b;
    b.kind = ReportBlock::Kind::Table;
    b.table = std::move(table);
    blocks.push_back(std::move(b));
  }
  void Chart(QByteArray picture, QSizeF size) {
    if (picture.isEmpty()) return;
    ReportBlock b;
    b.kind = ReportBlock::Kind::Chart;
    b.chart = std::move(picture);
    b.chartSize = size;
    blocks.push_back(std::move(b));
  }
  void Card(const QString& title, const QStringList& lines, ReportTable table) {
    ReportBlock b;
    b.kind = ReportBlock::Kind::Card;
    b.text = title;
    b.cardLines = lines;
    b.table = std::move(table);
    blocks.push_back(std::move(b));
  }

 private:
  void Add(ReportBlock::Kind kind, const QString& text) {
    ReportBlock b;
    b.kind = kind;
    b.text = text;
    blocks.push_back(std::move(b));
  }
};

}  // namespace kv
