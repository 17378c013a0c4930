/*
 * Turns a ReportDocument into A4 PDF bytes in two passes. Layout walks the blocks in order,
 * measures text against the PDF device, cuts pages, and records each page as a list of Op drawing
 * steps. RenderReportPdf then paints each page's running header, its footer and its ops. Measuring
 * every page before painting any of them is what lets the footer print the total page count.
 * Layout keeps a single vertical cursor that every block moves down, and Need starts a new page
 * when the next piece does not fit.
 */
#include "reports/report_renderer.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <algorithm>
#include <functional>

namespace kv {
namespace {

// 720 device units per inch: ten per point, fine enough for text placed to a tenth of a point.
constexpr int kResolution = 720;
// At 720 units per inch a point is 10 units and a millimetre about 28.35, so the 18 mm side margin
// is about 510 units.
constexpr double kPoint = kResolution / 72.0;
constexpr double kMillimetre = kResolution / 25.4;

// One recorded drawing step. A Line reuses the fields: the rect's top-left and bottom-right
// corners are its ends, the font's point size carries the pen width in points, and flags 1 asks
// for a dashed pen. For Text, flags are Qt alignment and wrap flags.
struct Op {
  enum class Kind { Text, Line, Fill, Picture };
  Kind kind = Kind::Text;
  QRectF rect;
  QString text;
  QFont font;
  int flags = 0;
  QColor colour = Qt::black;
  QByteArray picture;
  QSizeF pictureSize;
};

using Page = std::vector<Op>;

QFont Font(double points, bool bold = false) {
  QFont f(ReportFontFamily());
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// Margins are 18 mm at the sides, 22 mm at the top and 20 mm at the bottom, so A4 (about 5953
// units wide) leaves a text width of about 4932 units. Holds a reference to the document, which
// must outlive it.
class Layout {
 public:
  explicit Layout(QPaintDevice* device, const ReportDocument& doc) : device_(device), doc_(doc) {
    pageSize_ = QSizeF(device->width(), device->height());
    left_ = 18 * kMillimetre;
    right_ = pageSize_.width() - 18 * kMillimetre;
    top_ = 22 * kMillimetre;
    bottom_ = pageSize_.height() - 20 * kMillimetre;
  }

  // Moves the pages out, so each Layout yields its pages once.
  std::vector<Page> Run() {
    NewPage();
    TitleBlock();
    for (const ReportBlock& b : doc_.blocks) Block(b);
    if (!doc_.rulesLine.isEmpty()) {
      Space(6 * kPoint);
      Text(doc_.rulesLine, Font(8), QColor(0x44, 0x44, 0x44));
    }
    return std::move(pages_);
  }

  double Left() const { return left_; }
  double Right() const { return right_; }

 private:
  double Width() const { return right_ - left_; }

  void NewPage() {
    pages_.emplace_back();
    y_ = top_;
  }
  void Space(double h) { y_ += h; }
  // Moves to a new page unless `h` more fits on this one.
  void Need(double h) {
    // The `y_ > top_ + 1` test stops a piece taller than a whole page from opening empty pages one
    // after another: on a fresh page it is placed anyway and runs past the bottom.
    if (y_ + h > bottom_ && y_ > top_ + 1) NewPage();
  }

  void Add(Op op) { pages_.back().push_back(std::move(op)); }

  // The box is 1e9 units tall, so only wrapping at `width` limits the measured height.
  double TextHeight(const QString& text, const QFont& font, double width, int flags) const {
    const QFontMetricsF m(font, device_);
    return m.boundingRect(QRectF(0, 0, width, 1e9), flags, text).height();
  }

  void Text(const QString& text, const QFont& font, QColor colour = Qt::black,
            int align = Qt::AlignLeft) {
    const int flags = align | Qt::TextWordWrap;
    const double h = TextHeight(text, font, Width(), flags);
    Need(h);
    Op op;
    op.kind = Op::Kind::Text;
    op.rect = QRectF(left_, y_, Width(), h);
    op.text = text;
    op.font = font;
    op.flags = flags;
    op.colour = colour;
    Add(op);
    y_ += h;
  }

  void TitleBlock() {
    Text(doc_.title, Font(20, true), Qt::black, Qt::AlignHCenter);
    Space(3 * kPoint);
    Text(doc_.scope, Font(13, true), Qt::black, Qt::AlignHCenter);
    Space(2 * kPoint);
    Text(doc_.examLine, Font(10.5), Qt::black, Qt::AlignHCenter);
    for (const QString& line : doc_.titleLines) Text(line, Font(9.5), Qt::black, Qt::AlignHCenter);
    Space(4 * kPoint);
    Rule(y_, 1.0);
    Space(8 * kPoint);
  }

  void Rule(double y, double widthPoints) {
    Op op;
    op.kind = Op::Kind::Line;
    op.rect = QRectF(QPointF(left_, y), QPointF(right_, y));
    op.font.setPointSizeF(widthPoints);  // the pen width, in points
    Add(op);
  }

  void Block(const ReportBlock& b) {
    switch (b.kind) {
      case ReportBlock::Kind::Heading: {
        // A heading never ends a page: keep room for a caption, a header and a few rows under it.
        Need(90 * kPoint);
        Space(6 * kPoint);
        Text(b.text, Font(14, true), QColor(0x1a, 0x3c, 0x6e));
        Space(4 * kPoint);
        break;
      }
      case ReportBlock::Kind::Subheading:
        Need(45 * kPoint);
        Space(4 * kPoint);
        Text(b.text, Font(11.5, true));
        Space(3 * kPoint);
        break;
      case ReportBlock::Kind::Paragraph:
        Text(b.text, Font(10));
        Space(3 * kPoint);
        break;
      case ReportBlock::Kind::Note:
        Text(b.text, Font(9), QColor(0x55, 0x55, 0x55));
        Space(3 * kPoint);
        break;
      case ReportBlock::Kind::PageBreak:
        // A break on a page with nothing on it yet does nothing, so repeated breaks never leave
        // blank pages.
        if (y_ > top_ + 1) NewPage();
        break;
      case ReportBlock::Kind::Table:
        Table(b.table);
        Space(6 * kPoint);
        break;
      case ReportBlock::Kind::Chart: {
        // The chart takes 92% of the text width and keeps its aspect ratio. For example, a size of
        // 800×400 gives w ≈ 4537 and h ≈ 2269 units. The max with 1.0 keeps a zero width from
        // dividing by zero.
        const double w = Width() * 0.92;
        const double h = w * b.chartSize.height() / std::max(1.0, b.chartSize.width());
        Need(h);
        Op op;
        op.kind = Op::Kind::Picture;
        op.rect = QRectF(left_ + (Width() - w) / 2, y_, w, h);
        op.picture = b.chart;
        op.pictureSize = b.chartSize;
        Add(op);
        y_ += h + 6 * kPoint;
        break;
      }
      case ReportBlock::Kind::Card:
        Card(b);
        break;
    }
  }

  struct TableShape {
    QFont font, headerFont;
    std::vector<double> widths;
    double headerHeight = 0;
    double rowHeight = 0;
  };

  // Makes at most three attempts. Say a table needs 6000 units against 4932: attempt 0 turns on
  // header wrapping. If attempt 1 still needs 6000, the scale becomes max(0.55, 4932/6000) ≈ 0.82.
  // Attempt 2 always finishes, because `attempt < 2` fails there, and a table still too wide is
  // then squeezed below.
  TableShape Shape(const ReportTable& t, double basePoints) const {
    TableShape s;
    const size_t columns = size_t(t.header.size());
    // Headers on one line if the table fits so; else headers wrap onto two lines; else the
    // whole table is set smaller (figures never wrap).
    double scale = 1.0;
    bool wrapHeaders = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
      s.font = Font(basePoints * scale);
      s.headerFont = Font(basePoints * scale, true);
      const QFontMetricsF m(s.font, device_);
      const QFontMetricsF hm(s.headerFont, device_);
      const double pad = 2.2 * kPoint * scale;
      s.widths.assign(columns, 0);
      for (size_t c = 0; c < columns; ++c) {
        const QString& h = t.header[int(c)];
        // With wrapped headers a column needs only the wider half of its header, split at (size +
        // 1) / 2: five characters split as 3 + 2.
        double w = wrapHeaders ? std::max(hm.horizontalAdvance(h.left((h.size() + 1) / 2)),
                                          hm.horizontalAdvance(h.mid((h.size() + 1) / 2)))
                               : hm.horizontalAdvance(h);
        // `value` gives an empty string for a missing cell, so rows shorter than the header still
        // measure.
        for (const QStringList& row : t.rows)
          w = std::max(w, m.horizontalAdvance(row.value(int(c))));
        s.widths[c] = w + 2 * pad;
      }
      double total = 0;
      for (double w : s.widths) total += w;
      if (total > Width() && attempt < 2) {
        if (!wrapHeaders) {
          wrapHeaders = true;
        } else {
          scale = std::max(0.55, scale * Width() / total);
        }
        continue;
      }
      // Spread the room left over the columns (a narrow table stays narrow), or squeeze the
      // last few points.
      if (total > Width() || total > Width() * 0.6) {
        // Tables wider than 60% of the text width are stretched or squeezed to fill it exactly: a
        // total of 3500 units gives a factor of about 1.41. A total of 2000 units (41%) keeps its
        // natural widths.
        const double factor = Width() / std::max(1.0, total);
        for (double& w : s.widths) w *= factor;
      }
      // One line of text plus 1.6 paddings; figures never wrap, so every body row has this one
      // height.
      s.rowHeight = m.height() + 2 * pad * 0.8;
      double hh = 0;
      for (size_t c = 0; c < columns; ++c) {
        // The header height is that of the tallest header once wrapped anywhere within its
        // column's width less padding.
        hh = std::max(hh, hm.boundingRect(QRectF(0, 0, s.widths[c] - 2 * pad + 0.5, 1e9),
                                          Qt::AlignCenter | Qt::TextWrapAnywhere, t.header[int(c)])
                              .height());
      }
      s.headerHeight = hh + 2 * pad * 0.8;
      break;
    }
    return s;
  }

  void Cell(const QRectF& rect, const QString& text, const QFont& font, int flags,
            QColor fill = QColor()) {
    if (fill.isValid()) {
      Op f;
      f.kind = Op::Kind::Fill;
      f.rect = rect;
      f.colour = fill;
      Add(f);
    }
    Op op;
    op.kind = Op::Kind::Text;
    // The text is inset by 1.8 points on each side inside the cell's own rect, which is the
    // column's full width.
    op.rect = rect.adjusted(1.8 * kPoint, 0, -1.8 * kPoint, 0);
    op.text = text;
    op.font = font;
    op.flags = flags;
    Add(op);
  }

  // Lays the cells out from `left_` by the shape's widths and returns the row's bottom edge. Only
  // header cells get a fill. The rule under a header is 0.8 points wide and under other rows 0.3
  // points.
  double RowLine(const TableShape& s, double y, double height, const QStringList& cells,
                 const ReportTable& t, bool header) {
    double x = left_;
    const QColor fill = header ? QColor(0xe3, 0xea, 0xf3) : QColor();
    for (size_t c = 0; c < s.widths.size(); ++c) {
      const QRectF rect(x, y, s.widths[c], height);
      int flags = Qt::AlignVCenter;
      if (header) {
        flags = Qt::AlignCenter | Qt::TextWrapAnywhere;
      } else {
        // Columns beyond `alignRight` are left-aligned.
        flags |= (c < t.alignRight.size() && t.alignRight[c]) ? Qt::AlignRight : Qt::AlignLeft;
      }
      Cell(rect, cells.value(int(c)), header ? s.headerFont : s.font, flags, fill);
      x += s.widths[c];
    }
    Op line;
    line.kind = Op::Kind::Line;
    line.rect = QRectF(QPointF(left_, y + height), QPointF(x, y + height));
    line.font.setPointSizeF(header ? 0.8 : 0.3);
    Add(line);
    return y + height;
  }

  // Tables may run across pages. Each new page repeats the caption with "（续）" and the header row.
  // Up to two body rows are reserved with the header, so a table with no rows reserves none.
  void Table(const ReportTable& t) {
    const TableShape s = Shape(t, 9);
    const QFont captionFont = Font(10, true);
    const double captionHeight =
        t.caption.isEmpty() ? 0 : TextHeight(t.caption, captionFont, Width(), Qt::TextWordWrap);
    // The caption, the header and the first row go together.
    Need(captionHeight + s.headerHeight + s.rowHeight * std::min<size_t>(2, t.rows.size()) +
         2 * kPoint);
    if (!t.caption.isEmpty()) {
      Text(t.caption, captionFont);
      Space(2 * kPoint);
    }
    y_ = RowLine(s, y_, s.headerHeight, t.header, t, true);
    for (const QStringList& row : t.rows) {
      // Unlike Need, this test breaks the page even near the top, so no body row ever crosses the
      // bottom margin.
      if (y_ + s.rowHeight > bottom_) {
        NewPage();
        if (!t.caption.isEmpty()) Text(t.caption + QStringLiteral("（续）"), captionFont);
        y_ = RowLine(s, y_, s.headerHeight, t.header, t, true);
      }
      y_ = RowLine(s, y_, s.rowHeight, row, t, false);
    }
  }

  // A card is a bordered box sized to half a page at most, never split.
  void Card(const ReportBlock& b) {
    const TableShape s = Shape(b.table, 9.5);
    const QFont titleFont = Font(13, true);
    const QFont lineFont = Font(10);
    const double pad = 4 * kPoint;
    double h = pad + TextHeight(b.text, titleFont, Width(), Qt::AlignHCenter) + 3 * kPoint;
    for (const QString& l : b.cardLines)
      h += TextHeight(l, lineFont, Width() - 2 * pad, Qt::TextWordWrap);
    h += 3 * kPoint + s.headerHeight + s.rowHeight * double(b.table.rows.size()) + pad;
    // Two cards a page, each on its own half, so that a cut through the middle parts them.
    const double half = (bottom_ - top_) / 2 - 12 * kPoint;
    const double box = std::max(h, half);
    Need(box + 8 * kPoint);
    const double top = y_;
    y_ += pad;
    Text(b.text, titleFont, Qt::black, Qt::AlignHCenter);
    Space(3 * kPoint);
    for (const QString& l : b.cardLines) Text(l, lineFont);
    Space(3 * kPoint);
    y_ = RowLine(s, y_, s.headerHeight, b.table.header, b.table, true);
    for (const QStringList& row : b.table.rows)
      y_ = RowLine(s, y_, s.rowHeight, row, b.table, false);
    // The cursor moves to at least the box's bottom edge, so a short card still fills its half and
    // the next card starts on the other half.
    y_ = std::max(y_ + pad, top + box);
    // Both the top and the bottom edge get a dashed grey line.
    for (double edge : {top, y_}) {
      Op op;
      op.kind = Op::Kind::Line;
      op.rect = QRectF(QPointF(left_, edge), QPointF(right_, edge));
      op.font.setPointSizeF(0.3);
      op.colour = QColor(0x99, 0x99, 0x99);
      op.flags = 1;  // dashed: the line to cut along
      Add(op);
    }
    y_ += 8 * kPoint;
  }

  QPaintDevice* device_;
  const ReportDocument& doc_;
  QSizeF pageSize_;
  double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  double y_ = 0;
  std::vector<Page> pages_;
};

// Replays one recorded step with its font, colour and flags as Layout stored them.
void Paint(QPainter& p, const Op& op) {
  switch (op.kind) {
    case Op::Kind::Text:
      p.setFont(op.font);
      p.setPen(op.colour);
      p.drawText(op.rect, op.flags, op.text);
      break;
    case Op::Kind::Line: {
      QPen pen(op.colour);
      // Converts the width stored as the font's point size back into device units.
      pen.setWidthF(op.font.pointSizeF() * kPoint);
      if (op.flags == 1) pen.setStyle(Qt::DashLine);
      p.setPen(pen);
      p.drawLine(op.rect.topLeft(), op.rect.bottomRight());
      break;
    }
    case Op::Kind::Fill:
      p.fillRect(op.rect, op.colour);
      break;
    case Op::Kind::Picture: {
      QPicture picture;
      picture.setData(op.picture.constData(), uint(op.picture.size()));
      p.save();
      p.translate(op.rect.topLeft());
      // Playing a picture scales it from its own resolution to the page's: undo that, then fit.
      p.scale(op.rect.width() / op.pictureSize.width() * picture.logicalDpiX() / kResolution,
              op.rect.height() / op.pictureSize.height() * picture.logicalDpiY() / kResolution);
      p.drawPicture(QPointF(0, 0), picture);
      p.restore();
      break;
    }
  }
}

}  // namespace

// Picks the first installed family from a list of CJK fonts, else the default font's family. The
// static is computed once on the first call, so fonts installed later are not picked up.
QString ReportFontFamily() {
  static const QString family = [] {
    const QStringList available = QFontDatabase::families();
    for (const char* name : {"WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "AR PL UMing CN",
                             "Noto Sans CJK SC", "Source Han Sans SC", "Droid Sans Fallback"}) {
      if (available.contains(QLatin1String(name))) return QString::fromLatin1(name);
    }
    return QFont().family();
  }();
  return family;
}

// Builds the whole PDF in memory. The inner scope destroys the painter and then the writer before
// the buffer is closed, which finishes the PDF in `bytes` before it is returned.
QByteArray RenderReportPdf(const ReportDocument& document) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setResolution(kResolution);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(document.title + QStringLiteral("：") + document.scope);
    pdf.setCreator(QStringLiteral("Kevomar"));

    // Layout measures against the writer itself, already set to 720 dpi, so the measured sizes
    // match what is painted.
    Layout layout(&pdf, document);
    const std::vector<Page> pages = layout.Run();
    const int count = int(pages.size());

    QPainter p(&pdf);
    p.setRenderHint(QPainter::Antialiasing);
    // The header text sits in a 6 mm band ending 12 mm from the top edge, with its rule one point
    // lower. The footer starts 12 mm above the bottom edge, inside the 20 mm bottom margin.
    const double headerY = 12 * kMillimetre;
    const double footerY = pdf.height() - 12 * kMillimetre;
    for (int i = 0; i < count; ++i) {
      // The writer starts with one page, so a new page is opened only between pages.
      if (i > 0) pdf.newPage();
      // The page's own header and footer, so that a loose page still says what it belongs to.
      const QRectF head(layout.Left(), headerY - 6 * kMillimetre, layout.Right() - layout.Left(),
                        6 * kMillimetre);
      p.setFont(Font(8.5));
      p.setPen(QColor(0x33, 0x33, 0x33));
      p.drawText(head, Qt::AlignLeft | Qt::AlignBottom,
                 document.title + QStringLiteral(" · ") + document.scope);
      p.drawText(head, Qt::AlignRight | Qt::AlignBottom, document.examLine);
      QPen pen(QColor(0x88, 0x88, 0x88));
      pen.setWidthF(0.5 * kPoint);
      p.setPen(pen);
      p.drawLine(QPointF(layout.Left(), headerY + kPoint),
                 QPointF(layout.Right(), headerY + kPoint));
      p.setPen(QColor(0x33, 0x33, 0x33));
      p.drawText(QRectF(layout.Left(), footerY, layout.Right() - layout.Left(), 6 * kMillimetre),
                 Qt::AlignHCenter | Qt::AlignTop,
                 QStringLiteral("第 %1 页 / 共 %2 页").arg(i + 1).arg(count));
      for (const Op& op : pages[size_t(i)]) Paint(p, op);
    }
  }
  buffer.close();
  return bytes;
}

}  // namespace kv
