#pragma once
// Generic work on one field of a record buffer, driven by its metadata: the value as an
// SQL parameter, setting it from a column's text, clearing, emptiness, display text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/decimal.h"
#include "platform/db/param.h"
#include "platform/table/table_meta.h"

namespace vok::table {

// A text field's width in characters and the bytes its buffer keeps (0 for others).
std::size_t textWidth(const FieldMeta& f);
std::size_t textBytes(const FieldMeta& f);
// The values a whole-number field holds (nullopt for other fields).
std::optional<std::pair<long long, long long>> integerRange(const FieldMeta& f);
// True when `value`, rounded to the decimal field's places, fits its digits (the column's
// DECIMAL(digits, places)); false for other fields.
bool decimalFits(const FieldMeta& f, const Decimal& value);

void* fieldAddress(void* record, const FieldMeta& f);
const void* fieldAddress(const void* record, const FieldMeta& f);

// The value as it is bound into SQL: numbers as integers, text without trailing blanks,
// empty dates and times as NULL, decimals as plain text with their places.
db::Param fieldParam(const void* record, const FieldMeta& f);

// Sets the field from a column's text (nullopt = SQL NULL, which clears it). Returns
// false when the text does not fit the field's type.
bool setFieldFromText(void* record, const FieldMeta& f, std::optional<std::string_view> text);

// Sets the field from a default value or a typed value written as plain text.
bool setFieldFromValue(void* record, const FieldMeta& f, std::string_view value);

// The field's value as plain text: numbers and decimals as digits, dates as
// year-month-day, times as hh:mm:ss, text without trailing blanks.
std::string fieldText(const void* record, const FieldMeta& f);

// Whole numbers and dates and times as their stored number; 0 for text.
long long fieldInteger(const void* record, const FieldMeta& f);

void clearField(void* record, const FieldMeta& f);
bool fieldEmpty(const void* record, const FieldMeta& f);  // blank or zero
bool fieldsEqual(const void* a, const void* b, const FieldMeta& f);
void copyField(void* to, const FieldMeta& toMeta, const void* from, const FieldMeta& fromMeta);

void clearRecord(void* record, const TableMeta& t);

// The index of the first text field holding bytes that are not valid UTF-8, -1 when none.
int firstInvalidText(const void* record, const TableMeta& t);

}  // namespace vok::table
