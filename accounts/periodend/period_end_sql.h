#pragma once
// Reads and parameters of the period-end statements.
#include <string>
#include <string_view>

#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"

namespace vok::periodend {

// Columns of the current row read by name: a money column 0.00 when NULL, a date empty
// and a text (clipped) empty when NULL.
Decimal moneyAt(db::Statement& st, std::string_view column);
Date dateAt(db::Statement& st, std::string_view column);
std::string textAt(db::Statement& st, std::string_view column);
inline db::Param money(const Decimal& d) { return db::Param(d.rescaled(2).toString()); }
inline db::Param dateParam(Date d) { return db::Param::textOrNull(d.toSql()); }

}  // namespace vok::periodend
