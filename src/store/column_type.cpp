/*
 * Maps declared column types to rules and converts values to match them. Parse reads a declared
 * type such as varchar(20) or numeric(7,2) into a ColumnType. CheckExpression turns that into an
 * SQLite CHECK expression, and Describe into the range text used in refusal messages. Decimal
 * holds an exact count of 10^-scale units; ParseDecimal and RoundDecimal build one from text or
 * numbers with round-half-to-even. ConvertForColumn uses them to return the value to store or to
 * throw StoreError, and DisplayText and ShortestText give doubles their shortest round-tripping
 * text.
 */
#include "store/column_type.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "store/store_error.h"
#include "store/table_title.h"

namespace kv {
namespace {

// Plain repeated multiplication, for example Pow10(3) = 1000; zero or negative n gives 1.
qint64 Pow10(int n) {
  qint64 r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// Largest magnitude of a NUMERIC(p,s) column in units of 10^-s.
qint64 DecimalLimit(const ColumnType& t) { return Pow10(t.precision) - 1; }

// Characters as the length check counts them: a surrogate pair is one, as is a stray half.
qsizetype CodePoints(const QString& s) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < s.size(); ++i, ++n) {
    // For example, "a" followed by one emoji is three UTF-16 units and counts as 2.
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
  }
  return n;
}

}  // namespace

ColumnType ColumnType::Parse(const QString& declared) {
  ColumnType t;
  // Case and surrounding blanks are ignored. Text matching no pattern, such as "text" or
  // "varchar(x)", keeps a default ColumnType's kind.
  const QString d = declared.trimmed().toLower();
  if (d == QLatin1String("short") || d == QLatin1String("smallint")) {
    t.kind = Kind::Short;
  } else if (d == QLatin1String("integer") || d == QLatin1String("int")) {
    t.kind = Kind::Integer;
  } else if (d == QLatin1String("single")) {
    t.kind = Kind::Single;
  } else {
    static const QRegularExpression text(QStringLiteral("^varchar\\s*\\(\\s*(\\d+)\\s*\\)$"));
    static const QRegularExpression dec(
        QStringLiteral("^(numeric|decimal)\\s*\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)$"));
    if (auto m = text.match(d); m.hasMatch()) {
      t.kind = Kind::Text;
      t.length = m.captured(1).toInt();
    } else if (auto m2 = dec.match(d); m2.hasMatch()) {
      t.kind = Kind::Decimal;
      t.precision = m2.captured(2).toInt();
      t.scale = m2.captured(3).toInt();
    }
  }
  return t;
}

QString ColumnType::CheckExpression(const QString& c) const {
  // Each range check also tests typeof, so a text value in a numeric column fails the check rather
  // than passing by comparison.
  switch (kind) {
    case Kind::Short:
      return QStringLiteral("%1 IS NULL OR (typeof(%1)='integer' AND %1 BETWEEN -32768 AND 32767)")
          .arg(c);
    case Kind::Integer:
      return QStringLiteral(
                 "%1 IS NULL OR (typeof(%1)='integer' AND %1 BETWEEN -2147483648 AND 2147483647)")
          .arg(c);
    case Kind::Single:
      return QStringLiteral(
                 "%1 IS NULL OR (typeof(%1) IN ('integer','real') AND abs(%1) <= "
                 "3.4028234663852886e38)")
          .arg(c);
    case Kind::Text:
      // One multi-argument .arg(): a chained one would substitute inside a quoted name too.
      return QStringLiteral("%1 IS NULL OR (typeof(%1)='text' AND length(%1) <= %2)")
          .arg(c, QString::number(length));
    case Kind::Decimal: {
      // For numeric(5,2), the limit of 99999 units gives 999.99, and round(c, 2) = c refuses a
      // third decimal.
      const QString limit = Decimal{DecimalLimit(*this), scale}.ToString();
      return QStringLiteral(
                 "%1 IS NULL OR (typeof(%1) IN ('integer','real') AND abs(%1) <= %2 AND round(%1, "
                 "%3) = %1)")
          .arg(c, limit, QString::number(scale));
    }
    case Kind::Other:
      break;
  }
  return {};
}

QString ColumnType::Describe() const {
  switch (kind) {
    case Kind::Short:
      return QStringLiteral("-32768 到 32767 之间的整数");
    case Kind::Integer:
      return QStringLiteral("-2147483648 到 2147483647 之间的整数");
    case Kind::Single:
      return QStringLiteral("数字");
    case Kind::Text:
      return QStringLiteral("不超过 %1 个字符的文字").arg(length);
    case Kind::Decimal: {
      const QString limit = Decimal{DecimalLimit(*this), scale}.ToString();
      if (scale == 0) return QStringLiteral("-%1 到 %1 之间的整数").arg(limit);
      return QStringLiteral("-%1 到 %1 之间、最多 %2 位小数的数").arg(limit).arg(scale);
    }
    case Kind::Other:
      break;
  }
  return QStringLiteral("该列的类型");
}

// For units -5 and scale 2, digits "5" are padded to "005" and the point goes before the last two,
// giving -0.05.
QString Decimal::ToString() const {
  const bool negative = units < 0;
  QString digits = QString::number(negative ? -units : units);
  if (scale > 0) {
    if (digits.size() <= scale)
      digits = QString(scale + 1 - digits.size(), QLatin1Char('0')) + digits;
    digits.insert(digits.size() - scale, QLatin1Char('.'));
  }
  return negative ? QLatin1Char('-') + digits : digits;
}

double Decimal::ToDouble() const {
  // Both operands are exact and one division rounds once: the double the text reads as.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Up to 2^53 the units convert exactly, and 10^22 is the largest power of ten a double holds
  // exactly; outside those bounds the text is parsed instead.
  if (scale >= 0 && scale <= 22 && units >= -(qint64(1) << 53) && units <= (qint64(1) << 53))
    return double(units) / kPowers[scale];
  return ToString().toDouble();
}

namespace {

// ParseDecimal on a range of characters (QChar units or Latin-1 bytes), building no strings.
template <class Ch>
std::optional<Decimal> ParseDecimalChars(const Ch* b, const Ch* e, int scale) {
  auto space = [](Ch c) {
    // Widened through the unsigned type so a Latin-1 byte above 127 is not sign-extended.
    return QChar(char16_t(static_cast<std::make_unsigned_t<Ch>>(c))).isSpace();
  };
  auto digit = [](Ch c) { return c >= Ch('0') && c <= Ch('9'); };
  while (b < e && space(*b)) ++b;
  while (e > b && space(e[-1])) --e;
  bool negative = false;
  if (b < e && (*b == Ch('-') || *b == Ch('+'))) {
    negative = *b == Ch('-');
    ++b;
  }
  const Ch* whole = b;
  while (b < e && digit(*b)) ++b;
  const Ch* wholeEnd = b;
  const Ch* fraction = b;
  const Ch* fractionEnd = b;
  if (b < e && *b == Ch('.')) {
    fraction = ++b;
    while (b < e && digit(*b)) ++b;
    fractionEnd = b;
  }
  // Trailing characters, or no digit on either side of the point, refuse: "-" and "." fail, while
  // ".5" and "5." pass.
  if (b != e || (whole == wholeEnd && fraction == fractionEnd)) return std::nullopt;
  while (wholeEnd - whole > 1 && *whole == Ch('0')) ++whole;
  if ((wholeEnd - whole) + scale > 17) return std::nullopt;  // beyond any column of the store

  qint64 units = 0;
  for (const Ch* p = whole; p < wholeEnd; ++p) units = units * 10 + (*p - Ch('0'));
  const Ch* f = fraction;
  // Missing fraction digits count as zeros: "1.5" at scale 2 gives 150.
  for (int i = 0; i < scale; ++i) units = units * 10 + (f < fractionEnd ? *f++ - Ch('0') : 0);
  if (f < fractionEnd) {
    const int first = *f - Ch('0');
    const bool moreAfter = std::any_of(f + 1, fractionEnd, [](Ch c) { return c != Ch('0'); });
    // Rounds half to even on the dropped digits. At scale 2, "2.345" stays 234 units because 234
    // is even, "2.355" becomes 236, and "2.3451" becomes 235.
    if (first > 5 || (first == 5 && (moreAfter || units % 2 == 1))) ++units;
  }
  if (negative) units = -units;
  return Decimal{units, scale};
}

}  // namespace

std::optional<Decimal> ParseDecimal(const QString& input, int scale) {
  // QString's storage is read directly as UTF-16 units, with no copy.
  const char16_t* data = reinterpret_cast<const char16_t*>(input.constData());
  return ParseDecimalChars(data, data + input.size(), scale);
}

QString ShortestText(double value) {
  char buf[512];
  // to_chars in fixed form with no precision writes the shortest text that reads back as the same
  // double; "-0" is shown as 0.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc()) return QString::number(value, 'g', 17);
  QString s = QString::fromLatin1(buf, int(r.ptr - buf));
  if (s == QLatin1String("-0")) s = QStringLiteral("0");
  return s;
}

std::optional<Decimal> RoundDecimal(const QVariant& value, int scale) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
      const qint64 v = value.toLongLong();
      // Limits |v| to 10^(17-scale), so v * 10^scale stays within 10^17.
      if (std::llabs(v) > Pow10(17 - scale)) return std::nullopt;
      return Decimal{v * Pow10(scale), scale};
    }
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // Non-finite values and magnitudes above 10^15 refuse before formatting.
      if (!std::isfinite(d) || std::fabs(d) > 1e15) return std::nullopt;
      // The shortest text the double reads back from, parsed where it was written.
      char buf[64];
      const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
      if (r.ec != std::errc()) return ParseDecimal(ShortestText(d), scale);
      // This way 0.1 rounds as the text "0.1" rather than as its binary expansion.
      return ParseDecimalChars(static_cast<const char*>(buf), r.ptr, scale);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
      return ParseDecimal(value.toString(), scale);
    default:
      return std::nullopt;
  }
}

QVariant ConvertForColumn(const ColumnType& type, const QVariant& value, const QString& table,
                          const QString& column) {
  // Null, invalid and empty-string values all store as null.
  if (value.isNull() || !value.isValid()) return {};
  if ((value.typeId() == QMetaType::QString && value.toString().isEmpty())) return {};

  auto refuse = [&]() -> StoreError {
    return StoreError(QStringLiteral("%1的“%2”列不能保存“%3”：应为%4。")
                          .arg(TableTitle(table), column, DisplayText(value), type.Describe()));
  };

  switch (type.kind) {
    case ColumnType::Kind::Short:
    case ColumnType::Kind::Integer: {
      auto d = RoundDecimal(value, 0);
      const qint64 lo = type.kind == ColumnType::Kind::Short ? -32768 : -2147483648LL;
      const qint64 hi = type.kind == ColumnType::Kind::Short ? 32767 : 2147483647LL;
      // Half-even rounding at scale 0 applies first, so "2.5" stores 2 and "3.5" stores 4 before
      // the range test.
      if (!d || d->units < lo || d->units > hi) throw refuse();
      return QVariant(d->units);
    }
    case ColumnType::Kind::Decimal: {
      auto d = RoundDecimal(value, type.scale);
      if (!d || std::llabs(d->units) > DecimalLimit(type)) throw refuse();
      // Scale 0 stores an integer; other scales store the double nearest the rounded decimal.
      if (type.scale == 0) return QVariant(d->units);
      return QVariant(d->ToDouble());
    }
    case ColumnType::Kind::Single: {
      bool ok = false;
      const double d = value.typeId() == QMetaType::QString
                           ? value.toString().trimmed().toDouble(&ok)
                           : value.toDouble(&ok);
      // Bounded by float's largest value, but the double itself is returned, not narrowed.
      if (!ok || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw refuse();
      return QVariant(d);
    }
    case ColumnType::Kind::Text: {
      const QString s =
          value.typeId() == QMetaType::QString ? value.toString() : DisplayText(value);
      if (s.isEmpty()) return {};
      // The UTF-16 size is checked first; code points are counted only when it exceeds the length.
      if (s.size() > type.length && CodePoints(s) > type.length) throw refuse();
      return QVariant(s);
    }
    case ColumnType::Kind::Other:
      break;
  }
  return value;
}

QString DisplayText(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  // Doubles go through ShortestText in fixed notation, so large values are written out without an
  // exponent; everything else uses QVariant's own text.
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return ShortestText(value.toDouble());
    default:
      return value.toString();
  }
}

}  // namespace kv
