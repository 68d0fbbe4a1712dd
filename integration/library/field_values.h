#pragma once
// Values from job files, checked before they reach a job: a job number is digits, a
// date a real day, a time a real time of day, a number a number that fits its field.
// Each reader answers nullopt for text it cannot take, so the file is refused naming
// the value instead of booking a wrong job.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/date_time.h"
#include "platform/base/decimal.h"

namespace vok::integration {

// Digits only (1 to 9 of them, not 0).
std::optional<std::uint32_t> readJobNumber(std::string_view text);
// "yyyy-mm-dd" / "dd/mm/yyyy" / "yyyymmdd"; an impossible day is refused.
std::optional<Date> readDashedDate(std::string_view text);
std::optional<Date> readSlashedDate(std::string_view text);
std::optional<Date> readCompactDate(std::string_view text);
// "hh:mm:ss" or "hh:mm"; "hhmm" for the compact form. Either may end with a 12-hour
// mark (AM, PM or A.M., P.M., any case, with or without a blank before it): then the
// hour is one of the 12-hour clock (1 to 12) and 12 AM is midnight, 12 PM noon. A time
// zone after the time or its mark is not read ("9:15 PM +10:00" is 21:15); any other
// text after the time refuses it.
std::optional<Time> readColonTime(std::string_view text);
std::optional<Time> readCompactTime(std::string_view text);

enum class HalfDay { None, Am, Pm };
struct TimeAndMark {
  std::string_view time;  // the digits and separators the text begins with
  HalfDay half = HalfDay::None;
  std::string_view mark;  // the 12-hour mark as written ("p.m."); empty for none
};
// A time's text without the blanks around it (a no-break space is a blank), split into
// the time, the 12-hour mark after it and perhaps a time zone, which is dropped ("9:15
// p.m. +10" is "9:15" and Pm). nullopt when anything else follows the time ("9:15 AM
// PM", "9:15 P M", "9:15 PMX"): a mark that cannot be read whole reads as no time at
// all, never as a time 12 hours early.
std::optional<TimeAndMark> splitHalfDay(std::string_view text);

// A time field's text as the import reads it from its file: its time cut to the field's
// `width`, as every text is, but a 12-hour mark after it stays with the time beyond the
// width ("9:15:00 PM" in a field of 8 is "9:15:00 PM", never "9:15:00", which would book
// it 12 hours early). A zone after the time is dropped, and so is the rest of the time
// beyond the width ("10:20:30.000" is "10:20:30"). A text that splitHalfDay cannot split
// stays whole, so that the reader refuses it and the refusal names it as written.
std::string timeFieldText(std::string_view text, std::size_t width);
// A decimal number read from the whole of its text, never from its first characters,
// with at most `digits` whole digits; rounded to `places` by the field it is stored
// into. Blanks around it are ignored. A comma or a blank reads as a group mark only
// between groups of three digits of the whole part ("1,250.5", "1 250.5"); anywhere else
// the text is no number ("1,5" and "1 5" are refused, never read as 15).
std::optional<Decimal> readNumber(std::string_view text, int digits, int places);
// A quantity or amount of a job (weight, cubic metres, COD amount, a size): read as
// readNumber, and never negative, as the desktop's entries take them. nullopt with the
// line that names the value and why (`invalidValueLine` or `negativeValueLine`).
std::optional<Decimal> readQuantity(std::string_view text, int digits, int places, std::string_view tag,
                                    std::string& whyLine);
// A whole number within [low, high], its group marks read as readNumber reads them; places
// that are all 0 are no fraction ("12345.0" is 12345), any other place refuses it.
std::optional<long long> readWhole(std::string_view text, long long low, long long high);

// The clock time `now` moved by a branch's offset in minutes and wrapped into one day,
// whatever the offset: always a real time, never "no time".
Time offsetClockTime(Time now, std::int32_t minutes);

// "Value "<value>" in TAG "<tag>" is invalid." and a line break.
std::string invalidValueLine(std::string_view value, std::string_view tag);

// "Value "<value>" in TAG "<tag>" is invalid: it cannot be negative." and a line break.
std::string negativeValueLine(std::string_view value, std::string_view tag);

// dd/mm/yyyy, hh:mm, hh:mm:ss; empty for an empty value.
std::string slashDate(Date d);
std::string hhmm(Time t);
std::string hhmmss(Time t);
// A decimal with exactly `places` places, no separators.
std::string fixed(const Decimal& value, int places);

}  // namespace vok::integration
