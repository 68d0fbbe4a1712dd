// The value formats and line rules of the customer transfer files.
#include "integration/transfer/transfer_format.h"

#include <gtest/gtest.h>

using namespace vok::integration;

namespace {

// Halves round away from zero on the decimal digits: 12.345 gives 12.35 and -12.345 gives -12.35.
// The 9.995 row catches rounding through a double, whose nearest value lies just below 9.995 and
// would print 9.99. A negative that rounds to nothing loses its sign, so -0.004 gives 0.00.
TEST(TransferFormat, ValuesAsTheFilesWriteThem) {
  using F = ValueFormat;
  struct Case {
    // An empty optional stands for a null column value, which comes out as empty text in the text,
    // date and time formats.
    std::optional<std::string> value;
    F format;
    // Decimals kept, which matters to the Number rows; the other formats pass 0.
    int places;
    std::string expected;
  } cases[] = {
      {"  Lead blank   ", F::Text, 0, "  Lead blank"},
      {"a~b", F::Text, 0, "a-b"},  // the separator inside a value would shift every later column
      {"~~", F::Text, 0, "--"},
      {"two\r\nlines", F::Text, 0, "two  lines"},
      {std::nullopt, F::Text, 0, ""},
      {"2012-02-06", F::Date, 0, "2012-02-06"},
      {"2012-02-06", F::DateUntrimmed, 0, "2012-02-06"},
      {std::nullopt, F::Date, 0, ""},
      {"08:05:00.00", F::Time, 0, "8:05"},
      {"14:30:00", F::Time, 0, "14:30"},
      {"00:00:00", F::Time, 0, "0:00"},
      {"00:30:00", F::Time, 0, "0:30"},
      {"25:30:00", F::Time, 0, "25:30"},  // a duration keeps its hours
      {std::nullopt, F::Time, 0, ""},
      {"08:05:00.00", F::TimeUntrimmed, 0, "08:05:00"},
      {std::nullopt, F::TimeUntrimmed, 0, ""},
      {"12.5", F::Number, 2, "12.50"},
      {"12.345", F::Number, 2, "12.35"},
      {"-12.345", F::Number, 2, "-12.35"},
      {"9.995", F::Number, 2, "10.00"},
      {"-0.004", F::Number, 2, "0.00"},
      {"0.125", F::Number, 3, "0.125"},
      {"4", F::Number, 1, "4.0"},
      {"3.6", F::Number, 0, "4"},
      {"1234567890", F::Number, 0, "1234567890"},
      {"123456.7", F::Number, 1, "123456.7"},  // wider than the column: all digits, never cut
      {"100000.04", F::Number, 1, "100000.0"},
      {"-5", F::Number, 2, "-5.00"},
      {"  lead  ", F::Text, 0, "  lead"},
      {"007", F::Plain, 0, "007"},
      {" 7 ", F::Plain, 0, "7"},
  };
  for (const Case& c : cases) {
    TransferColumn column{"X", "X", c.format, c.places};
    EXPECT_EQ(formatValue(c.value, column), c.expected) << c.value.value_or("(null)");
  }
}

// The limit counts characters, not bytes: 1999 letters plus one two-byte letter make 2000
// characters in 2001 bytes, and only the three y's are dropped.
TEST(TransferFormat, LinesEndInCrLfWithoutTrailingBlanksAndStopAt2000Characters) {
  // The empty middle value keeps its separator, so later columns hold their position; only blanks
  // at the line's end go.
  EXPECT_EQ(transferLine({"a", "", "b  "}), "a~~b\r\n");
  EXPECT_EQ(transferLine({"", ""}), "~\r\n");
  // CR LF comes on top of the 2000 characters.
  EXPECT_EQ(transferLine({std::string(2500, 'x')}), std::string(2000, 'x') + "\r\n");
  // Cut between characters, never inside one: 1999 bytes and then a two-byte letter.
  EXPECT_EQ(transferLine({std::string(1999, 'x') + "\xC3\xA9" + "yyy"}),
            std::string(1999, 'x') + "\xC3\xA9\r\n");
  EXPECT_EQ(transferLine({"desc"}, "\""), "desc\"\r\n");
}

TEST(TransferFormat, HeadersAndTheChargesClosingQuote) {
  EXPECT_EQ(headerLine(driverLayout()), "JOB_NO~DRIVER_CODE~PAY_OVERRIDE\r\n");
  // Readers find values by position, so a changed count means a changed file format.
  EXPECT_EQ(jobLayout().columns.size(), 47u);
  EXPECT_EQ(legLayout().columns.size(), 17u);
  // The description loses its trailing blanks before the quote is added, so the quote follows the
  // last letter directly.
  EXPECT_EQ(rowLine(chargeLayout(), {"5", "1", "0", "Tail lift  "}), "5~1.00~0.00~Tail lift\"\r\n");
  EXPECT_EQ(rowLine(chargeLayout(), {"5", "1", "0", ""}), "5~1.00~0.00~\"\r\n");
  EXPECT_EQ(headerLine(chargeLayout()), "JOB_NO~CHARGE_AMT~COST_AMT~DESCRIPTION\r\n")
      << "no quote on the header";
  EXPECT_EQ(rowLine(driverLayout(), {"9", "12", "40"}), "9~12~40.00\r\n");
  EXPECT_EQ(selectList(driverLayout()), "`JOB_NO`, `DRIVER_CODE`, `PAY_OVERRIDE`");
}

}  // namespace
