/*
 * Turns columns of the current row, read as text, into money, dates and clipped text, with a
 * default in place of NULL.
 */
#include "accounts/periodend/period_end_sql.h"

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"

namespace vok::periodend {

Decimal moneyAt(db::Statement& st, std::string_view column) {
  // Text that does not parse as a number also counts as 0.00.
  auto text = db::textOf(st, column);
  return (text ? Decimal::parse(*text).value_or(Decimal(0)) : Decimal(0)).rescaled(2);
}

Date dateAt(db::Statement& st, std::string_view column) {
  return Date::fromSql(db::textOf(st, column).value_or(""));
}

std::string textAt(db::Statement& st, std::string_view column) {
  return clip(db::textOf(st, column).value_or(""));
}

}  // namespace vok::periodend
