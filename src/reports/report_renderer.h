#pragma once

#include <QByteArray>
#include <QString>

#include "reports/report_document.h"

namespace kv {

// The family every report is set in: the first CJK font found whose PDF text reads back as the
// characters drawn (some map a character and a radical to one glyph, and text extraction then
// gives the radical). Call once on the GUI thread before drawing on others.
QString ReportFontFamily();

// Lays `document` out on A4 pages and returns the PDF: the scope and exam in every page's
// header, "第 i 页 / 共 n 页" in every footer, table rows never split, a table's header repeated
// on every page it runs onto, charts as vector drawings, the font embedded. Needs a
// QGuiApplication; any thread may call it.
QByteArray RenderReportPdf(const ReportDocument& document);

}  // namespace kv
