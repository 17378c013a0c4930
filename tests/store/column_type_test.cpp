/*
 * Tests parsing and formatting of fixed-point decimals, parsing of declared column types,
 * character-length checks on text columns, the display text of values, and password hashing and
 * verification.
 */
#include "store/column_type.h"

#include <gtest/gtest.h>

#include <random>

#include "store/password.h"
#include "store/store_error.h"

namespace kv {
namespace {

// Rounding works on the written digits, not on a binary double. "75.015" at scale 2 drops a lone 5
// after the odd digit 1 and rounds up to 75.02; "75.025" keeps the even digit 2; "75.0251" has
// digits past the 5, so it rounds up to 75.03. 17 integer digits are accepted and 18 are refused,
// and 16 digits at scale 2 (18 in all) are refused too. A result of zero, as in "-0.04", drops its
// sign.
TEST(ParseDecimal, RoundsHalfToEvenOnTheWrittenDigits) {
  struct Case {
    const char* text;
    int scale;
    const char* out;  // nullptr: refused
  };
  const Case cases[] = {
      {"120.5", 0, "120"},
      {"121.5", 0, "122"},
      {"-120.5", 0, "-120"},
      {"0.5", 0, "0"},
      {"1.5", 0, "2"},
      {"75.015", 2, "75.02"},
      {"75.025", 2, "75.02"},
      {"75.0251", 2, "75.03"},
      {"3", 2, "3.00"},
      {".5", 1, "0.5"},
      {"+7", 0, "7"},
      {" 8 ", 0, "8"},
      {"abc", 0, nullptr},
      {"1e3", 0, nullptr},
      {"", 0, nullptr},
      {"1.2.3", 1, nullptr},
      {"-", 0, nullptr},
      {"007.50", 1, "7.5"},
      {"-0.04", 1, "0.0"},
      {"\u30008\u3000", 0, "8"},
      {"12345678901234567", 0, "12345678901234567"},
      {"123456789012345678", 0, nullptr},
      {"1234567890123456", 2, nullptr},
  };
  for (const auto& c : cases) {
    auto d = ParseDecimal(QString::fromUtf8(c.text), c.scale);
    if (!c.out) {
      EXPECT_FALSE(d.has_value()) << c.text;
    } else {
      ASSERT_TRUE(d.has_value()) << c.text;
      EXPECT_EQ(d->ToString(), QString::fromUtf8(c.out)) << c.text;
    }
  }
}

TEST(Decimal, ToDoubleIsTheDoubleItsTextReadsAs) {
  // A fixed seed makes the random values the same on every run.
  std::mt19937_64 random(7);
  // Above 2^53 a double cannot hold every integer, so edge - 1, edge and edge + 1 test how the
  // conversion rounds.
  const qint64 edge = qint64(1) << 53;
  std::vector<qint64> units = {
      0, 1, -1, 5, 75015, 7501500, edge - 1, edge, edge + 1, -edge - 1, 99999999999999999};
  for (int i = 0; i < 2000; ++i)
    units.push_back(qint64(random() % 2000000000000000000) - 999999999999999999);
  for (const qint64 u : units) {
    for (int scale = 0; scale <= 7; ++scale) {
      const Decimal d{u, scale};
      EXPECT_EQ(d.ToDouble(), d.ToString().toDouble()) << d.ToString().toStdString();
    }
  }
}

TEST(ColumnType, TextLengthCountsCharactersNotUtf16Units) {
  const ColumnType name = ColumnType::Parse("varchar(3)");
  // U+20000 lies outside the Basic Multilingual Plane, so QString stores it as a surrogate pair.
  const QString pair = QString::fromUcs4(U"\U00020000");  // one character, two UTF-16 units
  EXPECT_EQ(ConvertForColumn(name, pair + pair + pair, "T", "c").toString(), pair + pair + pair);
  // Three such characters fit varchar(3) though they take six UTF-16 units, while a fourth
  // character is refused.
  EXPECT_THROW(ConvertForColumn(name, pair + pair + pair + "a", "T", "c"), StoreError);
  EXPECT_THROW(ConvertForColumn(name, QStringLiteral("abcd"), "T", "c"), StoreError);
}

TEST(ColumnType, ParsesDeclaredTypesAndShowsValues) {
  EXPECT_EQ(ColumnType::Parse("short").kind, ColumnType::Kind::Short);
  EXPECT_EQ(ColumnType::Parse("smallint").kind, ColumnType::Kind::Short);
  EXPECT_EQ(ColumnType::Parse("int").kind, ColumnType::Kind::Integer);
  EXPECT_EQ(ColumnType::Parse("varchar(6)").length, 6);
  const auto n = ColumnType::Parse("NUMERIC(5,2)");
  EXPECT_EQ(n.kind, ColumnType::Kind::Decimal);
  EXPECT_EQ(n.precision, 5);
  EXPECT_EQ(n.scale, 2);
  EXPECT_EQ(ColumnType::Parse("decimal(4,1)").scale, 1);

  EXPECT_EQ(DisplayText(QVariant()), "");
  EXPECT_EQ(DisplayText(QVariant(qint64(42))), "42");
  EXPECT_EQ(DisplayText(QVariant(75.01)), "75.01");
  // A double shows all the digits it needs to read back the same value.
  EXPECT_EQ(DisplayText(QVariant(0.1 + 0.2)), "0.30000000000000004");
  EXPECT_EQ(DisplayText(QVariant(-0.0)), "0");
}

TEST(Password, HashesVerifyAndNeverEqualThePassword) {
  const QString h = HashPassword("pelto");
  EXPECT_TRUE(h.startsWith("$argon2id$"));
  EXPECT_LE(h.size(), 128);
  EXPECT_TRUE(VerifyPassword("pelto", h));
  EXPECT_FALSE(VerifyPassword("Pelto", h));
  // A stored clear-text password never verifies, not even against itself.
  EXPECT_FALSE(VerifyPassword("pelto", "pelto"));  // a clear-text value is no hash
  EXPECT_FALSE(VerifyPassword("", ""));
  // Two hashes of the same password differ because each has its own salt.
  EXPECT_NE(HashPassword("pelto"), h);  // salted
}

}  // namespace
}  // namespace kv
