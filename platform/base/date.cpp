/*
 * Converts between stored day numbers and calendar dates by way of a day count from 1970, shifted
 * by a fixed epoch. Text and the system clock both enter through fromYmd, which does the range
 * checks, and the parts and the SQL text are read back through toYmd. Day number 0 is kept apart
 * as the empty date throughout.
 */
#include "platform/base/date.h"

#include <ctime>
#include <ostream>

#include "platform/base/internal/digits.h"

namespace vok {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr long long daysFromCivil(long long y, int m, int d) {
  // Years are counted from March, so a leap day falls at the end of its year. For 1 January 2000,
  // y becomes 1999, dayOfYear 306 and dayOfEra 146037, which gives 10957 days.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  const long long dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

constexpr long long kEpoch = daysFromCivil(1800, 12, 28);
static_assert(daysFromCivil(1801, 1, 1) - kEpoch == 4);

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

}  // namespace

Date Date::fromYmd(int year, int month, int day) {
  // The month is tested before daysInMonth uses it as an array index, so this order must stay.
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month))
    return Date();
  return Date(static_cast<int32_t>(daysFromCivil(year, month, day) - kEpoch));
}

Date Date::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void Date::toYmd(int& year, int& month, int& day) const {
  if (empty()) {
    year = month = day = 0;
    return;
  }
  civilFromDays(value_ + kEpoch, year, month, day);
}

int Date::year() const {
  int y, m, d;
  toYmd(y, m, d);
  return y;
}

int Date::month() const {
  int y, m, d;
  toYmd(y, m, d);
  return m;
}

int Date::day() const {
  int y, m, d;
  toYmd(y, m, d);
  return d;
}

// The second step keeps negative day numbers in range: -1 leaves remainder -1, which becomes 6.
int Date::dayOfWeek() const { return ((value_ % 7) + 7) % 7; }

std::string Date::toSql() const {
  if (empty()) return {};
  int y, m, d;
  toYmd(y, m, d);
  std::string out;
  internal::appendDigits(out, y, 4);
  out += '-';
  internal::appendDigits(out, m, 2);
  out += '-';
  internal::appendDigits(out, d, 2);
  return out;
}

Date Date::fromSql(std::string_view text) {
  const std::string_view s = internal::trimBlanks(text);
  // The length test comes first because the separators are read by index; it also turns away
  // blanks and "NULL". "0000-00-00" passes here and is refused by fromYmd for its year.
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return Date();
  if (s.size() > 10 && s[10] != ' ' && s[10] != 'T') return Date();
  const auto year = internal::digitsValue(s.substr(0, 4));
  const auto month = internal::digitsValue(s.substr(5, 2));
  const auto day = internal::digitsValue(s.substr(8, 2));
  if (!year || !month || !day) return Date();
  return fromYmd(*year, *month, *day);
}

std::ostream& operator<<(std::ostream& out, Date date) {
  return out << "Date(" << date.value() << (date.empty() ? "" : " " + date.toSql()) << ')';
}

}  // namespace vok
