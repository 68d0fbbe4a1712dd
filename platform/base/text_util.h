#pragma once
// The handful of string helpers the record and screen code lean on. Positions
// are 1-based like the old runtime's, because ported business rules use them.
// All of them work on bytes (ASCII case rules); UTF-8 text passes through.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace vok {

// Trailing blanks removed.
std::string clip(std::string_view text);

std::string upper(std::string text);
std::string lower(std::string text);

// Left-justify: leading blanks moved to the end, so the length is unchanged.
std::string left(std::string_view text);
// Left-justify, then cut or blank-pad to width.
std::string left(std::string_view text, std::size_t width);

// `length` characters from 1-based position `start`. A negative start counts
// from the end (-1 is the last character). Only the part of the range that
// lies inside the text is returned: no padding, "" when nothing overlaps.
std::string sub(std::string_view text, long long start, long long length);

// Searches `haystack` for `needle` from 1-based position `start`, trying
// every `step`-th position. Returns 0 when absent; otherwise with step 1 the
// 1-based position, and in general (position - 1) / step + 1, the slot
// number, so instring("MAR", "JANFEBMAR", 3) is 3. An empty needle is never
// found; step and start below 1 count as 1.
std::size_t instring(std::string_view needle, std::string_view haystack, std::size_t step = 1,
                     std::size_t start = 1);

// UTF-8. Text fields hold characters, not bytes: widths count characters and text is
// cut between characters, never inside one.
// True when `text` is well-formed UTF-8 (no stray continuation bytes, no overlong or
// surrogate forms, nothing above U+10FFFF).
bool validUtf8(std::string_view text) noexcept;
// Characters in `text`; a byte that does not start a well-formed character counts as
// one character on its own, so any byte string has a length.
std::size_t utf8Length(std::string_view text) noexcept;
// Bytes taken by the first `chars` characters of `text` (all of it when shorter).
std::size_t utf8PrefixBytes(std::string_view text, std::size_t chars) noexcept;
// The first `chars` characters of `text`.
std::string_view utf8Cut(std::string_view text, std::size_t chars) noexcept;

// Compares as if the shorter text were padded with blanks to the longer one's
// length, so trailing blanks never matter ("AB" == "AB  "). Byte order.
std::weak_ordering comparePadded(std::string_view a, std::string_view b) noexcept;

// Text for HTML or XML content or a quoted attribute value: & < > " ' escaped, so no
// value from data can open a tag or end an attribute.
std::string escapeMarkup(std::string_view text);

// One CSV field: in double quotes, an inner double quote doubled.
std::string quoteCsv(std::string_view text);

}  // namespace vok
