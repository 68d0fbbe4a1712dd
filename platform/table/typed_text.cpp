/*
 * Converts between what a user types or sees and what a record holds, by way of a plain string. In
 * that form a date or time is its whole-number value, and other types are ordinary text.
 * acceptField runs the inward path: readTyped checks the entry against the limits from
 * valueLimitsOf, then setPlainField stores the result. showField runs the outward path from the
 * record to text shaped by a picture. A refusal is an empty optional or false, never an exception
 * thrown for an unreadable number.
 */
#include "platform/table/typed_text.h"

#include <charconv>
#include <exception>

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/field_value.h"

namespace vok::table {

namespace {

bool typedPictureIs(std::string_view picture, char letter) {
  // The letter must be passed in upper case; adding 32 gives its ASCII lower case, so "@d6" counts
  // as a 'D' picture too.
  return picture.size() >= 2 && picture[0] == '@' && (picture[1] == letter || picture[1] == letter + 32);
}

// Text an entry may hold: well-formed UTF-8 without control characters other than
// tab and line breaks (a NUL would end a field early, others are no text anyone types).
const char* typedTextProblem(std::string_view text) {
  if (!validUtf8(text)) return "cannot take these characters (the text is not valid UTF-8)";
  for (const char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if ((u < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || u == 0x7F)
      return "cannot take control characters";
  }
  return nullptr;
}

// The largest value of `digits` digits with `places` of them after the point.
std::string typedLargestOf(int digits, int places) {
  // Example: 7 digits with 2 places give 99999.99, and 2 digits with 2 places give 0.99, where the
  // whole part becomes a single 0.
  std::string s(static_cast<std::size_t>(std::max(digits - places, 1)), '9');
  if (digits - places < 1) s = "0";
  if (places > 0) s += "." + std::string(static_cast<std::size_t>(places), '9');
  return s;
}

// The caller may pass null when it needs no reason. The reasons start with a verb ("must be",
// "holds at most"), so that a field's name can go in front.
void sayWhy(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

std::optional<std::string> readTypedNumber(ValueKind kind, const ValueLimits& limits, std::string_view typed,
                                           std::string_view picture, std::string* why) {
  // A picture of another type says nothing about reading a number, so a general number picture
  // takes its place.
  std::string_view pic = typedPictureIs(picture, 'N') ? picture : std::string_view("@N-30.9");
  // Text that is no text at all is refused with its own reason.
  if (const char* problem = typedTextProblem(typed)) {
    sayWhy(why, problem);
    return std::nullopt;
  }
  std::optional<Decimal> d;
  try {
    // A whole number keeps what was typed after the point, so a fraction is refused.
    d = kind == ValueKind::Integer ? deformatNumberAsTyped(typed, pic) : deformatNumber(typed, pic);
  } catch (const std::exception&) {
    // Text that cannot be read as a number ends in the same "must be" reason as a value out of
    // range.
    d.reset();
  }
  // Words the accepted range for the reason, from the most specific limit known. Example: 5
  // digits, 2 places and noNegative give "a number from 0 to 999.99"; without noNegative it starts
  // at -999.99.
  const auto range = [&] {
    if (limits.range)
      return "a whole number from " + std::to_string(limits.range->first) + " to " +
             std::to_string(limits.range->second);
    if (limits.digits > 0) {
      const std::string largest = typedLargestOf(limits.digits, limits.places);
      const std::string least = limits.least        ? limits.least->toString()
                                : limits.noNegative ? "0"
                                                    : "-" + largest;
      return "a number from " + least + " to " + (limits.most ? limits.most->toString() : largest);
    }
    return std::string(kind == ValueKind::Integer ? "a whole number" : "a number");
  };
  const auto refuse = [&]() -> std::optional<std::string> {
    sayWhy(why, "must be " + range() + ".");
    return std::nullopt;
  };
  if (!d) return refuse();
  if (kind == ValueKind::Decimal) {
    // Below zero where none is taken ("-0.001" kept to two places is 0).
    if (limits.noNegative && d->sign() < 0) {
      bool zero = false;
      try {
        // If rescaling throws, zero stays false and the negative value is refused.
        zero = d->rescaled(limits.places).isZero();
      } catch (const std::exception&) {
      }
      if (!zero) return refuse();
    }
    if (limits.digits > 0) {
      // Rounded to the field's places, the value must fit its digits.
      bool fits = false;
      try {
        const Decimal rounded = d->rescaled(limits.places);
        Int128 units = rounded.units() < 0 ? -rounded.units() : rounded.units();
        // Dividing once per allowed digit leaves 0 exactly when the value fits. With 5 digits and
        // 2 places, 999.99 is 99999 units and ends at 0, while 1000.00 is 100000 units and ends at
        // 1, so it is refused.
        for (int i = 0; i < limits.digits; ++i) units /= 10;
        fits = units == 0;
      } catch (const std::exception&) {
      }
      if (!fits) return refuse();
    }
    // These bounds are compared with the value as read, and that value is also what is returned;
    // the rescaled one serves the tests above only.
    if ((limits.least && *d < *limits.least) || (limits.most && *d > *limits.most)) return refuse();
    return d->toString();
  }
  std::string s = d->toString();
  if (auto dot = s.find('.'); dot != std::string::npos) {
    // Zeros after the point are no fraction: 12.00 goes on as 12, while 12.5 is refused.
    if (s.find_first_not_of('0', dot + 1) != std::string::npos) return refuse();  // a fraction
    s.erase(dot);
  }
  long long n = 0;
  // parseWhole also fails on a number too large for long long, so such an entry is refused even
  // where no range is set.
  if (!parseWhole(s, n) || (limits.range && (n < limits.range->first || n > limits.range->second)))
    return refuse();
  return s;
}

}  // namespace

bool parseWhole(std::string_view s, long long& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Blank text counts as 0, which setPlainField relies on to empty a date or time.
  if (s.empty()) {
    out = 0;
    return true;
  }
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be used up: "12a" returns false although out already holds 12, so out
  // means nothing after a failure.
  return ec == std::errc() && p == s.data() + s.size();
}

ValueKind valueKindOf(const FieldMeta& f) {
  switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText:
      return ValueKind::Text;
    case FieldType::Decimal:
      return ValueKind::Decimal;
    case FieldType::Date:
      return ValueKind::Date;
    case FieldType::Time:
      return ValueKind::Time;
    default:
      return ValueKind::Integer;
  }
}

// Takes over only what the field's metadata says; least, most and noNegative keep their initial
// values. Digits stay unset for other types, which switches off the digit test in readTypedNumber.
ValueLimits valueLimitsOf(const FieldMeta& f) {
  ValueLimits l;
  l.maxChars = textWidth(f);
  l.range = integerRange(f);
  if (f.type == FieldType::Decimal) {
    l.digits = f.digits;
    l.places = f.places;
  }
  return l;
}

// An empty optional means refused, while an empty string is an accepted value, so callers must
// test the optional and not the text. The reason is written only on refusal.
std::optional<std::string> readTyped(ValueKind kind, const ValueLimits& limits, std::string_view typed,
                                     std::string_view picture, std::string* why) {
  switch (kind) {
    case ValueKind::None:
      return std::string();
    case ValueKind::Text: {
      // Entries show text padded to their picture; the padding is not part of the value.
      std::string_view t = typed;
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
      // This must come before the width test, which counts characters and needs valid UTF-8.
      // Leading spaces stay part of the value.
      if (const char* problem = typedTextProblem(t)) {
        sayWhy(why, problem);
        return std::nullopt;
      }
      // The width counts characters: a longer text is refused, never cut unseen.
      if (limits.maxChars > 0 && utf8Length(t) > limits.maxChars) {
        sayWhy(why, "holds at most " + std::to_string(limits.maxChars) + " characters.");
        return std::nullopt;
      }
      return std::string(t);
    }
    case ValueKind::Integer:
    case ValueKind::Decimal:
      return readTypedNumber(kind, limits, typed, picture, why);
    case ValueKind::Date: {
      const std::string_view pic = typedPictureIs(picture, 'D') ? picture : std::string_view("@D6");
      if (!typedTextProblem(typed))
        if (auto d = deformatDate(typed, pic)) return std::to_string(d->value());
      // The sample date is formatted with the same picture the entry was read with, so the user
      // sees the expected form. Unusable characters get this reason too, not one of their own.
      sayWhy(why, "must be a date like " + formatDate(Date::fromYmd(2026, 12, 31), pic) + ".");
      return std::nullopt;
    }
    case ValueKind::Time: {
      const std::string_view pic = typedPictureIs(picture, 'T') ? picture : std::string_view("@T4");
      if (!typedTextProblem(typed))
        if (auto t = deformatTime(typed, pic)) return std::to_string(t->value());
      sayWhy(why, "must be a time of day like " + formatTime(Time::fromHms(14, 5, 0), pic) + ".");
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string showWhole(ValueKind kind, long long value, std::string_view picture) {
  switch (kind) {
    case ValueKind::Date:
      return formatDate(Date(static_cast<std::int32_t>(value)),
                        picture.empty() || !typedPictureIs(picture, 'D') ? "@D6" : picture);
    case ValueKind::Time:
      return formatTime(Time(static_cast<std::int32_t>(value)),
                        picture.empty() || !typedPictureIs(picture, 'T') ? "@T4" : picture);
    default:
      return picture.empty() ? std::to_string(value) : formatWhole(value, picture);
  }
}

std::string showDecimal(const Decimal& value, std::string_view picture) {
  return picture.empty() ? value.toString() : formatWhole(value, picture);
}

std::string showText(std::string_view text, std::string_view picture) {
  return picture.empty() ? std::string(text) : format(text, picture);
}

// Gives the form that setPlainField takes back, so a value can be carried from one record to
// another as a string.
std::string plainField(const void* record, const FieldMeta& f) {
  if (f.type == FieldType::Date || f.type == FieldType::Time) return std::to_string(fieldInteger(record, f));
  return fieldText(record, f);
}

bool setPlainField(void* record, const FieldMeta& f, const std::string& v) {
  if (f.type == FieldType::Date || f.type == FieldType::Time) {
    long long n = 0;
    if (!parseWhole(v, n)) return false;
    // Zero means no date or time and is stored as an absent value; any other number is turned into
    // SQL text, the form passed to setFieldFromText.
    if (n == 0) return setFieldFromText(record, f, std::nullopt);
    std::string sql = f.type == FieldType::Date ? Date(static_cast<std::int32_t>(n)).toSql()
                                                : Time(static_cast<std::int32_t>(n)).toSql();
    return setFieldFromText(record, f, sql);
  }
  return setFieldFromText(record, f, v);
}

std::string showField(const void* record, const FieldMeta& f, std::string_view picture) {
  const ValueKind kind = valueKindOf(f);
  switch (kind) {
    case ValueKind::Text:
      return showText(fieldText(record, f), picture);
    case ValueKind::Decimal:
      // Brought to the field's own places first, so the picture works on the scale the field
      // declares.
      return showDecimal(f.getDecimal(fieldAddress(record, f)).rescaled(f.places), picture);
    default:
      return showWhole(kind, fieldInteger(record, f), picture);
  }
}

bool acceptField(void* record, const FieldMeta& f, std::string_view typed, std::string_view picture,
                 std::string* why) {
  const ValueKind kind = valueKindOf(f);
  auto plain = readTyped(kind, valueLimitsOf(f), typed, picture, why);
  // The record is touched only after the entry has passed, so a refused entry leaves the old value
  // in place.
  if (!plain) return false;
  if (!setPlainField(record, f, *plain)) {
    // setPlainField gives no reason of its own, so a general one is supplied here.
    sayWhy(why, kind == ValueKind::Text ? "cannot take this text." : "cannot take this value.");
    return false;
  }
  return true;
}

}  // namespace vok::table
