// Dec<D, P>: record fields that always hold exactly P places.
#include <gtest/gtest.h>

#include "platform/base/decimal.h"

using vok::Dec;
using vok::Decimal;

namespace {

// Checks that a field with fixed places rounds whatever is stored in it, while arithmetic on it
// yields a Decimal with its own places that is rounded only when stored again. Text that cannot be
// read leaves the old value in place, and a value with too many digits is held but reported by
// fits(). This helper builds the exact operands; value() throws if a literal does not parse.
Decimal decimalOf(const char* text) { return Decimal::parse(text).value(); }

TEST(Dec, StartsAtZeroWithItsPlaces) {
  const Dec<7, 2> amount;
  EXPECT_EQ(amount.toSql(), "0.00");
  EXPECT_EQ(amount.value().places(), 2);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((Dec<9, 3>::digits), 9);
  EXPECT_EQ((Dec<9, 3>::places), 3);
  EXPECT_EQ((Dec<5, 0>().toSql()), "0");
}

// A double is rounded by the decimal it is written as: 2.675 gives 2.68 although its binary value
// lies just below. Rounding goes by magnitude, so negative values mirror positive ones.
TEST(Dec, AssignmentRoundsHalfAwayFromZeroIntoPlaces) {
  struct Case {
    Dec<9, 2> field;
    const char* expected;
  };
  const Case cases[] = {
      {Dec<9, 2>(2.675), "2.68"},
      {Dec<9, 2>(-2.675), "-2.68"},
      {Dec<9, 2>(128.2), "128.20"},
      {Dec<9, 2>(decimalOf("1.005")), "1.01"},
      {Dec<9, 2>(decimalOf("-1.005")), "-1.01"},
      {Dec<9, 2>(decimalOf("7")), "7.00"},
      {Dec<9, 2>(5), "5.00"},
      {Dec<9, 2>(-5LL), "-5.00"},
      {Dec<9, 2>(Dec<9, 3>(decimalOf("0.125"))), "0.13"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.field.toSql(), c.expected);

  Dec<5, 0> whole;
  whole = -2.5;
  EXPECT_EQ(whole.toSql(), "-3");
  whole = decimalOf("2.5");
  EXPECT_EQ(whole.toSql(), "3");
  whole = 12;
  EXPECT_EQ(whole.toSql(), "12");
  whole.set(decimalOf("0.4"));
  EXPECT_EQ(whole.toSql(), "0");
}

TEST(Dec, ArithmeticGoesThroughDecimal) {
  Dec<7, 2> rate = decimalOf("1.10");
  Dec<7, 2> weight = 2.205;  // stored as 2.21
  const Decimal sum = rate + weight;
  // The product keeps all four places, 1.10 * 2.21 = 2.4310, and loses two only when stored in
  // charge below. The later steps start from that stored 2.43: adding 0.005 makes 2.435, which is
  // stored as 2.44.
  const Decimal product = rate * weight;
  EXPECT_EQ(sum.toString(), "3.31");
  EXPECT_EQ(product.toString(), "2.4310");
  Dec<7, 2> charge = rate * weight;
  EXPECT_EQ(charge.toSql(), "2.43");
  charge += decimalOf("0.005");
  EXPECT_EQ(charge.toSql(), "2.44");
  charge -= 1;
  EXPECT_EQ(charge.toSql(), "1.44");
  charge *= 3;
  EXPECT_EQ(charge.toSql(), "4.32");
  EXPECT_TRUE(rate < weight);
  EXPECT_TRUE(rate == decimalOf("1.1"));
  EXPECT_TRUE(charge != 0);
  EXPECT_EQ(rate.value().divide(weight, 4).toString(), "0.4977");
}

TEST(Dec, FiveCentStepsStayExact) {
  Dec<7, 2> total;
  const Dec<7, 2> step = 0.05;
  for (int i = 0; i < 11; ++i) total += step;
  EXPECT_EQ(total.toSql(), "0.55");
  EXPECT_TRUE(total == decimalOf("0.55"));
}

// The field starts at 9.99 so that a refused text, which keeps the old value, can be told from an
// empty one, which succeeds and sets zero. Exponents are accepted here, though Decimal::parse
// refuses them.
TEST(Dec, FromSql) {
  struct Case {
    const char* text;
    bool ok;
    const char* expected;  // value afterwards (starting from 9.99)
  };
  const Case cases[] = {
      {"128.2", true, "128.20"},   {" 3.14159 ", true, "3.14"}, {"-0.005", true, "-0.01"},
      {"42", true, "42.00"},       {"", true, "0.00"},          {"   ", true, "0.00"},
      {"1.5E+3", true, "1500.00"}, {"+2.5e-1", true, "0.25"},   {"junk", false, "9.99"},
      {"1.2.3", false, "9.99"},    {"nan", false, "9.99"},      {"1e400", false, "9.99"},
  };
  for (const auto& c : cases) {
    Dec<9, 2> field = decimalOf("9.99");
    EXPECT_EQ(field.fromSql(c.text), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(field.toSql(), c.expected) << '"' << c.text << '"';
  }
}

// Five digits with two places leave three before the point, so 999.99 is the limit in both
// directions.
TEST(Dec, FitsItsDigits) {
  Dec<5, 2> field = decimalOf("999.99");
  EXPECT_TRUE(field.fits());
  field = decimalOf("-999.99");
  EXPECT_TRUE(field.fits());
  field = decimalOf("999.995");  // rounds up to 1000.00: one digit too many
  EXPECT_FALSE(field.fits());
  field = 1000;
  EXPECT_FALSE(field.fits());
  field.clear();
  EXPECT_TRUE(field.fits());
  EXPECT_EQ(field.toSql(), "0.00");
}

}  // namespace

// Typed or imported text too big for exact arithmetic at the field's places is not a
// value: fromSql refuses it and keeps the old value instead of throwing.
TEST(Dec, FromSqlRefusesNumbersTooBigToHold) {
  // At two places the 38 nines would need 40 digits, and 128 bits hold no more than about 1.7 *
  // 10^38.
  vok::Dec<7, 2> charge(vok::Decimal(12));
  EXPECT_FALSE(charge.fromSql("99999999999999999999999999999999999999"));
  EXPECT_FALSE(charge.fromSql("-99999999999999999999999999999999999999"));
  EXPECT_EQ(charge.toSql(), "12.00");
  EXPECT_TRUE(charge.fromSql("99999.99"));
  EXPECT_TRUE(charge.fits());
}
