#pragma once
// Calendar dates as day numbers, the way every record stores them.
//
// Day 0 is 28 December 1800 and means "no date"; 1 January 1801 is day 4,
// 1 January 2000 is day 72687 and 31 December 9999 is day 2994626. Because day
// 0 was a Sunday, value() % 7 is the weekday with 0 = Sunday.
// Valid calendar dates are 1 January 1801 .. 31 December 9999; fromYmd and
// fromSql give the empty date for anything else.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vok {

class Date {
 public:
  static constexpr int kFirstYear = 1801;
  static constexpr int kLastYear = 9999;

  constexpr Date() noexcept = default;
  constexpr explicit Date(int32_t dayNumber) noexcept : value_(dayNumber) {}

  constexpr int32_t value() const noexcept { return value_; }
  constexpr bool empty() const noexcept { return value_ == 0; }

  // Empty date for an invalid or out-of-range date (no month 13 rollover).
  static Date fromYmd(int year, int month, int day);
  static Date today();  // local calendar date

  // Empty date gives 0/0/0.
  void toYmd(int& year, int& month, int& day) const;
  int year() const;
  int month() const;
  int day() const;
  int dayOfWeek() const;  // 0 = Sunday .. 6 = Saturday

  // "YYYY-MM-DD"; "" for the empty date.
  std::string toSql() const;
  // Reads "YYYY-MM-DD", also with a time part after a blank or 'T' (which is
  // ignored) as drivers return DATETIME columns. "", blanks, "NULL",
  // "0000-00-00" and anything invalid give the empty date.
  static Date fromSql(std::string_view text);

  constexpr Date operator+(int days) const noexcept { return Date(value_ + days); }
  constexpr Date operator-(int days) const noexcept { return Date(value_ - days); }
  constexpr int operator-(Date other) const noexcept { return value_ - other.value_; }
  constexpr Date& operator+=(int days) noexcept {
    value_ += days;
    return *this;
  }
  constexpr Date& operator-=(int days) noexcept {
    value_ -= days;
    return *this;
  }

  friend constexpr bool operator==(Date, Date) noexcept = default;
  friend constexpr auto operator<=>(Date, Date) noexcept = default;

 private:
  int32_t value_ = 0;
};

std::ostream& operator<<(std::ostream& out, Date date);

}  // namespace vok
