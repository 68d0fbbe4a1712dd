// @D pictures: formatting dates and reading typed dates back.
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/internal/digits.h"
#include "platform/base/internal/picture_kind.h"
#include "platform/base/picture.h"

namespace vok {
namespace {

enum class Names { None, Short, Long };  // month shown as a number, "DEC", "December"

// One layout, used in both directions. order drives writing and reading alike, while yearDigits
// matters only for writing, since a typed year may be short or full under any style. When names is
// not None, formatDate() fixes the punctuation itself and separated is not consulted.
struct DateStyle {
  std::string_view order;  // fields left to right: D, M, Y
  int yearDigits;
  bool separated;
  Names names;
};

// Index = style number.
constexpr std::array<DateStyle, 18> kDateStyles = {{
    {"", 0, false, Names::None},      // 0: unused
    {"MDY", 2, true, Names::None},    // 1 mm/dd/yy
    {"MDY", 4, true, Names::None},    // 2 mm/dd/yyyy
    {"MDY", 4, false, Names::Short},  // 3 MON dd,yyyy
    {"MDY", 4, false, Names::Long},   // 4 Month d, yyyy
    {"DMY", 2, true, Names::None},    // 5 dd/mm/yy
    {"DMY", 4, true, Names::None},    // 6 dd/mm/yyyy
    {"DMY", 2, false, Names::Short},  // 7 dd MON yy
    {"DMY", 4, false, Names::Short},  // 8 dd MON yyyy
    {"YMD", 2, true, Names::None},    // 9 yy/mm/dd
    {"YMD", 4, true, Names::None},    // 10 yyyy/mm/dd
    {"YMD", 2, false, Names::None},   // 11 yymmdd
    {"YMD", 4, false, Names::None},   // 12 yyyymmdd
    {"MY", 2, true, Names::None},     // 13 mm/yy
    {"MY", 4, true, Names::None},     // 14 mm/yyyy
    {"YM", 2, true, Names::None},     // 15 yy/mm
    {"YM", 4, true, Names::None},     // 16 yyyy/mm
    {"DMY", 4, true, Names::None},    // 17 short date: dd/mm/yyyy
}};

// Indexed by month - 1. The first three letters must stay unique and plain ASCII: shortMonth()
// cuts names there and monthFromName() accepts any prefix from that length on.
constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};

struct DatePicture {
  DateStyle style;
  char separator = '/';
};

// Consumes the body from the left: style number, then an optional separator, then an optional B.
// "@d10-b" gives style 10 with '-', while "@d10b-" is refused because the '-' is left over.
DatePicture parseDatePicture(std::string_view picture) {
  if (internal::pictureKind(picture) != internal::PictureKind::Date) internal::badPicture(picture);
  std::string_view s = internal::pictureBody(picture);
  std::size_t digits = 0;
  while (digits < s.size() && internal::isDigit(s[digits])) ++digits;
  const auto number = internal::digitsValue(s.substr(0, digits));
  // A missing number gives nullopt, and 0 is refused because its table row is only a placeholder
  // that makes the index equal the style number.
  if (!number || *number < 1 || *number >= static_cast<int>(kDateStyles.size()))
    internal::badPicture(picture);
  s.remove_prefix(digits);
  DatePicture p{kDateStyles[static_cast<std::size_t>(*number)]};
  // A separator is accepted for every style, but has no effect on those that do not write one.
  if (!s.empty() && internal::separatorFor(s.front())) {
    p.separator = internal::separatorFor(s.front());
    s.remove_prefix(1);
  }
  if (!s.empty() && internal::asciiLower(s.front()) == 'b') s.remove_prefix(1);
  if (!s.empty()) internal::badPicture(picture);
  return p;
}

std::string shortMonth(int month) {
  std::string name(kMonthNames[static_cast<std::size_t>(month - 1)].substr(0, 3));
  // Works on ASCII letters only: anything from 'a' up is shifted to upper case, and the capital
  // first letter stays.
  for (char& c : name) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  return name;
}

// A 2-digit year lands in the 100 years ending 20 years after this one.
int windowedYear(int twoDigits) {
  // If this year is 2026, last is 2046: 46 stays 2046, while 47 first becomes 2047, passes the
  // limit and drops to 1947.
  const int last = Date::today().year() + 20;
  int year = last / 100 * 100 + twoDigits;
  if (year > last) year -= 100;
  return year;
}

// The count of typed digits decides, not the value: "26" is windowed, but "0026" means the year
// 26.
int fullYear(std::string_view digits, int value) { return digits.size() <= 2 ? windowedYear(value) : value; }

std::optional<Date> dateOf(int year, int month, int day) {
  const Date date = Date::fromYmd(year, month, day);
  // The empty date must not get through as a result, because deformatDate() returns it to mean
  // that blank text was typed.
  if (date.empty()) return std::nullopt;
  return date;
}

// Splits typed text into runs of digits and runs of letters; everything else
// separates.
std::vector<std::string_view> tokens(std::string_view s) {
  // The pieces are views into the typed text and are valid only as long as that text is.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const bool digit = internal::isDigit(s[i]);
    // The cast matters: std::isalpha is undefined for negative values, which bytes of non-ASCII
    // text have where char is signed.
    const bool letter = std::isalpha(static_cast<unsigned char>(s[i])) != 0;
    if (!digit && !letter) {
      ++i;
      continue;
    }
    // A run ends where the character class changes, so "13DEC26" splits into "13", "DEC" and "26"
    // without any separators.
    std::size_t j = i;
    while (j < s.size() &&
           (digit ? internal::isDigit(s[j]) : std::isalpha(static_cast<unsigned char>(s[j])) != 0))
      ++j;
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::optional<int> monthFromName(std::string_view name) {
  if (name.size() < 3) return std::nullopt;
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    const std::string_view full = kMonthNames[m];
    // Any prefix of at least three letters matches, in either case: "dec" and "Decem" are
    // December, "Decx" is not. The size test keeps longer words from matching.
    if (name.size() <= full.size() && internal::equalsNoCase(name, full.substr(0, name.size())))
      return static_cast<int>(m + 1);
  }
  return std::nullopt;
}

// The month name may stand anywhere among the parts, so "Dec 13, 2026" and "13 Dec 2026" both read
// under any style with names. A second word or an unknown one refuses the text.
std::optional<Date> readNamed(const std::vector<std::string_view>& parts) {
  std::optional<int> month;
  std::vector<std::string_view> numbers;
  for (const auto part : parts) {
    if (internal::isDigit(part.front())) {
      numbers.push_back(part);
    } else {
      if (month) return std::nullopt;
      month = monthFromName(part);
      if (!month) return std::nullopt;
    }
  }
  // Both named layouts put the day before the year.
  if (!month || numbers.size() != 2) return std::nullopt;
  const auto day = internal::digitsValue(numbers[0]);
  const auto year = internal::digitsValue(numbers[1]);
  if (!day || !year) return std::nullopt;
  return dateOf(fullYear(numbers[1], *year), *month, *day);
}

}  // namespace

std::string formatDate(Date date, std::string_view picture) {
  // Parsed before the test for an empty date, so that a malformed picture throws whatever the
  // value is.
  const DatePicture p = parseDatePicture(picture);
  if (date.empty()) return {};
  int y, m, d;
  date.toYmd(y, m, d);
  const DateStyle& style = p.style;
  // Padding restores the zero that the remainder loses: 2005 % 100 is 5, written "05".
  const std::string year = internal::padded(style.yearDigits == 2 ? y % 100 : y, style.yearDigits);

  switch (style.names) {
    case Names::Short:
      if (style.order == "MDY") return shortMonth(m) + ' ' + internal::padded(d, 2) + ',' + year;
      return internal::padded(d, 2) + ' ' + shortMonth(m) + ' ' + year;
    case Names::Long:
      return std::string(kMonthNames[static_cast<std::size_t>(m - 1)]) + ' ' + std::to_string(d) + ", " +
             year;
    case Names::None:
      break;
  }
  std::string out;
  for (const char field : style.order) {
    // The test for empty output keeps a separator from leading the text: "@d10-" builds "2026",
    // "2026-12", "2026-12-13".
    if (!out.empty() && style.separated) out += p.separator;
    if (field == 'Y') out += year;
    if (field == 'M') out += internal::padded(m, 2);
    if (field == 'D') out += internal::padded(d, 2);
  }
  return out;
}

std::optional<Date> deformatDate(std::string_view text, std::string_view picture) {
  const DatePicture p = parseDatePicture(picture);
  const std::string_view s = internal::trimBlanks(text);
  // Blank text is a successful read of the empty date, unlike nullopt, which means the text is no
  // date. Returning here also makes front() and back() below valid.
  if (s.empty()) return Date();
  // Separators stand between the fields only: "-1/01/2026" is not 1 January, and
  // characters that separate nothing ('%', quotes, control characters) are no date.
  const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  // A closing period is let through, as in "13.12.2026."; tokens() then drops it.
  if (!alnum(s.front()) || !(alnum(s.back()) || s.back() == '.')) return std::nullopt;
  for (const char c : s)
    if (!alnum(c) && std::string_view("/-., `").find(c) == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> parts = tokens(s);
  if (p.style.names != Names::None) return readNamed(parts);

  const std::string_view order = p.style.order;
  std::vector<std::string_view> fields;
  if (parts.size() == 1 && order.size() > 1) {
    // Digits typed without separators: every field has 2 digits except
    // the year, which takes what is left (2 or 4).
    const std::string_view all = parts.front();
    // Under style 6, "13122026" leaves 8 - 4 = 4 digits for the year and "131226" leaves 2, while
    // the 3 left by "1312026" are refused. For very short text the unsigned subtraction wraps
    // round, and the checks on the next line refuse that too.
    const std::size_t yearDigits = all.size() - 2 * (order.size() - 1);
    if (all.size() < 2 * order.size() || (yearDigits != 2 && yearDigits != 4)) return std::nullopt;
    std::size_t at = 0;
    for (const char field : order) {
      const std::size_t size = field == 'Y' ? yearDigits : 2;
      fields.push_back(all.substr(at, size));
      at += size;
    }
  } else {
    fields = parts;
  }
  // Nothing is filled in for a field left out: "13/12" under a style with day, month and year is
  // refused.
  if (fields.size() != order.size()) return std::nullopt;

  // Styles without a day read as the first of the month, so "12/2026" under "@d14" is 1 December
  // 2026. Year and month are always overwritten, as every usable style has both.
  int year = 0, month = 0, day = 1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto value = internal::digitsValue(fields[i]);
    if (!value) return std::nullopt;  // letters in a numeric date
    if (order[i] == 'Y') year = fullYear(fields[i], *value);
    if (order[i] == 'M') month = *value;
    if (order[i] == 'D') day = *value;
  }
  return dateOf(year, month, day);
}

}  // namespace vok
