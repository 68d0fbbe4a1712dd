/*
 * Converts times of day between their parts, SQL text and a single integer. The integer is the
 * number of hundredths since midnight plus one, so midnight is 1 and a value of zero or less means
 * no time. fromHms checks the parts and is used by now() and fromSql(); toHms takes the one off
 * again and serves toSql(). Parts or text that cannot be used give an empty Time, not an error.
 */
#include "platform/base/clock_time.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <ostream>

#include "platform/base/internal/digits.h"

namespace vok {

Time Time::fromHms(int hours, int minutes, int seconds, int hundredths) {
  if (hours < 0 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 || hundredths < 0 ||
      hundredths > 99)
    return Time();
  // Hours have no upper limit here, so the sum is made in long long and checked before it is
  // narrowed. 14:30:15.25 gives 5221525 hundredths and is stored as 5221526.
  const long long value =
      static_cast<long long>(hours) * kPerHour + minutes * kPerMinute + seconds * kPerSecond + hundredths + 1;
  if (value > std::numeric_limits<int32_t>::max()) return Time();
  return Time(static_cast<int32_t>(value));
}

Time Time::now() {
  const auto clock = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(clock);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = clock.time_since_epoch();
  // Takes the milliseconds beyond the last whole second and cuts them to hundredths: 987 gives 98.
  // Rounding up could give 100, which fromHms refuses.
  const auto centis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          sinceEpoch - std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch))
                          .count() /
                      10;
  return fromHms(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(centis));
}

void Time::toHms(int& hours, int& minutes, int& seconds, int& hundredths) const {
  if (value_ <= 0) {
    hours = minutes = seconds = hundredths = 0;
    return;
  }
  const int32_t sinceMidnight = value_ - 1;
  hours = sinceMidnight / kPerHour;
  minutes = sinceMidnight % kPerHour / kPerMinute;
  seconds = sinceMidnight % kPerMinute / kPerSecond;
  hundredths = sinceMidnight % kPerSecond;
}

std::string Time::toSql() const {
  if (value_ <= 0) return {};
  int h, m, s, cs;
  toHms(h, m, s, cs);
  std::string out;
  internal::appendDigits(out, h, 2);
  out += ':';
  internal::appendDigits(out, m, 2);
  out += ':';
  internal::appendDigits(out, s, 2);
  // The fraction is written only when there is one: "14:30:15", but "14:30:15.25".
  if (cs != 0) {
    out += '.';
    internal::appendDigits(out, cs, 2);
  }
  return out;
}

Time Time::fromSql(std::string_view text) {
  std::string_view s = internal::trimBlanks(text);
  // Skip the date half of a DATETIME value.
  if (s.size() > 11 && s[4] == '-' && s[7] == '-' && (s[10] == ' ' || s[10] == 'T'))
    s = internal::trimBlanks(s.substr(11));

  // The hours are whatever stands before the first colon, while minutes and seconds take exactly
  // two digits. "9:30" is read with zero seconds; "9:5" is refused.
  const auto firstColon = s.find(':');
  if (firstColon == std::string_view::npos || firstColon == 0) return Time();
  const auto hours = internal::digitsValue(s.substr(0, firstColon));
  s.remove_prefix(firstColon + 1);
  if (s.size() < 2) return Time();
  const auto minutes = internal::digitsValue(s.substr(0, 2));
  s.remove_prefix(2);
  std::optional<int> seconds = 0;
  int hundredths = 0;
  if (!s.empty()) {
    if (s.size() < 3 || s[0] != ':') return Time();
    seconds = internal::digitsValue(s.substr(1, 2));
    s.remove_prefix(3);
    if (!s.empty()) {
      if (s[0] != '.' || s.size() < 2) return Time();
      s.remove_prefix(1);
      // Hundredths from the first two digits, rounded half up on the third.
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (!internal::isDigit(s[i])) return Time();
        const int digit = s[i] - '0';
        if (i < 2) hundredths = hundredths * 10 + digit;
        if (i == 2 && digit >= 5) ++hundredths;
      }
      // A single digit stands for tenths, so ".5" becomes 50 hundredths.
      if (s.size() == 1) hundredths *= 10;
    }
  }
  if (!hours || !minutes || !seconds) return Time();
  const Time base = fromHms(*hours, *minutes, *seconds, 0);
  // Without this test, adding the hundredths to an empty base could turn a refused time into a
  // valid one just after midnight.
  if (base.empty()) return Time();
  // hundredths can be 100 after rounding .995 up; that carries into the
  // next second, which the plain sum handles.
  const long long value = static_cast<long long>(base.value()) + hundredths;
  if (value > std::numeric_limits<int32_t>::max()) return Time();
  return Time(static_cast<int32_t>(value));
}

std::ostream& operator<<(std::ostream& out, Time time) {
  return out << "Time(" << time.value() << (time.empty() ? "" : " " + time.toSql()) << ')';
}

}  // namespace vok
