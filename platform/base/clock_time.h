#pragma once
// Times of day (and durations) as hundredths of a second, the way every
// record stores them.
//
// value() is hundredths since midnight PLUS ONE: midnight is 1, 00:00:01 is
// 101, 720000 is 01:59:59.99, and 0 means "no time". Values past one day
// (8640001) are allowed because the same type holds durations; there are
// 360000 hundredths in an hour.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vok {

class Time {
 public:
  static constexpr int32_t kPerSecond = 100;
  static constexpr int32_t kPerMinute = 6000;
  static constexpr int32_t kPerHour = 360000;

  constexpr Time() noexcept = default;
  constexpr explicit Time(int32_t value) noexcept : value_(value) {}

  constexpr int32_t value() const noexcept { return value_; }
  constexpr bool empty() const noexcept { return value_ == 0; }

  // Hours may exceed 23 (durations); minutes and seconds 0..59, hundredths
  // 0..99. Anything else, or a result too large for 32 bits, gives the
  // empty time.
  static Time fromHms(int hours, int minutes, int seconds, int hundredths = 0);
  static Time now();  // local wall-clock time

  // Empty (or negative) time gives all zeros.
  void toHms(int& hours, int& minutes, int& seconds, int& hundredths) const;

  // "HH:MM:SS", with ".ff" only when the hundredths are not zero; hours
  // grow past two digits for long durations. "" for the empty time.
  std::string toSql() const;
  // Reads "HH:MM:SS", "HH:MM:SS.f..." (any number of fraction digits,
  // rounded half up to hundredths) and "HH:MM"; a leading "YYYY-MM-DD "
  // (DATETIME columns) is skipped. "", "NULL" and anything invalid give the
  // empty time.
  static Time fromSql(std::string_view text);

  friend constexpr bool operator==(Time, Time) noexcept = default;
  friend constexpr auto operator<=>(Time, Time) noexcept = default;

 private:
  int32_t value_ = 0;
};

std::ostream& operator<<(std::ostream& out, Time time);

}  // namespace vok
