// Dispatch of the generic format() calls to the picture kinds, and @S.
#include "platform/base/picture.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/base/internal/digits.h"
#include "platform/base/internal/picture_kind.h"
#include "platform/base/text_util.h"

namespace vok {
namespace internal {

[[noreturn]] void badPicture(std::string_view picture) {
  throw std::invalid_argument("invalid display picture: '" + std::string(picture) + "'");
}

// The length check also protects pictureBody(), whose substr(2) would throw std::out_of_range on a
// shorter picture. A bare "@s" passes here with an empty body, and the code for that kind has to
// refuse it.
PictureKind pictureKind(std::string_view picture) {
  if (picture.size() < 2 || picture[0] != '@') badPicture(picture);
  switch (asciiLower(picture[1])) {
    case 'n':
      return PictureKind::Number;
    case 'd':
      return PictureKind::Date;
    case 't':
      return PictureKind::Time;
    case 's':
      return PictureKind::String;
    default:
      badPicture(picture);
  }
}

char separatorFor(char c) {
  switch (c) {
    case '/':
      return '/';
    case '-':
      return '-';
    case '.':
      return '.';
    case '_':
      return ' ';
    case '`':
      return ',';
    default:
      return 0;
  }
}

}  // namespace internal

namespace {

std::string formatString(std::string_view text, std::string_view picture) {
  // digitsValue() gives nullopt for an empty body, for more than 9 digits and for any other
  // character, so "@s", "@s0" and "@s5b" are all refused.
  const auto width = internal::digitsValue(internal::pictureBody(picture));
  if (!width || *width < 1) internal::badPicture(picture);
  // The width counts characters: a cut never splits one, padding fills to the width.
  const auto chars = static_cast<std::size_t>(*width);
  std::string out(utf8Cut(text, chars));
  // The subtraction is unsigned, so it relies on the cut text having at most chars characters.
  // "ab" under "@s5" gets three blanks.
  out.append(chars - utf8Length(out), ' ');
  return out;
}

// Day numbers and time values in pictures come from integer fields.
int32_t toInt32(long long value) {
  // An out-of-range value becomes 0 instead of being narrowed to some unrelated day or time.
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

std::string format(const Decimal& value, std::string_view picture) {
  switch (internal::pictureKind(picture)) {
    case internal::PictureKind::Number:
      return internal::formatNumber(value, picture);
    case internal::PictureKind::Date:
      return formatDate(Date(toInt32(value.toInt())), picture);
    case internal::PictureKind::Time:
      return formatTime(Time(toInt32(value.toInt())), picture);
    case internal::PictureKind::String:
      return formatString(value.toString(), picture);
  }
  // Each kind returns above; this [[noreturn]] call keeps control from running off the end of the
  // function.
  internal::badPicture(picture);
}

std::string format(long long value, std::string_view picture) {
  switch (internal::pictureKind(picture)) {
    case internal::PictureKind::Number:
      return internal::formatNumber(Decimal(value), picture);
    case internal::PictureKind::Date:
      return formatDate(Date(toInt32(value)), picture);
    case internal::PictureKind::Time:
      return formatTime(Time(toInt32(value)), picture);
    case internal::PictureKind::String:
      return formatString(std::to_string(value), picture);
  }
  internal::badPicture(picture);
}

std::string format(double value, std::string_view picture) {
  const auto kind = internal::pictureKind(picture);
  if (kind == internal::PictureKind::String) {
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same double, and no terminating
    // null, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return formatString(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), picture);
  }
  if (kind != internal::PictureKind::Number) {
    // Converting NaN, infinity or a double beyond the range of long long is undefined, so those
    // are replaced by 0 before the cast. Fractions are dropped towards zero: 2.9 counts as day
    // number 2.
    const bool usable = std::isfinite(value) && std::fabs(value) < 1e15;
    return format(usable ? static_cast<long long>(std::trunc(value)) : 0LL, picture);
  }
  // Read outside the try on purpose: a malformed picture must reach the caller as
  // std::invalid_argument, whereas the same exception type inside the try is swallowed and turned
  // into '#'s.
  const int width = internal::numberPictureWidth(picture);
  try {
    return internal::formatNumber(Decimal::fromDouble(value, internal::numberPicturePlaces(picture)),
                                  picture);
  } catch (const std::overflow_error&) {
  } catch (const std::invalid_argument&) {
  }
  return std::string(static_cast<std::size_t>(width), '#');
}

std::string formatWhole(const Decimal& value, std::string_view picture) {
  // Only number pictures can be shown wider than their width; the other kinds give the same text
  // as format().
  if (internal::pictureKind(picture) == internal::PictureKind::Number)
    return internal::formatNumber(value, picture, true);
  return format(value, picture);
}

std::string formatWhole(long long value, std::string_view picture) {
  if (internal::pictureKind(picture) == internal::PictureKind::Number)
    return internal::formatNumber(Decimal(value), picture, true);
  return format(value, picture);
}

std::string format(std::string_view text, std::string_view picture) {
  if (internal::pictureKind(picture) == internal::PictureKind::String) return formatString(text, picture);
  // Under @D and @T pictures the text is also read as a plain number, so it has to hold a day
  // number or time value, not a written date.
  return format(Decimal::parse(text).value_or(Decimal()), picture);
}

}  // namespace vok
