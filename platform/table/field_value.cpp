/*
 * Reads and writes single fields of an untyped record buffer, with FieldMeta telling the type,
 * place and size of each. Text goes through rawText and setText, decimals through the metadata's
 * own getter and setter, and whole numbers through a range check before they are stored. Numbers
 * that do not parse or fit are refused and leave the field as it was. The buffer must match the
 * metadata, since neither offsets nor types are checked against it.
 */
#include "platform/table/field_value.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>

#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/fixed_text.h"
#include "platform/base/text_util.h"

namespace vok::table {

namespace {

// The cast holds only if T is the C++ type behind f.type, which the callers' switches on the type
// ensure.
template <class T>
T& as(void* record, const FieldMeta& f) {
  return *static_cast<T*>(fieldAddress(record, f));
}
template <class T>
const T& as(const void* record, const FieldMeta& f) {
  return *static_cast<const T*>(fieldAddress(record, f));
}

// Text fields keep four bytes a character of their declared width (see fixed_text.h).
std::string_view rawText(const void* record, const FieldMeta& f) {
  const char* p = static_cast<const char*>(fieldAddress(record, f));
  // A ZText ends at its first NUL, or at the end of its buffer when there is none, and keeps
  // trailing blanks. A Text is padded with blanks, so "AB   " reads as "AB" and an all-blank field
  // as empty.
  if (f.type == FieldType::ZText) return {p, strnlen(p, textBytes(f))};
  std::string_view v(p, textBytes(f));
  auto end = v.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : v.substr(0, end + 1);
}

void setText(void* record, const FieldMeta& f, std::string_view value) {
  char* p = static_cast<char*>(fieldAddress(record, f));
  const size_t n = utf8PrefixBytes(value, textWidth(f));  // whole characters only
  // Filling the whole buffer first removes the rest of a longer old value and gives a ZText its
  // closing NUL. `value` must therefore not point into this same field, as it would be wiped
  // before the copy.
  std::memset(p, f.type == FieldType::ZText ? 0 : ' ', textBytes(f));
  std::memcpy(p, value.data(), n);
}

bool parseInteger(std::string_view s, long long& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Blank text counts as the number 0, not as an error.
  if (s.empty()) {
    out = 0;
    return true;
  }
  // from_chars accepts a minus sign but no plus.
  if (s.front() == '+') s.remove_prefix(1);
  auto dot = s.find('.');  // "12.00" from a decimal column read into a whole number
  // What follows the point is dropped without rounding, so "12.75" gives 12. ".5" is refused,
  // because no digit stands before the point.
  std::string_view whole = dot == std::string_view::npos ? s : s.substr(0, dot);
  auto [ptr, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), out);
  return ec == std::errc() && ptr == whole.data() + whole.size();
}

// A value outside the field's range is refused and the field keeps its value: a
// whole number never wraps.
bool setInteger(void* record, const FieldMeta& f, long long v) {
  const auto range = integerRange(f);
  // Fields that are not whole numbers have no range and are refused here too. For a UInt8 field
  // 300 fails against 255, before the cast could turn it into 44.
  if (!range || v < range->first || v > range->second) return false;
  switch (f.type) {
    case FieldType::UInt8:
      as<std::uint8_t>(record, f) = static_cast<std::uint8_t>(v);
      return true;
    case FieldType::Int16:
      as<std::int16_t>(record, f) = static_cast<std::int16_t>(v);
      return true;
    case FieldType::UInt16:
      as<std::uint16_t>(record, f) = static_cast<std::uint16_t>(v);
      return true;
    case FieldType::Int32:
      as<std::int32_t>(record, f) = static_cast<std::int32_t>(v);
      return true;
    case FieldType::UInt32:
      as<std::uint32_t>(record, f) = static_cast<std::uint32_t>(v);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::size_t textWidth(const FieldMeta& f) {
  // A ZText's length counts the closing NUL, so a length of 21 holds 20 characters. The test for 0
  // keeps the unsigned subtraction from wrapping round.
  if (f.type == FieldType::ZText) return f.length ? f.length - 1u : 0u;
  return f.type == FieldType::Text ? f.length : 0u;
}

std::size_t textBytes(const FieldMeta& f) {
  // For a ZText of length 21 this is 20 characters of four bytes and one byte for the NUL, 81 in
  // all.
  if (f.type == FieldType::ZText) return textStorageBytes(textWidth(f)) + 1;
  return f.type == FieldType::Text ? textStorageBytes(f.length) : 0u;
}

std::optional<std::pair<long long, long long>> integerRange(const FieldMeta& f) {
  switch (f.type) {
    case FieldType::UInt8:
      return std::pair<long long, long long>{0, UINT8_MAX};
    case FieldType::Int16:
      return std::pair<long long, long long>{INT16_MIN, INT16_MAX};
    case FieldType::UInt16:
      return std::pair<long long, long long>{0, UINT16_MAX};
    case FieldType::Int32:
      return std::pair<long long, long long>{INT32_MIN, INT32_MAX};
    case FieldType::UInt32:
      return std::pair<long long, long long>{0, UINT32_MAX};
    default:
      return std::nullopt;
  }
}

bool decimalFits(const FieldMeta& f, const Decimal& value) {
  if (f.type != FieldType::Decimal) return false;
  try {
    // Rounding comes before the digit count because it can add a digit. With 5 digits and 2
    // places, 999.99 is 99999 units and fits under 10^5, while 999.999 becomes 1000.00, or 100000
    // units, and does not.
    const Decimal rounded = value.rescaled(f.places);
    // Powers of ten up to 10^38 (the most digits a field has); a comparison, not a
    // division per digit, as every decimal column of every row read comes here.
    static const auto powers = [] {
      // Built once, at the first call. 10^38 is the last power of ten that a signed 128-bit number
      // holds, so the table cannot grow further.
      std::array<Int128, 39> p{};
      p[0] = 1;
      for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
      return p;
    }();
    const Int128 units = rounded.units() < 0 ? -rounded.units() : rounded.units();
    // The digits are tested first, so that the table is not read past its end.
    return f.digits <= 38 &&
           units < powers[static_cast<std::size_t>(f.digits)];  // fewer than `digits` digits
  } catch (const std::exception&) {
    return false;  // too big for exact arithmetic at the field's places
  }
}

void* fieldAddress(void* record, const FieldMeta& f) { return static_cast<char*>(record) + f.offset; }
const void* fieldAddress(const void* record, const FieldMeta& f) {
  return static_cast<const char*>(record) + f.offset;
}

// Dates and times give their stored number, which lets fieldEmpty and fieldsEqual treat them like
// whole numbers. Text gives 0 whatever it holds, so those two handle it apart.
long long fieldInteger(const void* record, const FieldMeta& f) {
  switch (f.type) {
    case FieldType::UInt8:
      return as<std::uint8_t>(record, f);
    case FieldType::Int16:
      return as<std::int16_t>(record, f);
    case FieldType::UInt16:
      return as<std::uint16_t>(record, f);
    case FieldType::Int32:
      return as<std::int32_t>(record, f);
    case FieldType::UInt32:
      return as<std::uint32_t>(record, f);
    case FieldType::Date:
      return as<Date>(record, f).value();
    case FieldType::Time:
      return as<Time>(record, f).value();
    case FieldType::Decimal:
      return f.getDecimal(fieldAddress(record, f)).toInt();
    default:
      return 0;
  }
}

db::Param fieldParam(const void* record, const FieldMeta& f) {
  switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText:
      return db::Param(rawText(record, f));
    case FieldType::Date:
      return db::Param::textOrNull(as<Date>(record, f).toSql());
    case FieldType::Time:
      return db::Param::textOrNull(as<Time>(record, f).toSql());
    case FieldType::Decimal:
      // Bound as text with the field's places, so no digits are lost in a floating-point number.
      return db::Param(f.getDecimal(fieldAddress(record, f)).rescaled(f.places).toString());
    default:
      return db::Param(fieldInteger(record, f));
  }
}

std::string fieldText(const void* record, const FieldMeta& f) {
  switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText:
      return std::string(rawText(record, f));
    case FieldType::Date:
      return as<Date>(record, f).toSql();
    case FieldType::Time:
      return as<Time>(record, f).toSql();
    case FieldType::Decimal:
      return f.getDecimal(fieldAddress(record, f)).rescaled(f.places).toString();
    default:
      return std::to_string(fieldInteger(record, f));
  }
}

bool setFieldFromText(void* record, const FieldMeta& f, std::optional<std::string_view> text) {
  if (!text) {
    clearField(record, f);
    return true;
  }
  switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText:
      setText(record, f, *text);
      return true;
    case FieldType::Date: {
      as<Date>(record, f) = Date::fromSql(*text);
      return true;
    }
    case FieldType::Time: {
      as<Time>(record, f) = Time::fromSql(*text);
      return true;
    }
    case FieldType::Decimal: {
      auto d = Decimal::parse(*text);
      // Checked before the setter is called, so a refused decimal leaves the old value standing.
      if (!d || !decimalFits(f, *d)) return false;
      f.setDecimal(fieldAddress(record, f), *d);
      return true;
    }
    // The whole-number types end here; setInteger refuses a type it does not know.
    default: {
      long long v = 0;
      if (!parseInteger(*text, v)) return false;
      return setInteger(record, f, v);
    }
  }
}

bool setFieldFromValue(void* record, const FieldMeta& f, std::string_view value) {
  return setFieldFromText(record, f, value);
}

void clearField(void* record, const FieldMeta& f) {
  switch (f.type) {
    case FieldType::Text:
      // Blanks rather than zero bytes: rawText trims only blanks, so a Text full of NULs would not
      // read as empty.
      std::memset(fieldAddress(record, f), ' ', textBytes(f));
      break;
    case FieldType::ZText:
      std::memset(fieldAddress(record, f), 0, textBytes(f));
      break;
    case FieldType::Date:
      as<Date>(record, f) = Date();
      break;
    case FieldType::Time:
      as<Time>(record, f) = Time();
      break;
    case FieldType::Decimal:
      f.setDecimal(fieldAddress(record, f), Decimal(0));
      break;
    default:
      setInteger(record, f, 0);
      break;
  }
}

// A Text of blanks is empty, but a ZText holding blanks is not, since rawText keeps them. Dates
// and times are empty when their stored number is 0.
bool fieldEmpty(const void* record, const FieldMeta& f) {
  switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText:
      return rawText(record, f).empty();
    case FieldType::Decimal:
      return f.getDecimal(fieldAddress(record, f)).isZero();
    default:
      return fieldInteger(record, f) == 0;
  }
}

// Compares values, not buffers: bytes behind a ZText's first NUL have no say in the result.
bool fieldsEqual(const void* a, const void* b, const FieldMeta& f) {
  switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText:
      return rawText(a, f) == rawText(b, f);
    case FieldType::Decimal:
      return f.getDecimal(fieldAddress(a, f)) == f.getDecimal(fieldAddress(b, f));
    default:
      return fieldInteger(a, f) == fieldInteger(b, f);
  }
}

void copyField(void* to, const FieldMeta& toMeta, const void* from, const FieldMeta& fromMeta) {
  // Going through plain text lets the two fields differ in type and width: a decimal 12.75 arrives
  // in a whole number as 12, and long text is cut to the target's width. A number the target
  // refuses leaves it unchanged. fieldText returns a string of its own, so a field can even be
  // copied onto itself.
  setFieldFromText(to, toMeta, fieldText(from, fromMeta));
}

// The result is a position in t.fields, not an offset in the record. Only the text that rawText
// returns is checked, so bytes after a ZText's NUL do not matter.
int firstInvalidText(const void* record, const TableMeta& t) {
  for (std::size_t i = 0; i < t.fields.size(); ++i) {
    const FieldMeta& f = t.fields[i];
    if ((f.type == FieldType::Text || f.type == FieldType::ZText) && !validUtf8(rawText(record, f)))
      return static_cast<int>(i);
  }
  return -1;
}

void clearRecord(void* record, const TableMeta& t) {
  // Goes field by field, because the empty state differs by type; bytes of the record that belong
  // to no field stay as they are.
  for (const auto& f : t.fields) clearField(record, f);
}

}  // namespace vok::table
