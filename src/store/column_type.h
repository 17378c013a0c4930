#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace kv {

// A column's declared type as the schema writes it ("short", "varchar(10)", "NUMERIC(4,1)", ...).
struct ColumnType {
  enum class Kind { Short, Integer, Single, Text, Decimal, Other };
  Kind kind = Kind::Other;
  int length = 0;     // Text: the most characters
  int precision = 0;  // Decimal: digits in all
  int scale = 0;      // Decimal: digits after the point

  static ColumnType Parse(const QString& declared);
  bool IsNumeric() const { return kind != Kind::Text && kind != Kind::Other; }
  // The CHECK expression that makes the store refuse what this type cannot hold.
  QString CheckExpression(const QString& quotedColumn) const;
  // Chinese description of what the column holds, for messages ("-32768 到 32767 之间的整数").
  QString Describe() const;
};

// A decimal number held exactly: value = units / 10^scale.
struct Decimal {
  qint64 units = 0;
  int scale = 0;
  QString ToString() const;
  double ToDouble() const;
};

// Parses plain decimal text ("120", "-3.25", "1e2" is refused) and rounds it half to even to
// `scale` digits after the point. Leading and trailing blanks are ignored.
std::optional<Decimal> ParseDecimal(const QString& text, int scale);
// Shortest text that reads back as the same double (so 75.015 stays "75.015").
QString ShortestText(double value);
// Rounds half to even to `scale` digits, on the decimal value the double was written as.
std::optional<Decimal> RoundDecimal(const QVariant& value, int scale);

// Converts a value for a column of this type: empty text and null give null; numbers are rounded
// half to even to the column's scale; text is checked against its length. Throws StoreError naming
// table, column and value when the type cannot hold the value.
QVariant ConvertForColumn(const ColumnType& type, const QVariant& value, const QString& table,
                          const QString& column);

// The text a value is shown as in grids, workbooks and listings: empty for null, whole numbers
// without a point, decimals in their shortest form.
QString DisplayText(const QVariant& value);

}  // namespace kv
