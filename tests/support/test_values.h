#pragma once
// Short spellings of the values tests write often: a decimal from its text, a date.
#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::test {

inline Decimal dec(const char* text) { return *Decimal::parse(text); }
inline Date day(int y, int m, int d) { return Date::fromYmd(y, m, d); }

}  // namespace vok::test
