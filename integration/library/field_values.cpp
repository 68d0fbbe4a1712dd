#include "integration/library/field_values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "integration/library/log_writer.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"

namespace vok::integration {

namespace {

bool allDigits(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

int number(std::string_view t) {
  int v = 0;
  for (char c : t) v = v * 10 + (c - '0');
  return v;
}

std::optional<Date> dateOf(std::string_view y, std::string_view m, std::string_view d) {
  if (!allDigits(y) || !allDigits(m) || !allDigits(d) || y.size() != 4 || m.size() > 2 || d.size() > 2)
    return std::nullopt;
  const Date day = Date::fromYmd(number(y), number(m), number(d));
  if (day.empty()) return std::nullopt;
  return day;
}

std::string_view trim(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

// A number's text without the blanks around it and without the group marks of its whole
// part. A comma or a blank is a group mark only between groups of three digits ("1,500"
// and "1 500" are 1500); anywhere else it makes no number: "1,5" and "1 5" are no 15,
// "0,050" no 50.
std::optional<std::string> withoutGroupMarks(std::string_view text) {
  std::string plain(trim(text));
  const std::size_t sign = !plain.empty() && (plain[0] == '-' || plain[0] == '+') ? 1 : 0;
  const std::size_t point = std::min(plain.find('.'), plain.size());
  std::string whole = plain.substr(sign, point - sign);
  if (whole.find_first_of(", ") == std::string::npos) return plain;
  if (plain.find_first_of(", ", point) != std::string::npos) return std::nullopt;
  for (char& c : whole)
    if (c == ' ') c = ',';
  const std::optional<std::string> digits = ungroupedWholePart(whole, ',');
  if (!digits) return std::nullopt;
  return plain.substr(0, sign) + *digits + plain.substr(point);
}

}  // namespace

std::optional<std::uint32_t> readJobNumber(std::string_view text) {
  text = trim(text);
  if (!allDigits(text) || text.size() > 9) return std::nullopt;
  const auto v = static_cast<std::uint32_t>(std::stoul(std::string(text)));
  if (v == 0) return std::nullopt;
  return v;
}

std::optional<Date> readDashedDate(std::string_view text) {
  text = trim(text);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  return dateOf(text.substr(0, 4), text.substr(5, 2), text.substr(8, 2));
}

std::optional<Date> readSlashedDate(std::string_view text) {
  text = trim(text);
  const auto a = text.find('/');
  const auto b = a == std::string_view::npos ? a : text.find('/', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  return dateOf(text.substr(b + 1), text.substr(a + 1, b - a - 1), text.substr(0, a));
}

std::optional<Date> readCompactDate(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  return dateOf(text.substr(0, 4), text.substr(4, 2), text.substr(6, 2));
}

namespace {

// The length in bytes of the blank that begins (or ends) `t`, 0 for none. A no-break
// space is a blank too: some programs write "9:15\u202FPM".
std::size_t blankAtFront(std::string_view t) {
  if (t.empty()) return 0;
  if (std::isspace(static_cast<unsigned char>(t.front()))) return 1;
  if (t.starts_with("\xC2\xA0")) return 2;       // U+00A0
  return t.starts_with("\xE2\x80\xAF") ? 3 : 0;  // U+202F
}
std::size_t blankAtBack(std::string_view t) {
  if (t.empty()) return 0;
  if (std::isspace(static_cast<unsigned char>(t.back()))) return 1;
  if (t.ends_with("\xC2\xA0")) return 2;
  return t.ends_with("\xE2\x80\xAF") ? 3 : 0;
}
std::string_view withoutBlanksBefore(std::string_view t) {
  while (const std::size_t n = blankAtFront(t)) t.remove_prefix(n);
  return t;
}
std::string_view withoutBlanks(std::string_view t) {
  t = withoutBlanksBefore(t);
  while (const std::size_t n = blankAtBack(t)) t.remove_suffix(n);
  return t;
}

// The 12-hour mark that begins `t` ("AM", "PM", "A.M.", "p.m", any case): its length,
// and which half of the day it names; 0 when `t` begins with none.
std::size_t markAtFront(std::string_view t, HalfDay& half) {
  if (t.empty()) return 0;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  if (letter != 'A' && letter != 'P') return 0;
  std::size_t i = 1;
  if (i < t.size() && t[i] == '.') ++i;
  if (i >= t.size() || std::toupper(static_cast<unsigned char>(t[i])) != 'M') return 0;
  ++i;
  if (i < t.size() && t[i] == '.') ++i;
  half = letter == 'P' ? HalfDay::Pm : HalfDay::Am;
  return i;
}

// Whether all of `t` is a time zone: "Z", "UTC" or "GMT", an offset ("+10", "+1000",
// "+10:00", "-05:30"), or a name and an offset ("UTC+10").
bool isZone(std::string_view t) {
  bool named = false;
  for (std::string_view name : {"UTC", "GMT", "Z"})
    if (t.size() >= name.size() && upper(std::string(t.substr(0, name.size()))) == name) {
      t = withoutBlanksBefore(t.substr(name.size()));
      named = true;
      break;
    }
  if (t.empty()) return named;
  if (t[0] != '+' && t[0] != '-') return false;
  t.remove_prefix(1);
  std::string_view hours = t, minutes;
  if (const auto colon = t.find(':'); colon != std::string_view::npos) {
    hours = t.substr(0, colon);
    minutes = t.substr(colon + 1);
    if (minutes.size() != 2) return false;
  } else if (t.size() == 4) {
    hours = t.substr(0, 2);
    minutes = t.substr(2);
  }
  if (!allDigits(hours) || hours.size() > 2 || (!minutes.empty() && !allDigits(minutes))) return false;
  return number(hours) <= 14 && number(minutes) <= 59;
}

}  // namespace

std::optional<TimeAndMark> splitHalfDay(std::string_view text) {
  text = withoutBlanks(text);
  // The time is the digits and separators the text begins with ("09:15:00.000").
  const std::size_t end = std::min(text.find_first_not_of("0123456789:."), text.size());
  TimeAndMark out{text.substr(0, end), HalfDay::None, {}};
  std::string_view rest = withoutBlanksBefore(text.substr(end));
  if (const std::size_t n = markAtFront(rest, out.half)) {
    out.mark = rest.substr(0, n);
    rest = withoutBlanksBefore(rest.substr(n));
  }
  // Anything after the time but a mark and a zone makes no time: "9:15 AM PM",
  // "9:15:00 P M" and "9:15:00 PMX" are refused, never read as 09:15.
  if (!rest.empty() && !isZone(rest)) return std::nullopt;
  return out;
}

std::string timeFieldText(std::string_view text, std::size_t width) {
  text = withoutBlanks(text);
  const std::optional<TimeAndMark> t = splitHalfDay(text);
  if (!t) return std::string(text);  // no time: the readers refuse it, named as written
  // The time is the text's beginning; its mark stays with it whatever the width.
  std::string time(trim(utf8Cut(t->time, width)));
  if (t->half == HalfDay::None) return time;
  return time + " " + std::string(t->mark);
}

namespace {

// An hour of the 12-hour clock (1 to 12) on the 24-hour clock: 12 AM is 0, 12 PM is 12.
std::optional<Time> onClock(int h, int m, int s, HalfDay half) {
  if (half != HalfDay::None) {
    if (h < 1 || h > 12) return std::nullopt;
    h = h % 12 + (half == HalfDay::Pm ? 12 : 0);
  }
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return Time::fromHms(h, m, s);
}

}  // namespace

std::optional<Time> readColonTime(std::string_view text) {
  const std::optional<TimeAndMark> split = splitHalfDay(text);
  if (!split) return std::nullopt;
  const HalfDay half = split->half;
  text = split->time;
  std::string_view parts[3];
  int n = 0;
  while (n < 3) {
    const auto colon = text.find(':');
    parts[n++] = text.substr(0, colon);
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
    if (n == 3) return std::nullopt;  // a fourth part
  }
  if (n < 2) return std::nullopt;
  for (int i = 0; i < n; ++i)
    if (!allDigits(parts[i]) || parts[i].size() > 2) return std::nullopt;
  return onClock(number(parts[0]), number(parts[1]), n == 3 ? number(parts[2]) : 0, half);
}

std::optional<Time> readCompactTime(std::string_view text) {
  const std::optional<TimeAndMark> split = splitHalfDay(text);
  if (!split) return std::nullopt;
  const std::string_view time = split->time;
  if (time.size() != 4 || !allDigits(time)) return std::nullopt;
  return onClock(number(time.substr(0, 2)), number(time.substr(2, 2)), 0, split->half);
}

std::optional<Decimal> readNumber(std::string_view text, int digits, int places) {
  const std::optional<std::string> ungrouped = withoutGroupMarks(text);
  if (!ungrouped) return std::nullopt;
  const std::string& plain = *ungrouped;
  if (plain.empty()) return Decimal(0);
  std::size_t i = plain[0] == '-' || plain[0] == '+' ? 1 : 0;
  int whole = 0;
  bool point = false, any = false;
  for (; i < plain.size(); ++i) {
    const char c = plain[i];
    if (c == '.' && !point) {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      any = true;
      if (!point && (whole > 0 || c != '0')) ++whole;
    } else {
      return std::nullopt;
    }
  }
  if (!any || whole > digits - places) return std::nullopt;
  auto v = Decimal::parse(plain[0] == '+' ? plain.substr(1) : plain);
  if (!v) return std::nullopt;
  // Rounding to the field's places may carry into one more whole digit (999.95 -> 1000.0).
  const std::string rounded = v->rescaled(places).abs().toString();
  const std::size_t wholeLen = std::min(rounded.find('.'), rounded.size());
  if (wholeLen > static_cast<std::size_t>(digits - places) && rounded != "0" && rounded.rfind("0.", 0) != 0)
    return std::nullopt;
  return v;
}

std::optional<Decimal> readQuantity(std::string_view text, int digits, int places, std::string_view tag,
                                    std::string& whyLine) {
  const std::optional<Decimal> v = readNumber(text, digits, places);
  if (!v) {
    whyLine = invalidValueLine(text, tag);
    return std::nullopt;
  }
  if (v->rescaled(places).sign() < 0) {
    whyLine = negativeValueLine(text, tag);
    return std::nullopt;
  }
  return v;
}

std::optional<long long> readWhole(std::string_view text, long long low, long long high) {
  const std::optional<std::string> ungrouped = withoutGroupMarks(text);
  if (!ungrouped) return std::nullopt;
  const std::string& plain = *ungrouped;
  if (plain.empty()) return 0;
  const bool negative = plain[0] == '-';
  std::string_view digits = std::string_view(plain).substr(negative ? 1 : 0);
  // A whole number may be written with places that are all 0 ("12345.0").
  if (const std::size_t point = digits.find('.'); point != std::string_view::npos) {
    if (digits.find_first_not_of('0', point + 1) != std::string_view::npos) return std::nullopt;
    digits = digits.substr(0, point);
  }
  if (!allDigits(digits) || digits.size() > 12) return std::nullopt;
  const long long v = (negative ? -1 : 1) * std::stoll(std::string(digits));
  if (v < low || v > high) return std::nullopt;
  return v;
}

Time offsetClockTime(Time now, std::int32_t minutes) {
  constexpr std::int64_t kPerDay = 8640000;  // hundredths; midnight is 1, the day's last is 8640000
  const std::int64_t moved = static_cast<std::int64_t>(now.value()) - 1 + std::int64_t{minutes} * 6000;
  return Time(static_cast<std::int32_t>(((moved % kPerDay) + kPerDay) % kPerDay + 1));
}

std::string invalidValueLine(std::string_view value, std::string_view tag) {
  return "Value \"" + escapeControls(value) + "\" in TAG \"" + std::string(tag) + "\" is invalid.\r\n";
}

std::string negativeValueLine(std::string_view value, std::string_view tag) {
  return "Value \"" + escapeControls(value) + "\" in TAG \"" + std::string(tag) +
         "\" is invalid: it cannot be negative.\r\n";
}

std::string slashDate(Date d) {
  if (d.empty()) return {};
  char b[16];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.day(), d.month(), d.year());
  return b;
}

std::string hhmm(Time t) {
  if (t.empty()) return {};
  int h, m, s, cs;
  t.toHms(h, m, s, cs);
  char b[8];
  std::snprintf(b, sizeof b, "%02d:%02d", h, m);
  return b;
}

std::string hhmmss(Time t) {
  int h = 0, m = 0, s = 0, cs = 0;
  if (!t.empty()) t.toHms(h, m, s, cs);
  char b[12];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", h, m, s);
  return b;
}

std::string fixed(const Decimal& value, int places) { return value.rescaled(places).toString(); }

}  // namespace vok::integration
