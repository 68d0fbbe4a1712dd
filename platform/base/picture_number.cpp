// @N pictures: formatting numbers and reading typed numbers back.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/internal/digits.h"
#include "platform/base/internal/picture_kind.h"
#include "platform/base/picture.h"

namespace vok {
namespace {

// One element shown beside the digits.
struct Element {
  enum Kind { Currency, Minus, Bracket } kind;
  std::string text;  // the currency text
};

struct NumberPicture {
  std::vector<Element> lead;   // left of the digits, in order
  std::vector<Element> trail;  // right of the digits, in order
  char fill = ' ';
  bool grouping = true;
  int width = 0;
  int places = 0;
  char decimalPoint = '.';
  char groupSeparator = ',';
  bool blankWhenZero = false;
  bool hasSign = false;
};

// Reads '$' or '~text~' at the front of s; false if neither is there.
bool takeCurrency(std::string_view& s, std::string_view picture, std::string& text) {
  if (s.empty()) return false;
  if (s.front() == '$') {
    text.assign(1, '$');  // (not = "$": GCC 12 warns of an overlap that cannot happen)
    s.remove_prefix(1);
    return true;
  }
  if (s.front() != '~') return false;
  const auto close = s.find('~', 1);
  if (close == std::string_view::npos) internal::badPicture(picture);
  text = std::string(s.substr(1, close - 1));
  s.remove_prefix(close + 1);
  return true;
}

NumberPicture parseNumberPicture(std::string_view picture) {
  if (internal::pictureKind(picture) != internal::PictureKind::Number) internal::badPicture(picture);
  std::string_view s = internal::pictureBody(picture);
  NumberPicture p;
  int minusCount = 0;
  int openCount = 0;
  int closeCount = 0;

  for (std::string text;;) {
    if (takeCurrency(s, picture, text)) {
      p.lead.push_back({Element::Currency, text});
    } else if (!s.empty() && s.front() == '-') {
      p.lead.push_back({Element::Minus, {}});
      ++minusCount;
      s.remove_prefix(1);
    } else if (!s.empty() && s.front() == '(') {
      p.lead.push_back({Element::Bracket, {}});
      ++openCount;
      s.remove_prefix(1);
    } else {
      break;
    }
  }

  if (!s.empty() && (s.front() == '0' || s.front() == '_' || s.front() == '*')) {
    p.fill = s.front() == '_' ? ' ' : s.front();
    p.grouping = s.front() == '*';
    s.remove_prefix(1);
  }

  std::size_t digits = 0;
  while (digits < s.size() && internal::isDigit(s[digits])) ++digits;
  const auto width = internal::digitsValue(s.substr(0, digits));
  if (!width || *width < 1) internal::badPicture(picture);
  p.width = *width;
  s.remove_prefix(digits);

  if (!s.empty() && (s.front() == '.' || s.front() == '`')) {
    if (s.front() == '`') {
      p.decimalPoint = ',';
      p.groupSeparator = '.';
    }
    s.remove_prefix(1);
    digits = 0;
    while (digits < s.size() && internal::isDigit(s[digits])) ++digits;
    if (digits > 0) {
      const auto places = internal::digitsValue(s.substr(0, digits));
      if (!places || *places > Decimal::kMaxPlaces) internal::badPicture(picture);
      p.places = *places;
    }
    s.remove_prefix(digits);
  }

  for (std::string text; !s.empty();) {
    if (takeCurrency(s, picture, text)) {
      p.trail.push_back({Element::Currency, text});
      continue;
    }
    const char c = internal::asciiLower(s.front());
    s.remove_prefix(1);
    if (c == '-') {
      p.trail.push_back({Element::Minus, {}});
      ++minusCount;
    } else if (c == ')') {
      p.trail.push_back({Element::Bracket, {}});
      ++closeCount;
    } else if (c == 'b' && s.empty()) {
      p.blankWhenZero = true;
    } else {
      internal::badPicture(picture);
    }
  }
  if (openCount != closeCount || openCount > 1 || minusCount + openCount > 1) internal::badPicture(picture);
  p.hasSign = minusCount + openCount > 0;
  return p;
}

// The parsed picture: reports and lists format thousands of values through a handful of
// pictures, so each thread keeps the last ones it parsed (a picture that does not parse
// throws before it is kept).
const NumberPicture& cachedPicture(std::string_view picture) {
  constexpr std::size_t kKept = 32;
  thread_local std::vector<std::pair<std::string, NumberPicture>> kept;
  for (const auto& [text, parsed] : kept)
    if (text == picture) return parsed;
  NumberPicture parsed = parseNumberPicture(picture);
  if (kept.size() >= kKept) kept.clear();
  kept.reserve(kKept);  // the answer stays where it is until the list starts afresh
  kept.emplace_back(std::string(picture), std::move(parsed));
  return kept.back().second;
}

void appendGrouped(std::string& out, std::string_view digits, char separator) {
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
}

void appendElements(std::string& out, const std::vector<Element>& elements, bool negative, bool leading) {
  for (const Element& e : elements) {
    switch (e.kind) {
      case Element::Currency:
        out += e.text;
        break;
      case Element::Minus:
        // A leading minus only takes room when used; a trailing one
        // keeps its column.
        if (negative)
          out += '-';
        else if (!leading)
          out += ' ';
        break;
      case Element::Bracket:
        out += negative ? (leading ? '(' : ')') : ' ';
        break;
    }
  }
}

}  // namespace

namespace internal {

int numberPicturePlaces(std::string_view picture) { return cachedPicture(picture).places; }
int numberPictureWidth(std::string_view picture) { return cachedPicture(picture).width; }

std::string formatNumber(const Decimal& value, std::string_view picture, bool shownWhole) {
  const NumberPicture& p = cachedPicture(picture);
  const auto width = static_cast<std::size_t>(p.width);
  const Decimal rounded = value.rescaled(p.places);
  if (p.blankWhenZero && rounded.isZero()) return std::string(width, ' ');
  const bool negative = rounded.sign() < 0;

  const std::string plain = rounded.abs().toString();
  const auto point = plain.find('.');
  const std::string_view whole = std::string_view(plain).substr(0, point);

  // Lead, digits and trail are put together in one string, then the fill goes in front
  // of them (blank fill) or after the lead (zero and asterisk fill).
  std::string out;
  out.reserve(std::max(width, plain.size() + 8));
  appendElements(out, p.lead, negative, true);
  if (negative && !p.hasSign) out += '-';
  const std::size_t leadSize = out.size();
  if (p.grouping)
    appendGrouped(out, whole, p.groupSeparator);
  else
    out += whole;
  if (point != std::string::npos) {
    out += p.decimalPoint;
    out.append(plain, point + 1);
  }
  appendElements(out, p.trail, negative, false);

  if (out.size() > width) return shownWhole ? out : std::string(width, '#');
  out.insert(p.fill == ' ' ? 0 : leadSize, width - out.size(), p.fill);
  return out;
}

}  // namespace internal

namespace {

// The typed number, rounded to the picture's places when `toPlaces`.
std::optional<Decimal> readTypedNumber(std::string_view text, std::string_view picture, bool toPlaces) {
  const NumberPicture p = parseNumberPicture(picture);
  std::string_view s = internal::trimBlanks(text);
  if (s.empty()) return Decimal().rescaled(p.places);

  std::vector<std::string> currencies;
  for (const auto* list : {&p.lead, &p.trail})
    for (const Element& e : *list)
      if (e.kind == Element::Currency && !e.text.empty()) currencies.push_back(e.text);

  int minus = 0;
  int open = 0;
  int close = 0;
  // Peel signs, brackets, currency, fill and blanks off both ends.
  for (bool changed = true; changed && !s.empty();) {
    changed = false;
    const char front = s.front();
    if (front == '-' || front == '+' || front == '(' || front == '*' || front == ' ') {
      minus += front == '-';
      open += front == '(';
      s.remove_prefix(1);
      changed = true;
      continue;
    }
    const char back = s.back();
    if (back == '-' || back == ')' || back == ' ') {
      minus += back == '-';
      close += back == ')';
      s.remove_suffix(1);
      changed = true;
      continue;
    }
    for (const std::string& c : currencies) {
      if (s.starts_with(c)) {
        s.remove_prefix(c.size());
        changed = true;
      } else if (s.ends_with(c)) {
        s.remove_suffix(c.size());
        changed = true;
      }
    }
  }
  if (minus + open > 1 || open != close) return std::nullopt;

  // A group mark is read only where the picture itself would show one: "1,5" is no 15.
  const auto point = s.find(p.decimalPoint);
  const auto whole = ungroupedWholePart(s.substr(0, point), p.groupSeparator);
  if (!whole) return std::nullopt;
  std::string plain = *whole;
  if (point != std::string_view::npos) {
    plain += '.';
    for (const char c : s.substr(point + 1)) {
      if (!internal::isDigit(c)) return std::nullopt;
      plain += c;
    }
  }
  const auto value = Decimal::parse(plain);
  if (!value) return std::nullopt;
  // Typed text is data, not a programming fault: a number too big for exact
  // arithmetic (38 nines at 2 places) cannot be read, it never throws.
  try {
    const Decimal rounded = toPlaces ? value->rescaled(p.places) : *value;
    return (minus + open) > 0 ? -rounded : rounded;
  } catch (const std::overflow_error&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> ungroupedWholePart(std::string_view whole, char mark) {
  std::string digits;
  digits.reserve(whole.size());
  std::size_t group = 0;  // digits since the last mark
  bool grouped = false;
  for (const char c : whole) {
    if (internal::isDigit(c)) {
      digits += c;
      ++group;
    } else if (c == mark) {
      // The first group holds one to three digits and no leading 0, every later one three.
      if (grouped ? group != 3 : (group < 1 || group > 3 || digits.front() == '0')) return std::nullopt;
      grouped = true;
      group = 0;
    } else {
      return std::nullopt;
    }
  }
  if (grouped && group != 3) return std::nullopt;
  return digits;
}

NumberPictureDigits numberPictureDigits(std::string_view picture) {
  const NumberPicture& p = cachedPicture(picture);
  int shown = 0;  // characters beside the digits
  for (const auto* list : {&p.lead, &p.trail})
    for (const Element& e : *list) shown += e.kind == Element::Currency ? static_cast<int>(e.text.size()) : 1;
  if (p.places > 0) shown += p.places + 1;
  return {std::max(p.width - shown, 0), p.places, p.hasSign};
}

std::optional<Decimal> deformatNumber(std::string_view text, std::string_view picture) {
  return readTypedNumber(text, picture, true);
}

std::optional<Decimal> deformatNumberAsTyped(std::string_view text, std::string_view picture) {
  return readTypedNumber(text, picture, false);
}

}  // namespace vok
