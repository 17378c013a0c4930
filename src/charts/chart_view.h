#pragma once

#include <QSize>
#include <QString>

#include "charts/chart_data.h"
#include "store/file_ops.h"

class QChart;

namespace kv {

// Qt Charts pictures of the chart data: titles, axes and legends in Chinese. Needs a
// QApplication (the offscreen platform is enough).

inline constexpr QSize kDefaultChartSize(1200, 750);

// A new chart for `content`; the caller owns it.
QChart* BuildChart(const ChartContent& content);

// The file types a chart is saved as, by the file's extension.
enum class ChartFormat { Png, Svg, Pdf };
// Throws ChartError naming the file for any other extension.
ChartFormat ChartFormatOf(const QString& path);

// Draws `content` at `size` and writes it to `path` in the format of its extension. The file
// appears only when complete (an existing one is replaced then); on failure it throws a
// StoreError naming the file (ChartError for a refused extension or size) and leaves what was
// there before.
void SaveChart(const ChartContent& content, const QString& path, QSize size = kDefaultChartSize,
               FileOps& ops = SystemFileOps());

// `content` drawn at `size` into a QPicture, returned as the picture's data (QPicture::setData
// reads it back), for pages that place the chart themselves: reports, where it stays vector with
// its text as text. Must run on the GUI thread; the picture may be played on any thread.
QByteArray ChartPictureData(const ChartContent& content, QSize size = kDefaultChartSize);

}  // namespace kv
