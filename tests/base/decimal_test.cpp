// Decimal: exact fixed-point arithmetic with half-away-from-zero rounding.
#include "platform/base/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>

using vok::Decimal;

namespace {

// Checks exact decimal arithmetic from parsing to printing: places are kept as written, rounding
// is half away from zero, and results that do not fit raise an exception. Most tests walk a table
// of texts and compare toString(), so the number of places is checked along with the value;
// comparing with == would miss it. This helper turns a table text into a Decimal and throws with
// the text in its message, so a mistyped case is not taken for a fault in the arithmetic.
Decimal dec(const char* text) {
  const auto parsed = Decimal::parse(text);
  if (!parsed) throw std::invalid_argument(std::string("test value does not parse: ") + text);
  return *parsed;
}

struct ParseCase {
  const char* text;
  std::optional<std::string> expected;  // toString(), nullopt = rejected
};

// Written places survive, so 3.10 stays 3.10, while a plus sign, leading zeros and the minus of
// -0.00 disappear. Exponents, thousands separators and spaces inside the number are refused, not
// read up to the first bad character.
TEST(Decimal, ParseKeepsWrittenPlacesAndRejectsJunk) {
  const ParseCase cases[] = {
      {"-12.345", "-12.345"},
      {"12", "12"},
      {".5", "0.5"},
      {"  7  ", "7"},
      {"\t3.10 ", "3.10"},
      {"+3.10", "3.10"},
      {"-0.00", "0.00"},
      {"12.", "12"},
      {"000123.4500", "123.4500"},
      // More than 18 places: rounded half away from zero at 18.
      {"0.1234567890123456785", "0.123456789012345679"},
      {"-0.1234567890123456785", "-0.123456789012345679"},
      {"12345678901234567890.12", "12345678901234567890.12"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12a", std::nullopt},
      {"1e5", std::nullopt},
      {"1,000", std::nullopt},
      {"- 5", std::nullopt},
      {"--5", std::nullopt},
      {"1 2", std::nullopt},
      {"999999999999999999999999999999999999999999", std::nullopt},  // beyond 128 bits
  };
  for (const auto& c : cases) {
    const auto parsed = Decimal::parse(c.text);
    if (!c.expected) {
      EXPECT_FALSE(parsed.has_value()) << '"' << c.text << '"';
    } else {
      // Must stop the test on failure, since the next line dereferences the result.
      ASSERT_TRUE(parsed.has_value()) << '"' << c.text << '"';
      EXPECT_EQ(parsed->toString(), *c.expected) << '"' << c.text << '"';
    }
  }
}

TEST(Decimal, IntegersAndUnits) {
  EXPECT_EQ(Decimal().toString(), "0");
  EXPECT_EQ(Decimal(-42).toString(), "-42");
  EXPECT_EQ(Decimal(9223372036854775807LL).toString(), "9223372036854775807");
  EXPECT_EQ(Decimal(18446744073709551615ULL).toString(), "18446744073709551615");
  // Units are the digits without the point: 1250 at 2 places is 12.50, and -5 at 3 places needs
  // zeros filled in to become -0.005.
  EXPECT_EQ(Decimal::fromUnits(1250, 2).toString(), "12.50");
  EXPECT_EQ(Decimal::fromUnits(-5, 3).toString(), "-0.005");
  EXPECT_EQ(Decimal::fromUnits(1, 18).toString(), "0.000000000000000001");
  // Units beyond 64 bits, with and without places and sign.
  const vok::Int128 big = static_cast<vok::Int128>(18446744073709551615ULL) * 10 + 7;
  EXPECT_EQ(Decimal::fromUnits(big, 0).toString(), "184467440737095516157");
  EXPECT_EQ(Decimal::fromUnits(-big, 3).toString(), "-184467440737095516.157");
  EXPECT_EQ(Decimal::fromUnits(static_cast<vok::Int128>(1) << 100, 18).toString(),
            "1267650600228.229401496703205376");
  // Places must lie between 0 and 18; both neighbours of that range are refused.
  EXPECT_THROW(Decimal::fromUnits(1, 19), std::invalid_argument);
  EXPECT_THROW(Decimal::fromUnits(1, -1), std::invalid_argument);
}

struct RescaleCase {
  const char* value;
  int places;
  const char* expected;
};

// Rounding looks at the whole dropped part at once. Going digit by digit would turn 2.4999 into
// 2.5 and then 3, where 2 is right. A carry may add a digit, as 9.995 becomes 10.00, and asking
// for more places appends zeros.
TEST(Decimal, RescaleRoundsHalfAwayFromZero) {
  const RescaleCase cases[] = {
      {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},
      {"3.5", 0, "4"},
      {"2.4999", 0, "2"},
      {"-2.4999", 0, "-2"},
      {"0.5", 0, "1"},
      {"-0.5", 0, "-1"},
      {"0.49", 0, "0"},
      {"-2.45", 1, "-2.5"},
      {"1.005", 2, "1.01"},
      {"1.0049", 2, "1.00"},
      {"1.2", 3, "1.200"},
      {"-1.2", 5, "-1.20000"},
      {"12345.6789", 2, "12345.68"},
      {"9.995", 2, "10.00"},
      {"-9.995", 2, "-10.00"},
      {"0.000000000000000005", 17, "0.00000000000000001"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dec(c.value).rescaled(c.places).toString(), c.expected) << c.value << " to " << c.places;
  EXPECT_THROW(dec("1").rescaled(19), std::invalid_argument);
}

TEST(Decimal, MoneyArithmeticStaysExact) {
  // Eleven 0.05 steps are exactly 0.55: no binary drift.
  Decimal total = dec("0.00");
  for (int i = 0; i < 11; ++i) total += dec("0.05");
  EXPECT_EQ(total.toString(), "0.55");
  EXPECT_EQ(total, dec("0.55"));

  EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
  // Starts without places and takes on two from the first addition, so the sum prints as 10.00.
  Decimal cents = 0;
  for (int i = 0; i < 1000; ++i) cents += dec("0.01");
  EXPECT_EQ(cents.toString(), "10.00");
}

struct ArithmeticCase {
  const char* a;
  char op;
  const char* b;
  const char* expected;
};

// A zero result keeps its places too: -1.50 + 1.5 is 0.00. Where a product would need more than 18
// places it is rounded to 18: 0.000000001 * 0.0000000015 has 19, and 1.5 units in the last place
// become 2. The last case has a product of 37 digits, far beyond 64 bits.
TEST(Decimal, ArithmeticPlaces) {
  // + and - keep the larger number of places; * adds them.
  const ArithmeticCase cases[] = {
      {"1.5", '+', "2.25", "3.75"},
      {"1", '-', "0.001", "0.999"},
      {"-1.50", '+', "1.5", "0.00"},
      {"1.25", '*', "0.2", "0.250"},
      {"-3", '*', "2.5", "-7.5"},
      {"-1.1", '*', "-1.1", "1.21"},
      {"128.20", '*', "3", "384.60"},
      {"0.000000001", '*', "0.0000000015", "0.000000000000000002"},
      {"99999999999999999999", '*', "99999999999999999", "9999999999999999899900000000000000001"},
  };
  for (const auto& c : cases) {
    Decimal result;
    switch (c.op) {
      case '+':
        result = dec(c.a) + dec(c.b);
        break;
      case '-':
        result = dec(c.a) - dec(c.b);
        break;
      default:
        result = dec(c.a) * dec(c.b);
        break;
    }
    EXPECT_EQ(result.toString(), c.expected) << c.a << ' ' << c.op << ' ' << c.b;
  }
}

TEST(Decimal, IntegersMixWithDecimals) {
  const Decimal price = dec("12.50");
  EXPECT_EQ((price * 3).toString(), "37.50");
  EXPECT_EQ((price - 2).toString(), "10.50");
  EXPECT_TRUE(price > 12);
  EXPECT_TRUE(0 == price - price);
}

struct DivideCase {
  const char* a;
  const char* b;
  int places;
  const char* expected;
};

// The sign is settled apart from the rounding, so -2 / 3 and 2 / -3 both give -0.67. Digits beyond
// the requested places still decide the result: 0.0149 gives 0.01 and 0.0150 gives 0.02. The last
// case divides by the smallest step and needs 38 digits.
TEST(Decimal, DivideRoundsHalfAwayFromZero) {
  const DivideCase cases[] = {
      {"1", "3", 4, "0.3333"},
      {"2", "3", 2, "0.67"},
      {"-2", "3", 2, "-0.67"},
      {"2", "-3", 2, "-0.67"},
      {"-2", "-3", 2, "0.67"},
      {"1", "8", 2, "0.13"},  // 0.125 exactly half
      {"-1", "8", 2, "-0.13"},
      {"10", "4", 0, "3"},
      {"-10", "4", 0, "-3"},
      {"100.00", "0.25", 2, "400.00"},
      {"1", "0.0003", 2, "3333.33"},
      // Dividend with more places than the result: digits are dropped.
      {"1234.5678", "1", 2, "1234.57"},
      {"0.0149", "1", 2, "0.01"},
      {"0.0150", "1", 2, "0.02"},
      {"-0.0150", "1", 2, "-0.02"},
      {"7.000000000000000001", "7", 0, "1"},
      {"1", "7", 18, "0.142857142857142857"},
      {"12345678901234567890", "0.000000000000000001", 0, "12345678901234567890000000000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dec(c.a).divide(dec(c.b), c.places).toString(), c.expected) << c.a << " / " << c.b;
}

// Dividing by zero does not throw, so a caller that must tell it from a true zero has to test the
// divisor first.
TEST(Decimal, DivideByZeroGivesZeroAtTheRequestedPlaces) {
  EXPECT_EQ(dec("5").divide(Decimal(), 2).toString(), "0.00");
  EXPECT_EQ(dec("-5.5").divide(dec("0.000"), 0).toString(), "0");
}

TEST(Decimal, CompareByValueWhateverThePlaces) {
  EXPECT_EQ(dec("1.5"), dec("1.50"));
  EXPECT_EQ(dec("-0.0"), dec("0"));
  EXPECT_NE(dec("1.5"), dec("1.51"));
  EXPECT_LT(dec("1.5"), dec("1.51"));
  EXPECT_LT(dec("-1.5"), dec("-1.49"));
  EXPECT_LT(dec("-0.5"), dec("0"));
  EXPECT_LT(dec("-1.5"), dec("-1"));
  EXPECT_GT(dec("2"), dec("1.999999999999999999"));
  EXPECT_GT(dec("-0.000000000000000001"), dec("-1"));
  EXPECT_TRUE((dec("3.10") <=> dec("3.1")) == 0);
  // Huge whole parts against many places must not overflow when aligned.
  const Decimal huge = Decimal::fromUnits(static_cast<vok::Int128>(1) << 120, 0);
  // Bringing 2^120 to 18 places would multiply it by 10^18, far past 128 bits, so a comparison
  // cannot simply scale both sides.
  EXPECT_GT(huge, dec("0.999999999999999999"));
  EXPECT_LT(-huge, dec("-0.999999999999999999"));
}

struct DoubleCase {
  double value;
  int places;
  const char* expected;
};

TEST(Decimal, FromDoubleRoundsTheShortestDecimalText) {
  const DoubleCase cases[] = {
      {2.675, 2, "2.68"},  // binary 2.67499999... but written 2.675
      {-2.675, 2, "-2.68"},
      {1.005, 2, "1.01"},
      {0.125, 2, "0.13"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.1, 1, "0.1"},
      {0.1, 3, "0.100"},
      {1e-7, 2, "0.00"},
      {123456.789, 1, "123456.8"},
      {0.0, 2, "0.00"},
      {-0.0, 2, "0.00"},
      {1e20, 0, "100000000000000000000"},
      {5e-324, 18, "0.000000000000000000"},
      {128.2, 2, "128.20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Decimal::fromDouble(c.value, c.places).toString(), c.expected) << c.value;
  EXPECT_THROW(Decimal::fromDouble(std::nan(""), 2), std::invalid_argument);
  EXPECT_THROW(Decimal::fromDouble(INFINITY, 2), std::invalid_argument);
  EXPECT_THROW(Decimal::fromDouble(1e300, 2), std::overflow_error);
  EXPECT_THROW(Decimal::fromDouble(1.0, 19), std::invalid_argument);
}

TEST(Decimal, Conversions) {
  EXPECT_EQ(dec("2.68").toDouble(), 2.68);
  EXPECT_EQ(dec("-0.1").toDouble(), -0.1);
  // toInt cuts off the fraction towards zero and does not round: 12.99 gives 12 and -12.99 gives
  // -12. Twenty nines exceed 64 bits and throw.
  EXPECT_EQ(dec("12.99").toInt(), 12);
  EXPECT_EQ(dec("-12.99").toInt(), -12);
  EXPECT_EQ(dec("0.5").toInt(), 0);
  EXPECT_THROW(dec("99999999999999999999").toInt(), std::overflow_error);
}

TEST(Decimal, SignAbsAndNegation) {
  EXPECT_EQ(dec("-3.50").sign(), -1);
  EXPECT_EQ(dec("0.00").sign(), 0);
  EXPECT_EQ(dec("0.01").sign(), 1);
  EXPECT_TRUE(dec("0.000").isZero());
  EXPECT_FALSE(dec("0.001").isZero());
  EXPECT_EQ(dec("-3.50").abs().toString(), "3.50");
  EXPECT_EQ((-dec("3.50")).toString(), "-3.50");
  EXPECT_EQ((-dec("-3.50")).toString(), "3.50");
}

// 128 signed bits reach about 1.7 * 10^38. The 38 nines, just under 10^38, still fit, but twice
// that does not, on either side of zero. Rescaling to 2 places multiplies the units by 100, and
// dividing by 0.1 makes the result ten times larger, so both overflow as well.
TEST(Decimal, OverflowThrowsInsteadOfWrapping) {
  const Decimal big = dec("99999999999999999999999999999999999999");  // 38 digits
  EXPECT_THROW(big * 10, std::overflow_error);
  EXPECT_THROW(big + big, std::overflow_error);
  EXPECT_THROW(-big - big, std::overflow_error);
  EXPECT_THROW(big.rescaled(2), std::overflow_error);
  EXPECT_THROW(big.divide(dec("0.1"), 0), std::overflow_error);
}

TEST(Decimal, StreamsItsText) {
  std::ostringstream out;
  out << dec("-1.20");
  EXPECT_EQ(out.str(), "-1.20");
}

}  // namespace
