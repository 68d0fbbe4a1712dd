// @T pictures: formatting times and reading typed times back.
#include <optional>
#include <string>
#include <vector>

#include "platform/base/internal/digits.h"
#include "platform/base/internal/picture_kind.h"
#include "platform/base/picture.h"

namespace vok {
namespace {

struct TimeStyle {
  bool twelveHour;
  bool seconds;
  bool separated;
  int hourDigits;  // minimum digits of the hour
};

// Index = style number.
constexpr TimeStyle kTimeStyles[] = {
    {false, false, false, 0},  // 0: unused
    {false, false, true, 2},   // 1 hh:mm
    {false, false, false, 2},  // 2 hhmm
    {true, false, true, 2},    // 3 hh:mmXM
    {false, true, true, 2},    // 4 hh:mm:ss
    {false, true, false, 2},   // 5 hhmmss
    {true, true, true, 1},     // 6 h:mm:ssXM
    {false, false, true, 2},   // 7 short time: hh:mm
    {false, true, true, 2},    // 8 long time: hh:mm:ss
};
// The count includes the placeholder at index 0, so it is 9 and the usable style numbers run from
// 1 to 8.
constexpr int kTimeStyleCount = sizeof kTimeStyles / sizeof kTimeStyles[0];

struct TimePicture {
  TimeStyle style;
  char separator = ':';
};

// Reads a style number, then an optional separator mark, then an optional 'b' in either case,
// strictly in that order. Anything left over is refused through badPicture, so a picture is
// accepted whole or not at all.
TimePicture parseTimePicture(std::string_view picture) {
  if (internal::pictureKind(picture) != internal::PictureKind::Time) internal::badPicture(picture);
  std::string_view s = internal::pictureBody(picture);
  std::size_t digits = 0;
  while (digits < s.size() && internal::isDigit(s[digits])) ++digits;
  const auto number = internal::digitsValue(s.substr(0, digits));
  // Style 0 is refused here, which keeps the placeholder row out of use; the upper bound keeps the
  // table index in range.
  if (!number || *number < 1 || *number >= kTimeStyleCount) internal::badPicture(picture);
  s.remove_prefix(digits);
  TimePicture p{kTimeStyles[*number]};
  // separatorFor gives 0 for a character that is no separator mark; that character stays in place
  // for the 'b' test below.
  if (!s.empty() && internal::separatorFor(s.front())) {
    p.separator = internal::separatorFor(s.front());
    s.remove_prefix(1);
  }
  // The 'b' is accepted but not recorded: formatTime gives empty text for a value of 0 or less
  // under every picture.
  if (!s.empty() && internal::asciiLower(s.front()) == 'b') s.remove_prefix(1);
  if (!s.empty()) internal::badPicture(picture);
  return p;
}

// Strips a trailing AM/PM (or A/P) marker; returns 'a', 'p' or 0.
char takeMeridiem(std::string_view& s) {
  if (s.empty()) return 0;
  std::size_t markerSize = 0;
  char which = internal::asciiLower(s.back());
  if (which == 'm' && s.size() >= 2) {
    which = internal::asciiLower(s[s.size() - 2]);
    markerSize = 2;
  } else {
    markerSize = 1;
  }
  if (which != 'a' && which != 'p') return 0;
  s.remove_suffix(markerSize);
  s = internal::trimBlanks(s);
  return which;
}

}  // namespace

std::string formatTime(Time time, std::string_view picture) {
  const TimePicture p = parseTimePicture(picture);
  if (time.value() <= 0) return {};
  int h, m, s, cs;
  time.toHms(h, m, s, cs);
  const TimeStyle& style = p.style;
  std::string suffix;
  if (style.twelveHour) {
    h %= 24;
    // The suffix has to be chosen before the hour is folded to 12. Hour 0 becomes 12 AM, 12 stays
    // 12 PM and 13 becomes 1 PM.
    suffix = h < 12 ? "AM" : "PM";
    h %= 12;
    if (h == 0) h = 12;
  }
  std::string out = internal::padded(h, style.hourDigits);
  if (style.separated) out += p.separator;
  out += internal::padded(m, 2);
  if (style.seconds) {
    if (style.separated) out += p.separator;
    out += internal::padded(s, 2);
  }
  // Hundredths are dropped, not rounded. The suffix follows with no blank, as in 9:05:00AM for
  // style 6.
  return out + suffix;
}

std::optional<Time> deformatTime(std::string_view text, std::string_view picture) {
  // Called only so that a bad picture is refused; its result is not used. Typed text is therefore
  // read the same way under every valid picture, whatever its style or separator.
  parseTimePicture(picture);
  std::string_view s = internal::trimBlanks(text);
  if (s.empty()) return Time();
  const char meridiem = takeMeridiem(s);
  // The marker is already gone, so what remains must begin and end with a digit. This turns away a
  // lone "pm", "-5:00" and "10:".
  if (s.empty() || !internal::isDigit(s.front()) || !internal::isDigit(s.back())) return std::nullopt;

  std::vector<std::string_view> parts;
  // Splits the text into runs of digits. Several separators in a row count as one break, so "10:
  // 30" gives two parts.
  for (std::size_t i = 0; i < s.size();) {
    if (!internal::isDigit(s[i])) {
      if (std::string_view(":.-, ").find(s[i]) == std::string_view::npos) return std::nullopt;
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && internal::isDigit(s[j])) ++j;
    parts.push_back(s.substr(i, j - i));
    i = j;
  }
  // A single run of one or two digits is left alone and means a full hour: "9" is 9:00.
  if (parts.size() == 1 && parts.front().size() > 2) {
    // Digits only: h, hmm, hhmm, hmmss or hhmmss.
    const std::string_view all = parts.front();
    const std::size_t size = all.size();
    if (size > 6) return std::nullopt;
    // An odd count means a one-digit hour: "930" splits into 9 and 30, "93015" into 9, 30 and 15,
    // while "1230" gives 12 and 30.
    const std::size_t hourDigits = size % 2 == 0 ? 2 : 1;
    parts = {all.substr(0, hourDigits), all.substr(hourDigits, 2)};
    if (size > 4) parts.push_back(all.substr(hourDigits + 2));
  }
  if (parts.empty() || parts.size() > 3) return std::nullopt;

  // Parts that were not typed stay 0, so "10:30" has 0 seconds.
  int fields[3] = {0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && parts[i].size() > 2) return std::nullopt;
    const auto value = internal::digitsValue(parts[i]);
    if (!value) return std::nullopt;
    fields[i] = *value;
  }
  int hours = fields[0];
  if (hours > 23) return std::nullopt;  // a time of day: "25:00" is none
  if (meridiem) {
    // With a marker the hour must be one a twelve-hour clock shows, so "0am" and "13pm" are not
    // read.
    if (hours < 1 || hours > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the afternoon is added: 12am is 0, 12pm is 12 and 5pm
    // is 17.
    hours = hours % 12 + (meridiem == 'p' ? 12 : 0);
  }
  const Time time = Time::fromHms(hours, fields[1], fields[2]);
  // Only the hour's range is checked above; minutes and seconds go to fromHms as typed, and an
  // empty result from it counts as unreadable.
  if (time.empty()) return std::nullopt;
  return time;
}

}  // namespace vok
