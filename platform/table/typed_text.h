#pragma once
// Typed text and the values it stands for, one rule for every screen: what a desktop
// entry and a web form field show of a value (through a picture) and how the text a user
// typed becomes the value, refused with a reason when it cannot be held (too long, not
// UTF-8, control characters, out of range, not a date or a time of day). The reason
// follows the field's name in the message ("Total Items must be a whole number from
// -32768 to 32767.").
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/decimal.h"
#include "platform/table/table_meta.h"

namespace vok::table {

// How a value's plain text is written: text as is, whole numbers and decimals as
// digits, dates and times as their stored day or time number.
enum class ValueKind { None, Text, Integer, Decimal, Date, Time };

// What a variable holds: a text's width in characters (0: any length), a whole number's
// range, a decimal's digits and places (0 digits: not known), whether a decimal takes no
// value below zero, and the least and most a decimal takes (its field's rule).
struct ValueLimits {
  std::size_t maxChars = 0;
  std::optional<std::pair<long long, long long>> range;
  int digits = 0;
  int places = 0;
  bool noNegative = false;
  std::optional<Decimal> least, most;
};

ValueKind valueKindOf(const FieldMeta& f);
ValueLimits valueLimitsOf(const FieldMeta& f);

// Reads `typed` through `picture` (empty: the kind's plain reading) into the plain text of
// a value of `kind` within `limits`; nullopt when it cannot, and then `why` (when given)
// says what the value may be ("holds at most 20 characters.").
std::optional<std::string> readTyped(ValueKind kind, const ValueLimits& limits, std::string_view typed,
                                     std::string_view picture, std::string* why = nullptr);

// A value shown through `picture`: a whole number, date or time from its stored number,
// a decimal, a text. An empty picture shows a plain rendering (dates "@D6", times "@T4").
// A number wider than its picture is shown whole, never as '#'s: what is stored is what
// the user sees, and what an unchanged entry keeps.
std::string showWhole(ValueKind kind, long long value, std::string_view picture);
std::string showDecimal(const Decimal& value, std::string_view picture);
std::string showText(std::string_view text, std::string_view picture);

// The same for a field of a record buffer: its value as `picture` shows it, and typed
// text stored into it (false, the field unchanged, and `why` when it cannot be held).
std::string showField(const void* record, const FieldMeta& f, std::string_view picture);
bool acceptField(void* record, const FieldMeta& f, std::string_view typed, std::string_view picture,
                 std::string* why = nullptr);

// The plain text of a field (see ValueKind) and setting it; false when it does not fit.
std::string plainField(const void* record, const FieldMeta& f);
bool setPlainField(void* record, const FieldMeta& f, const std::string& plain);

// Whole-number text with blanks around it ("" is 0); false when it is not one.
bool parseWhole(std::string_view text, long long& out);

}  // namespace vok::table
