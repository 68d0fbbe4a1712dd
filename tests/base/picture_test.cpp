// Display pictures, both ways: values to text and typed text to values.
#include "platform/base/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using vok::Date;
using vok::Decimal;
using vok::Time;

namespace {

// Builds a Decimal from text, so the cases hold exactly the digits written, which a double could
// not promise for values such as 0.005.
Decimal pictureDecimal(const char* text) { return Decimal::parse(text).value(); }

struct FormatCase {
  const char* picture;
  const char* value;
  const char* expected;
};

// The width in a picture counts every character shown, with sign, group marks, currency and
// literal text. "@n10.2" therefore gives 1234.5 two blanks and the eight characters of "1,234.50".
// What does not fit becomes a full width of '#': 123456 needs seven characters as "123,456", so
// "@n5" shows "#####".
TEST(Picture, NumberFormats) {
  const FormatCase cases[] = {
      {"@n10.2", "1234.5", "  1,234.50"},
      {"@n10.2", "-1234.5", " -1,234.50"},  // no sign element: still shows '-'
      {"@n-10.2", "-1234.5", " -1,234.50"},
      {"@n-10.2", "1234.5", "  1,234.50"},
      {"@n10.2", "0", "      0.00"},
      {"@n10.2", "0.005", "      0.01"},
      {"@n10.2", "-0.005", "     -0.01"},
      {"@n10.2", "-0.004", "      0.00"},  // rounds to zero: no sign
      {"@n10.2b", "0", "          "},
      {"@N10.2B", "0.004", "          "},
      {"@n10.2b", "0.005", "      0.01"},
      {"@n10", "1234", "     1,234"},
      {"@n10", "1234.5", "     1,235"},
      {"@n10", "-1234.5", "    -1,235"},
      {"@n13.2", "1234567.891", " 1,234,567.89"},
      {"@n4", "999", " 999"},
      {"@n_10", "1234567", "   1234567"},
      {"@n010", "1234", "0000001234"},
      {"@n-010", "-1234", "-000001234"},
      {"@n08.2", "-3.5", "-0003.50"},
      {"@n*10.2", "1234.5", "**1,234.50"},
      {"@n$10.2", "12.5", "    $12.50"},
      {"@n$-10.2", "-12.5", "   $-12.50"},
      {"@n-$10.2", "-12.5", "   -$12.50"},
      {"@n$*10.2", "12.5", "$****12.50"},
      {"@n10.2-", "-5", "     5.00-"},
      {"@n10.2-", "5", "     5.00 "},
      {"@n(10.2)", "-5", "    (5.00)"},
      {"@n(10.2)", "5", "     5.00 "},
      {"@n10`2", "1234.5", "  1.234,50"},
      {"@n12.2~ kg~", "1234.5", " 1,234.50 kg"},
      {"@n~EUR ~12.2", "1234.5", "EUR 1,234.50"},
      {"@n~EUR ~13.2", "-1234.5", "EUR -1,234.50"},
      {"@n20.4", "-0.00005", "             -0.0001"},
      {"@n1", "0", "0"},
      {"@n5", "123456", "#####"},
      {"@n7.2", "-1234.5", "#######"},
      {"@n3", "-1", " -1"},
  };
  // The message names picture and value, since many rows differ in one character of the picture
  // only.
  for (const auto& c : cases)
    EXPECT_EQ(vok::format(pictureDecimal(c.value), c.picture), c.expected) << c.picture << " of " << c.value;
}

TEST(Picture, NumberFormatsFromOtherTypes) {
  EXPECT_EQ(vok::format(1234.5, "@n10.2"), "  1,234.50");
  // As a double, 2.675 lies slightly below that number, so rounding its exact binary value would
  // give 2.67. The expected 2.68 requires rounding the decimal number as written.
  EXPECT_EQ(vok::format(2.675, "@n5.2"), " 2.68");
  EXPECT_EQ(vok::format(-2.5, "@n3"), " -3");
  // Values without a usable number of digits, such as NaN here and 1e300 below, fill the width
  // with '#' and do not throw.
  EXPECT_EQ(vok::format(std::nan(""), "@n5"), "#####");
  EXPECT_EQ(vok::format(1e300, "@n5.2"), "#####");
  EXPECT_EQ(vok::format(1234LL, "@n_6"), "  1234");
  EXPECT_EQ(vok::format(-7, "@n4"), "  -7");
  // The largest unsigned short has to come out as 65,535. Taken as a signed 16-bit number it would
  // turn into -1.
  EXPECT_EQ(vok::format(static_cast<unsigned short>(65535), "@n7"), " 65,535");
  EXPECT_EQ(vok::format(vok::Dec<7, 2>(pictureDecimal("128.2")), "@n8.2"), "  128.20");
  EXPECT_EQ(vok::format("1234.5", "@n10.2"), "  1,234.50");
  // Text that is not a number formats as zero. deformatNumber is the strict way round and refuses
  // such text.
  EXPECT_EQ(vok::format("junk", "@n4"), "   0");
}

// Guards the parsed pictures that a thread keeps. If an entry were mixed up with another, or
// reused after its place was taken, a value would come out in a neighbour's layout. The widths 9
// to 59 supply 51 different pictures, and the fixed ones in between are used again on every step.
TEST(Picture, ManyNumberPicturesInTurnEachKeepTheirOwnLayout) {
  // More pictures than a thread keeps parsed, twice over, between the ones a report
  // uses on every row: each value still comes out through its own picture.
  for (int round = 0; round < 2; ++round)
    for (int width = 9; width < 60; ++width) {
      SCOPED_TRACE(width);
      const std::string wide = "@n" + std::to_string(width) + ".2";
      // "1,234.50" takes eight characters, so the rest of the width is blanks: one at width 9, 51
      // at width 59.
      EXPECT_EQ(vok::format(pictureDecimal("1234.5"), wide),
                std::string(static_cast<std::size_t>(width) - 8, ' ') + "1,234.50");
      EXPECT_EQ(vok::format(pictureDecimal("-1234.5"), "@n-13.2"), "    -1,234.50");
      EXPECT_EQ(vok::format(pictureDecimal("1234.5"), "@n_10"), "      1235");
      EXPECT_EQ(vok::format(pictureDecimal("-5"), "@n010.2-"), "000005.00-");
      EXPECT_EQ(vok::format(pictureDecimal("5"), "@n*10.2"), "******5.00");
    }
  // Asked twice on purpose: the second call must parse and refuse the picture again, not find
  // something left behind by the first.
  EXPECT_THROW(vok::format(1, "@n"), std::invalid_argument);  // a bad picture is never kept
  EXPECT_THROW(vok::format(1, "@n"), std::invalid_argument);
}

// String pictures align to the left, fill with blanks and cut on the right. Numbers go through
// their plain text form, so 42 is left-aligned too, and -1.50 keeps its last zero because the
// Decimal holds two places.
TEST(Picture, StringPictures) {
  EXPECT_EQ(vok::format("ABCDEFG", "@s5"), "ABCDE");
  EXPECT_EQ(vok::format(std::string("AB"), "@S5"), "AB   ");
  EXPECT_EQ(vok::format("", "@s3"), "   ");
  EXPECT_EQ(vok::format(42, "@s4"), "42  ");
  EXPECT_EQ(vok::format(pictureDecimal("-1.50"), "@s6"), "-1.50 ");
}

// A plain integer is taken as a day number or a time, depending on the picture. Times count
// hundredths of a second starting at 1 for midnight: 14:05:09 is 50709 seconds, so 5070900
// hundredths plus 1 gives 5070901. Zero is the empty date and shows as nothing.
TEST(Picture, IntegersWithDateAndTimePicturesAreDayNumbersAndTimes) {
  EXPECT_EQ(vok::format(82530, "@d6"), "13/12/2026");
  EXPECT_EQ(vok::format(0, "@d6"), "");
  EXPECT_EQ(vok::format(5070901LL, "@t4"), "14:05:09");
  EXPECT_EQ(vok::format(pictureDecimal("82530"), "@d10-"), "2026-12-13");
}

// A bad picture is an error in the program and throws, whereas typed text that does not fit a good
// picture gives an empty result. The list covers missing parts, unknown letters, unclosed
// brackets, two signs at once and style numbers outside 1 to 17 for dates and 1 to 8 for times.
TEST(Picture, MalformedPicturesThrow) {
  const char* pictures[] = {"",        "n10",     "@",        "@x5",     "@n",    "@n.2",   "@n10.2q",
                            "@n(10.2", "@n10.2)", "@n-10.2-", "@n10.19", "@n~10", "@n10b2", "@d",
                            "@d0",     "@d18",    "@d6q",     "@d6--",   "@t",    "@t0",    "@t9",
                            "@t1x",    "@s",      "@sx",      "@s0"};
  for (const char* picture : pictures) {
    EXPECT_THROW(vok::format(1LL, picture), std::invalid_argument) << '"' << picture << '"';
  }
  // A well-formed picture of the wrong kind is refused in the same way, both when formatting and
  // when reading.
  EXPECT_THROW(vok::formatDate(Date(4), "@n10"), std::invalid_argument);
  EXPECT_THROW(vok::formatTime(Time(1), "@d6"), std::invalid_argument);
  EXPECT_THROW(vok::deformatNumber("1", "@d6"), std::invalid_argument);
}

struct DeformatNumberCase {
  const char* picture;
  const char* text;
  // The expected text includes the places, so a row also checks that the value was brought to
  // those of the picture. nullopt means that the text must be refused.
  std::optional<std::string> expected;
};

// Reading is more lenient than formatting: currency, fill, sign and group marks may be left out,
// and the sign may stand in front or behind, but not both. Blank text reads as zero. Extra
// decimals are rounded away from zero on a half, so 1.005 gives 1.01. The picture's width is no
// limit here: "@n6" reads a long row of nines that one more decimal place, as in "@n8.1", would
// make too big.
TEST(Picture, DeformatNumbers) {
  const DeformatNumberCase cases[] = {
      {"@n10.2", "1,234.50", "1234.50"},
      {"@n10.2", "  1,234.50  ", "1234.50"},
      {"@n10.2", "1234.5", "1234.50"},
      {"@n10.2", "1234", "1234.00"},
      {"@n10.2", ".5", "0.50"},
      {"@n10.2", "-1,234.5", "-1234.50"},
      {"@n10.2", "- 1,234.5", "-1234.50"},
      {"@n10.2", "1234.5-", "-1234.50"},
      {"@n10.2", "+7", "7.00"},
      {"@n10.2", "1.005", "1.01"},
      {"@n10.2", "-1.005", "-1.01"},
      {"@n10.2", "", "0.00"},
      {"@n10.2", "   ", "0.00"},
      {"@n10", "12.5", "13"},
      {"@n(10.2)", "(5.00)", "-5.00"},
      {"@n(10.2)", " 5.00 ", "5.00"},
      {"@n$10.2", "$12.50", "12.50"},
      {"@n$10.2", "-$12.50", "-12.50"},
      {"@n$10.2", "$-12.50", "-12.50"},
      {"@n$10.2", "12.50", "12.50"},
      {"@n*10.2", "**1,234.50", "1234.50"},
      {"@n12.2~ kg~", "1,234.50 kg", "1234.50"},
      {"@n10`2", "1.234,5", "1234.50"},
      {"@n10`2", "1234,5", "1234.50"},
      {"@n10.2", "12a", std::nullopt},
      {"@n10.2", "1.2.3", std::nullopt},
      {"@n10.2", "1,234.5.6", std::nullopt},
      {"@n10.2", "--5", std::nullopt},
      {"@n10.2", "-5-", std::nullopt},
      {"@n10.2", "(5", std::nullopt},
      {"@n10.2", "5)", std::nullopt},
      {"@n10.2", "-(5)", std::nullopt},
      {"@n10.2", "1 234", std::nullopt},
      {"@n10.2", "abc", std::nullopt},
      {"@n10.2", "-", std::nullopt},
      {"@n10.2", "1.5e3", std::nullopt},
      // A group mark only between groups of three digits of the whole part.
      {"@n12.2", "1,500.5", "1500.50"},
      {"@n12.2", "12,345,678", "12345678.00"},
      {"@n12.2", "999,999", "999999.00"},
      {"@n12.2", "1,5", std::nullopt},
      {"@n12.1", "12,34,5", std::nullopt},
      {"@n12.3", "0,050", std::nullopt},
      {"@n12.2", "1,5000", std::nullopt},
      {"@n12.2", "1234,567", std::nullopt},
      {"@n12.2", ",500", std::nullopt},
      {"@n12.2", "1,500,", std::nullopt},
      {"@n12.2", "1,,500", std::nullopt},
      {"@n12.2", "1.500,5", std::nullopt},
      {"@n12`2", "1.5", std::nullopt},
      // Too big to hold at the picture's places: not read, never thrown.
      {"@n8.1", "99999999999999999999999999999999999999", std::nullopt},
      {"@n-10.2", "-99999999999999999999999999999999999999", std::nullopt},
      {"@n10.2", "999999999999999999999999999999999999999999", std::nullopt},
      {"@n6", "99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
  };
  for (const auto& c : cases) {
    const auto value = vok::deformatNumber(c.text, c.picture);
    // *value in the message is evaluated only when the check fails, and in that case there is a
    // value to show.
    if (!c.expected) {
      EXPECT_FALSE(value.has_value()) << c.picture << " '" << c.text << "' gave " << *value;
    } else {
      // An ASSERT, because the next line reads through the optional, which must not be empty.
      ASSERT_TRUE(value.has_value()) << c.picture << " '" << c.text << "'";
      EXPECT_EQ(value->toString(), *c.expected) << c.picture << " '" << c.text << "'";
    }
  }
}

// @S widths count characters: a cut never splits one and padding fills to the width.
TEST(Picture, StringPicturesCountCharacters) {
  // M\xC3\xBCller is six characters in seven bytes, so width 8 adds two blanks. Counting bytes
  // would add just one and leave the column a character short.
  EXPECT_EQ(vok::format(std::string_view("M\xC3\xBCller"), "@s8"), "M\xC3\xBCller  ");
  EXPECT_EQ(vok::format(std::string_view("\xF0\x9F\x9A\x9A truck \xF0\x9F\x98\x80"), "@s10"),
            "\xF0\x9F\x9A\x9A truck \xF0\x9F\x98\x80 ");
  EXPECT_EQ(vok::format(std::string_view("\xC3\xBC\xC3\xBC\xC3\xBC"), "@s2"), "\xC3\xBC\xC3\xBC");
}

// Formats each value with each picture and reads the result back through the same picture, so the
// two directions have to agree on signs, brackets, currency and separators. With "@n12.2B" zero
// shows as blanks, which read back as zero.
TEST(Picture, NumbersRoundTrip) {
  const char* pictures[] = {"@n12.2",  "@n-12.2", "@n_12",  "@n012",   "@n$12.2",   "@n(12.2)",
                            "@n12.2-", "@n*12.2", "@n12`2", "@n12.2B", "@n~R ~14.3"};
  const char* values[] = {"0", "1", "-1", "1234.5", "-1234.56", "999999.99", "0.01", "-0.01", "0.5", "-0.5"};
  for (const char* picture : pictures) {
    for (const char* text : values) {
      const Decimal value = pictureDecimal(text);
      const std::string shown = vok::format(value, picture);
      // A row of '#' has lost the number and cannot be read back, so the values have to fit every
      // picture in the list.
      ASSERT_EQ(shown.find('#'), std::string::npos) << picture << " " << text;
      const auto back = vok::deformatNumber(shown, picture);
      ASSERT_TRUE(back.has_value()) << picture << " '" << shown << "'";
      const int places = back->places();
      // The picture may drop decimals, so the original is rounded to the same places before
      // comparing: "@n_12" shows 1234.5 as 1235, and 1235 is what should come back.
      EXPECT_EQ(*back, value.rescaled(places)) << picture << " '" << shown << "'";
    }
  }
}

TEST(Picture, DateFormats) {
  const Date date = Date::fromYmd(2026, 12, 13);
  // A day and month of one digit show which styles keep the leading zero: "@d6" writes 05/01/2026,
  // but "@d4" writes January 5, 2026.
  const Date early = Date::fromYmd(2026, 1, 5);
  const struct {
    const char* picture;
    const char* expected;
    const char* expectedEarly;
  } cases[] = {
      {"@d1", "12/13/26", "01/05/26"},
      {"@d2", "12/13/2026", "01/05/2026"},
      {"@d3", "DEC 13,2026", "JAN 05,2026"},
      {"@d4", "December 13, 2026", "January 5, 2026"},
      {"@d5", "13/12/26", "05/01/26"},
      {"@d6", "13/12/2026", "05/01/2026"},
      {"@d7", "13 DEC 26", "05 JAN 26"},
      {"@d8", "13 DEC 2026", "05 JAN 2026"},
      {"@d9", "26/12/13", "26/01/05"},
      {"@d10", "2026/12/13", "2026/01/05"},
      {"@d11", "261213", "260105"},
      {"@d12", "20261213", "20260105"},
      {"@d13", "12/26", "01/26"},
      {"@d14", "12/2026", "01/2026"},
      {"@d15", "26/12", "26/01"},
      {"@d16", "2026/12", "2026/01"},
      {"@d17", "13/12/2026", "05/01/2026"},
      {"@d10-", "2026-12-13", "2026-01-05"},
      {"@d6-", "13-12-2026", "05-01-2026"},
      {"@d6.", "13.12.2026", "05.01.2026"},
      {"@d6_", "13 12 2026", "05 01 2026"},
      {"@d6`", "13,12,2026", "05,01,2026"},
      {"@d2/", "12/13/2026", "01/05/2026"},
      {"@D6", "13/12/2026", "05/01/2026"},
      {"@d6b", "13/12/2026", "05/01/2026"},
      {"@d12-", "20261213", "20260105"},  // no separators to replace
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vok::formatDate(date, c.picture), c.expected) << c.picture;
    EXPECT_EQ(vok::formatDate(early, c.picture), c.expectedEarly) << c.picture;
    // The empty date gives empty text in every style, not zeros or blanks with separators between
    // them.
    EXPECT_EQ(vok::formatDate(Date(), c.picture), "") << c.picture;
  }
  EXPECT_EQ(vok::formatDate(Date::fromYmd(1999, 7, 4), "@d1"), "07/04/99");
}

struct DeformatDateCase {
  const char* picture;
  const char* text;
  // The year doubles as a marker, so a row needs no further field: the loop checks for a negative
  // year first, then for 0, and only then builds a real date from the three numbers.
  int year, month, day;  // 0/0/0 = empty date; -1 = rejected
};

// The picture fixes the order of the fields, not the separator typed: '/', '-', '.' and a blank
// all work under "@d6". Without separators the digits are split by position, so 131226 is day,
// month, year under "@d6", while "@d1" reads 121326 as month, day, year. Seven digits fit neither
// year length and are refused. Month-only pictures give the first day of the month.
TEST(Picture, DeformatDates) {
  const DeformatDateCase cases[] = {
      {"@d6", "13/12/2026", 2026, 12, 13},
      {"@d6", " 13/12/2026 ", 2026, 12, 13},
      {"@d6", "13-12-2026", 2026, 12, 13},
      {"@d6", "13.12.2026", 2026, 12, 13},
      {"@d6", "13 12 2026", 2026, 12, 13},
      {"@d6", "13122026", 2026, 12, 13},
      {"@d6", "131226", 2026, 12, 13},
      {"@d6", "1/2/2026", 2026, 2, 1},
      {"@d6", "29/2/2000", 2000, 2, 29},
      {"@d5", "13/12/26", 2026, 12, 13},
      {"@d17", "13/12/2026", 2026, 12, 13},
      {"@d2", "12/13/2026", 2026, 12, 13},
      {"@d1", "121326", 2026, 12, 13},
      {"@d10-", "2026-12-13", 2026, 12, 13},
      {"@d10", "2026/12/13", 2026, 12, 13},
      {"@d12", "20261213", 2026, 12, 13},
      {"@d11", "261213", 2026, 12, 13},
      {"@d3", "DEC 13,2026", 2026, 12, 13},
      {"@d3", "dec 13 2026", 2026, 12, 13},
      {"@d4", "December 13, 2026", 2026, 12, 13},
      {"@d8", "13 DEC 2026", 2026, 12, 13},
      {"@d8", "13-december-2026", 2026, 12, 13},
      {"@d7", "5 jan 26", 2026, 1, 5},
      {"@d14", "12/2026", 2026, 12, 1},
      {"@d13", "1226", 2026, 12, 1},
      {"@d16", "2026/12", 2026, 12, 1},
      {"@d6", "", 0, 0, 0},
      {"@d6", "   ", 0, 0, 0},
      {"@d6", "31/02/2026", -1, 0, 0},
      {"@d6", "29/02/1900", -1, 0, 0},
      {"@d6", "13/13/2026", -1, 0, 0},
      {"@d6", "13/12", -1, 0, 0},
      {"@d6", "13/12/2026/1", -1, 0, 0},
      {"@d6", "1312202", -1, 0, 0},
      {"@d6", "13/DEC/2026", -1, 0, 0},
      {"@d6", "abc", -1, 0, 0},
      {"@d6", "13/12/1800", -1, 0, 0},
      {"@d3", "XYZ 13 2026", -1, 0, 0},
      {"@d3", "DEC 2026", -1, 0, 0},
      {"@d3", "DEC JAN 13 2026", -1, 0, 0},
      // Separators stand between fields only, and nothing else separates.
      {"@d6", "-1/01/2026", -1, 0, 0},
      {"@d6", "1/01/2026-", -1, 0, 0},
      {"@d6", "/1/01/2026", -1, 0, 0},
      {"@d6", "1%01%2026", -1, 0, 0},
      {"@d6", "1'01'2026", -1, 0, 0},
      {"@d6", "1/01/2026; DROP", -1, 0, 0},
      {"@d6", "1\t01\t2026", -1, 0, 0},
      {"@d6", "99/99/9999", -1, 0, 0},
      {"@d6", "1/1/99999", -1, 0, 0},
  };
  for (const auto& c : cases) {
    const auto date = vok::deformatDate(c.text, c.picture);
    if (c.year < 0) {
      EXPECT_FALSE(date.has_value()) << c.picture << " '" << c.text << "'";
      continue;
    }
    ASSERT_TRUE(date.has_value()) << c.picture << " '" << c.text << "'";
    // Blank text is a successful read that yields the empty date, which differs from a refusal.
    if (c.year == 0) {
      EXPECT_TRUE(date->empty()) << c.picture << " '" << c.text << "'";
    } else {
      EXPECT_EQ(*date, Date::fromYmd(c.year, c.month, c.day)) << c.picture << " '" << c.text << "'";
    }
  }
}

// The hundred years that two digits can mean move with today's date, so the test computes its
// years and does not fix them. If this year were 2026, 46 would mean 2046 and 47 would mean 1947.
TEST(Picture, TwoDigitYearsFallInASlidingCentury) {
  const int thisYear = Date::today().year();
  const int nextCentury = thisYear + 20;  // the last year a 2-digit year can mean
  // Puts a zero before a single digit, so the text always carries a two-digit year: 5 becomes
  // "01/01/05".
  const auto windowed = [](int yy) {
    const std::string text = "01/01/" + std::string(yy < 10 ? "0" : "") + std::to_string(yy);
    return vok::deformatDate(text, "@d6").value().year();
  };
  EXPECT_EQ(windowed(nextCentury % 100), nextCentury);
  // One year past the window's end drops back a full century, to the oldest year that two digits
  // can stand for.
  EXPECT_EQ(windowed((nextCentury + 1) % 100), nextCentury + 1 - 100);
  EXPECT_EQ(windowed(thisYear % 100), thisYear);
}

TEST(Picture, DatesRoundTripInEveryStyle) {
  const int thisYear = Date::today().year();
  for (int style = 1; style <= 17; ++style) {
    const std::string picture = "@d" + std::to_string(style);
    // Finds out from the output whether a style writes the full year, so the test keeps no list of
    // its own for that.
    const bool twoDigitYear =
        vok::formatDate(Date::fromYmd(2026, 12, 13), picture).find("2026") == std::string::npos;
    const bool monthOnly = style >= 13 && style <= 16;
    // Two-digit styles stay within 70 years back and 15 ahead, well inside the sliding century,
    // because a date outside it would read back a hundred years off. Styles with a full year run
    // from 1801 to 9999, and DeformatDates shows years on either side of that being refused.
    const Date first = twoDigitYear ? Date::fromYmd(thisYear - 70, 1, 1) : Date::fromYmd(1801, 1, 1);
    const Date last = twoDigitYear ? Date::fromYmd(thisYear + 15, 12, 31) : Date::fromYmd(9999, 12, 31);
    // The steps keep the test short and still vary day, month and year: 13 days apart over 86
    // years, or 997 days apart over more than eight thousand, gives a few thousand dates at most
    // for a style.
    for (Date date = first; date <= last; date += twoDigitYear ? 13 : 997) {
      const std::string shown = vok::formatDate(date, picture);
      const auto back = vok::deformatDate(shown, picture);
      ASSERT_TRUE(back.has_value()) << picture << " '" << shown << "'";
      // Styles 13 to 16 do not show the day, so reading them back can give only the first of the
      // month.
      const Date expected = monthOnly ? Date::fromYmd(date.year(), date.month(), 1) : date;
      ASSERT_EQ(*back, expected) << picture << " '" << shown << "'";
    }
  }
}

TEST(Picture, TimeFormats) {
  // The 75 hundredths must not show up or round the seconds up: every style with seconds still
  // ends in 09.
  const Time afternoon = Time::fromHms(14, 5, 9, 75);
  const struct {
    const char* picture;
    const char* expected;
  } cases[] = {
      {"@t1", "14:05"},     {"@t2", "1405"},      {"@t3", "02:05PM"},   {"@t4", "14:05:09"},
      {"@t5", "140509"},    {"@t6", "2:05:09PM"}, {"@t7", "14:05"},     {"@t8", "14:05:09"},
      {"@t1.", "14.05"},    {"@t4_", "14 05 09"}, {"@t4-", "14-05-09"}, {"@T4", "14:05:09"},
      {"@t4b", "14:05:09"}, {"@t5.", "140509"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vok::formatTime(afternoon, c.picture), c.expected) << c.picture;
    // Time() is the empty time and shows as nothing. It is not midnight, which the rows below
    // expect as "00:00" or "12:00AM".
    EXPECT_EQ(vok::formatTime(Time(), c.picture), "") << c.picture;
  }
  // Edge cases around midnight, noon and durations. Styles on the 24-hour clock let the hours run
  // past 23, so 25:30 stays as it is, while the 12-hour style wraps it to 01:30AM.
  const struct {
    Time time;
    const char* picture;
    const char* expected;
  } more[] = {
      {Time::fromHms(0, 0, 0), "@t1", "00:00"},
      {Time::fromHms(0, 0, 0), "@t3", "12:00AM"},
      {Time::fromHms(0, 0, 0), "@t6", "12:00:00AM"},
      {Time::fromHms(12, 0, 0), "@t3", "12:00PM"},
      {Time::fromHms(9, 7, 0), "@t6", "9:07:00AM"},
      {Time::fromHms(0, 59, 59, 99), "@t1", "00:59"},  // cut, not rounded
      {Time::fromHms(25, 30, 0), "@t1", "25:30"},      // a duration
      {Time::fromHms(125, 30, 0), "@t4", "125:30:00"},
      {Time::fromHms(25, 30, 0), "@t3", "01:30AM"},
  };
  for (const auto& c : more) EXPECT_EQ(vok::formatTime(c.time, c.picture), c.expected) << c.time << c.picture;
}

struct DeformatTimeCase {
  const char* picture;
  const char* text;
  // As in the date cases, the first number doubles as a marker, here in hours, because 0 is a real
  // hour and cannot stand for an empty time.
  int hours, minutes, seconds;  // -1 = rejected; -2 = empty time
};

// Digits without separators are split from the right in pairs: 905 is 9:05 and 90509 is 9:05:09,
// while one or two digits are hours alone. With AM or PM the hour must lie between 1 and 12, so
// 13:00PM and 0:30AM are refused, and 12:00AM is midnight.
TEST(Picture, DeformatTimes) {
  const DeformatTimeCase cases[] = {
      {"@t1", "14:05", 14, 5, 0},
      {"@t1", " 14:05 ", 14, 5, 0},
      {"@t1", "14:05:09", 14, 5, 9},
      {"@t1", "1405", 14, 5, 0},
      {"@t1", "905", 9, 5, 0},
      {"@t1", "9", 9, 0, 0},
      {"@t1", "9:5", 9, 5, 0},
      {"@t1.", "14.05", 14, 5, 0},
      {"@t4", "140509", 14, 5, 9},
      {"@t4", "90509", 9, 5, 9},
      {"@t4", "14 05 09", 14, 5, 9},
      {"@t3", "2:05PM", 14, 5, 0},
      {"@t3", "02:05 pm", 14, 5, 0},
      {"@t3", "12:00AM", 0, 0, 0},
      {"@t3", "12:30PM", 12, 30, 0},
      {"@t3", "2:05p", 14, 5, 0},
      {"@t6", "9am", 9, 0, 0},
      {"@t6", "11:59:59 PM", 23, 59, 59},
      {"@t1", "2:05PM", 14, 5, 0},  // AM/PM is understood whatever the picture
      // Typed times are times of day: hours past 23 and signs are refused (durations
      // longer than a day still show, see FormatsTimes).
      {"@t1", "25:00", -1, 0, 0},
      {"@t1", "24:00", -1, 0, 0},
      {"@t1", "2500", -1, 0, 0},
      {"@t1", "-1:00", -1, 0, 0},
      {"@t1", "12:00-", -1, 0, 0},
      {"@t1", "23:59", 23, 59, 0},
      {"@t1", "", -2, 0, 0},
      {"@t3", "  ", -2, 0, 0},
      {"@t1", "14:60", -1, 0, 0},
      {"@t1", "14:05:60", -1, 0, 0},
      {"@t3", "13:00PM", -1, 0, 0},
      {"@t3", "0:30AM", -1, 0, 0},
      {"@t1", "ab", -1, 0, 0},
      {"@t1", "14:05:09:10", -1, 0, 0},
      {"@t1", "1234567", -1, 0, 0},
      {"@t1", "14:5x", -1, 0, 0},
      {"@t1", "14:123", -1, 0, 0},
      {"@t1", "PM", -1, 0, 0},
  };
  for (const auto& c : cases) {
    const auto time = vok::deformatTime(c.text, c.picture);
    if (c.hours == -1) {
      EXPECT_FALSE(time.has_value()) << c.picture << " '" << c.text << "'";
      continue;
    }
    ASSERT_TRUE(time.has_value()) << c.picture << " '" << c.text << "'";
    // Empty text must give Time() and not midnight, so the marker is turned into the empty time
    // here.
    const Time expected = c.hours == -2 ? Time() : Time::fromHms(c.hours, c.minutes, c.seconds);
    EXPECT_EQ(*time, expected) << c.picture << " '" << c.text << "'";
  }
}

TEST(Picture, TimesRoundTripInEveryStyle) {
  for (int style = 1; style <= 8; ++style) {
    // The empty string keeps the style's own separator. Styles 2 and 5 write none, so there the
    // others must be accepted and change nothing.
    for (const char* separator : {"", ".", "_", "-"}) {
      const std::string picture = "@t" + std::to_string(style) + separator;
      // Tries the picture on 1:02:03, where "03" can come only from the seconds, to learn whether
      // the style shows them.
      const bool seconds = vok::formatTime(Time::fromHms(1, 2, 3), picture).find("03") != std::string::npos;
      // Covers one whole day: 1 is midnight and 8640000 the last hundredth before the next one.
      // The step of 6101 is 61.01 seconds, so minutes, seconds and hundredths all change from one
      // value to the next.
      for (int32_t value = 1; value <= 8640000; value += 6101) {
        const Time time(value);
        int h, m, s, cs;
        time.toHms(h, m, s, cs);
        // Hundredths are not shown in any style, and seconds only in some. What the text leaves
        // out is cut from the expected time as well, not rounded.
        const Time expected = Time::fromHms(h, m, seconds ? s : 0);
        const std::string shown = vok::formatTime(time, picture);
        const auto back = vok::deformatTime(shown, picture);
        ASSERT_TRUE(back.has_value()) << picture << " '" << shown << "'";
        ASSERT_EQ(*back, expected) << picture << " '" << shown << "'";
      }
    }
  }
}

}  // namespace
