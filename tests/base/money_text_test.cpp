// Amounts of money as text: the styles the documents, lists and files use.
#include "platform/base/money_text.h"

#include <gtest/gtest.h>

using namespace vok;

namespace {
Decimal d(const char* text) { return Decimal::parse(text).value(); }
}  // namespace

// The default style is 12 characters wide with two places and right-aligned, so 1234.5 becomes
// four blanks and "1,234.50". An amount that does not fit fills the width with '#' instead of
// losing digits. The sign follows the dollar sign, as in "$-12.50".
TEST(MoneyText, EachStyleWritesItsPicture) {
  const MoneyStyle column{};                     // report columns
  const MoneyStyle dollars{.dollarSign = true};  // the quote
  const MoneyStyle invoiceText{
      .width = 15, .dollarSign = true, .trimmed = true};  // "Fuel surcharge of $1,234.50"
  const MoneyStyle exportCell{.width = 15, .trimmed = true, .blankZero = true};
  // With no places the decimal point goes as well, and halves still round away from zero: -1234.5
  // gives "-1,235".
  const MoneyStyle counted{.width = 24, .places = 0, .trimmed = true};
  struct Case {
    // Holds the source line of the row, so a failed check points at its case.
    int line;
    const char* amount;
    MoneyStyle style;
    const char* text;
  } cases[] = {
      {__LINE__, "1234.5", column, "    1,234.50"},
      {__LINE__, "-1234.5", column, "   -1,234.50"},
      {__LINE__, "0", column, "        0.00"},
      {__LINE__, "2.345", column, "        2.35"},  // half away from zero
      {__LINE__, "-2.345", column, "       -2.35"},
      {__LINE__, "123456789", column, "############"},  // wider than its column
      {__LINE__, "12.5", dollars, "      $12.50"},
      {__LINE__, "-12.5", dollars, "     $-12.50"},
      {__LINE__, "-1234.5", invoiceText, "$-1,234.50"},
      {__LINE__, "0", invoiceText, "$0.00"},
      {__LINE__, "1234567.891", exportCell, "1,234,567.89"},
      {__LINE__, "0", exportCell, ""},
      {__LINE__, "0.001", exportCell, "0.00"},  // blank only when zero before rounding
      {__LINE__, "0.001", MoneyStyle{.blankZero = true}, "        0.00"},
      {__LINE__, "1234", counted, "1,234"},
      {__LINE__, "-1234.5", counted, "-1,235"},
  };
  for (const auto& c : cases) EXPECT_EQ(moneyText(d(c.amount), c.style), c.text) << "line " << c.line;
}

// No grouping, padding or width, but the same rounding to two places. An amount that rounds to
// zero loses its sign: -0.004 gives "0.00".
TEST(MoneyText, PlainMoneyIsTheStoredForm) {
  struct Case {
    const char* amount;
    const char* text;
  } cases[] = {{"1234.5", "1234.50"}, {"-1234.5", "-1234.50"}, {"0", "0.00"},
               {"2.345", "2.35"},     {"-0.004", "0.00"},      {"1234567.891", "1234567.89"}};
  for (const auto& c : cases) EXPECT_EQ(plainMoney(d(c.amount)), c.text) << c.amount;
}
