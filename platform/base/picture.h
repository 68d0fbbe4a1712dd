#pragma once
// Display pictures: how values look on screens and reports, and how text a
// user typed is read back. Pictures are case-insensitive and start with '@'.
// A picture that does not follow the rules below throws std::invalid_argument
// (pictures are written by programmers, so that is a bug to surface early).
//
// Numbers   @N [lead] [fill] width [.places | `places] [trail] [B]
//   lead    any of these, shown left of the digits in the order written:
//           '$' or '~text~' currency, '-' minus sign, '(' opening bracket
//   fill    '0' zero fill and '_' blank fill, both without grouping;
//           '*' asterisk fill with grouping; none: blank fill with grouping
//   width   total characters of the result, signs and currency included
//   places  '.' n : '.' is the decimal point and ',' groups thousands
//           '`' n : ',' is the decimal point and '.' groups thousands
//   trail   '-' minus sign after the digits, ')' closing a '(', '$' or
//           '~text~' currency after the digits
//   B       all blanks when the value rounds to zero
// Values are rounded half away from zero to the places. Without any sign
// element a negative value still shows a leading '-': a sign is never lost.
// For positive values '(' ')' and a trailing '-' leave blanks so columns line
// up. Blank fill right-aligns the whole; '0' and '*' fill between the lead
// and the digits. A result wider than width shows as width '#'s.
//   @n10.2  1234.5 -> "  1,234.50"     @n_10   1234 -> "      1234"
//   @n010   1234   -> "0000001234"     @n$10.2 12.5 -> "    $12.50"
//   @n10.2- -5     -> "     5.00-"     @n(10.2) -5  -> "    (5.00)"
//   @n10`2  1234.5 -> "  1.234,50"     @n10.2B 0    -> "          "
//
// Dates     @D style [separator] [B]       (shown for 13 December 2026)
//    1 mm/dd/yy        12/13/26             10 yyyy/mm/dd  2026/12/13
//    2 mm/dd/yyyy      12/13/2026           11 yymmdd      261213
//    3 MON dd,yyyy     DEC 13,2026          12 yyyymmdd    20261213
//    4 Month d, yyyy   December 13, 2026    13 mm/yy       12/26
//    5 dd/mm/yy        13/12/26             14 mm/yyyy     12/2026
//    6 dd/mm/yyyy      13/12/2026           15 yy/mm       26/12
//    7 dd MON yy       13 DEC 26            16 yyyy/mm     2026/12
//    8 dd MON yyyy     13 DEC 2026          17 dd/mm/yyyy  13/12/2026
//    9 yy/mm/dd        26/12/13                (17 is the short date format
//                                               of our installations)
//   separator after the style replaces '/': '-' hyphen, '.' period,
//   '_' blank, '`' comma, '/' slash (@d10- gives 2026-12-13).
//   The empty date always shows as "" (so B changes nothing).
//
// Times     @T style [separator] [B]       (shown for 14:05:09)
//   1 hh:mm      14:05             5 hhmmss     140509
//   2 hhmm       1405              6 h:mm:ssXM  2:05:09PM
//   3 hh:mmXM    02:05PM           7 hh:mm      14:05 (short time format)
//   4 hh:mm:ss   14:05:09          8 hh:mm:ss   14:05:09 (long time format)
//   separator replaces ':' as for dates. Seconds and hundredths not shown are
//   cut, not rounded (a clock never shows a minute early). Durations show
//   hours past 23 in the 24-hour styles. The empty time shows as "".
//
// Strings   @S width : cut or blank-padded to width characters (UTF-8, never
//           cut inside a character).
//
// Reading back (deformat*) is lenient about what users type:
//   numbers: blanks, currency text, grouping, '+', '-' before or after,
//            brackets; rounded to the picture's places. Blank text is 0.
//   dates:   the picture's field order with any separators (or none:
//            "13122026" for @d6); 2-digit years fall in the 100 years that end
//            20 years after this year; month names by their first 3 letters.
//            Separators ('/', '-', '.', ',', blanks) stand only between
//            fields: "-1/01/2026" is no date.
//            Blank text is the empty date.
//   times:   h, h:mm or h:mm:ss (any separators, or digits only as hhmm /
//            hhmmss), optional AM/PM (or A/P); hours 0..23 ("25:00" is no
//            time). Blank text is the empty time.
// Text that cannot be read, or a number too big to hold, gives nullopt.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date_time.h"
#include "platform/base/decimal.h"

namespace vok {

// Number pictures format the value; @D and @T pictures treat it as a day
// number or time value (like the runtime does for LONG fields); @S shows its
// plain text.
std::string format(const Decimal& value, std::string_view picture);
std::string format(long long value, std::string_view picture);
std::string format(double value, std::string_view picture);  // NaN/inf/huge: '#'s
template <std::integral T>
requires(!std::same_as<T, long long> && !std::same_as<T, bool>) std::string
    format(T value, std::string_view picture) {
  return format(static_cast<long long>(value), picture);
}
// The same, but a number too wide for its number picture is shown whole, wider than
// the picture, instead of as '#'s: what an entry shows of a stored value.
std::string formatWhole(const Decimal& value, std::string_view picture);
std::string formatWhole(long long value, std::string_view picture);
// @S pictures cut or pad the text; other pictures read it as a number
// first (text that is not a number counts as 0).
std::string format(std::string_view text, std::string_view picture);

std::string formatDate(Date date, std::string_view picture);  // @D pictures
std::string formatTime(Time time, std::string_view picture);  // @T pictures

// What a number picture shows of a number: the digits before the point (its width less
// its places and point, its signs and its currency text; group marks are not counted),
// its places, and whether it shows a sign (a '-' or brackets). An entry through the
// picture takes what these give: "@n4b" 0 to 9999, "@n-10.2" -999999.99 to 999999.99.
struct NumberPictureDigits {
  int whole = 0;
  int places = 0;
  bool sign = false;
};
NumberPictureDigits numberPictureDigits(std::string_view picture);  // @N

std::optional<Decimal> deformatNumber(std::string_view text, std::string_view picture);  // @N
// The same number with every place typed (12.5 under "@n6" is 12.5, not 13), so that a
// whole-number field can refuse a fraction instead of rounding it away.
std::optional<Decimal> deformatNumberAsTyped(std::string_view text, std::string_view picture);
// The digits of a number's whole part as typed, its group marks taken out. A mark
// stands only between groups of three digits, after a first group of one to three that
// does not start with 0: "1,500" and "12,345,678" read, "1,5", "12,34,5", "0,050",
// ",500" and "1,500," do not (nullopt), nor anything but digits and marks.
std::optional<std::string> ungroupedWholePart(std::string_view whole, char mark);
std::optional<Date> deformatDate(std::string_view text, std::string_view picture);  // @D
std::optional<Time> deformatTime(std::string_view text, std::string_view picture);  // @T

}  // namespace vok
