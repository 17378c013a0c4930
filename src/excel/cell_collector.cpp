// Spreadsheet serial numbers as dates.
#include "excel/cell_collector.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace kv {

QVariant SerialToDate(double serial) {
  if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return serial;
  const double days = std::floor(serial);
  const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
  const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
  if (ms == 0) return date;
  return QDateTime(date, QTime(0, 0).addMSecs(int(std::min<qint64>(ms, 86399999))));
}

// True for a number format that shows a date or a time: the built-in ones, or a format code

}  // namespace kv
