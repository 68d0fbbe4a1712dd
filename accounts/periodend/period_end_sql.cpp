#include "accounts/periodend/period_end_sql.h"

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"

namespace vok::periodend {

Decimal moneyAt(db::Statement& st, int column) {
  auto text = st.text(column);
  return (text ? Decimal::parse(*text).value_or(Decimal(0)) : Decimal(0)).rescaled(2);
}

Decimal moneyAt(db::Statement& st, std::string_view column) {
  return moneyAt(st, db::columnNumber(st, column));
}

Date dateAt(db::Statement& st, std::string_view column) { return dateAt(st, db::columnNumber(st, column)); }

Date dateAt(db::Statement& st, int column) { return Date::fromSql(st.text(column).value_or("")); }

std::string textAt(db::Statement& st, int column) { return clip(st.text(column).value_or("")); }

}  // namespace vok::periodend
