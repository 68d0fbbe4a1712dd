#include "accounts/periodend/period_end_sql.h"

#include "platform/base/text_util.h"

namespace vok::periodend {

bool RunSql::run(db::Statement& st, const std::string& sql, const std::vector<db::Param>& params) {
  if (failed()) return false;
  last_ = sql;
  if (st.run(sql, params)) return true;
  failure_ = "Update Error: Period End will be rolled back: " + clip(st.error().message) +
             "; LAST SQL COMMAND: " + last_;
  return false;
}

bool RunSql::exec(const std::string& sql, const std::vector<db::Param>& params) {
  db::Statement st;
  return run(st, sql, params);
}

Decimal moneyAt(db::Statement& st, int column) {
  auto text = st.text(column);
  return (text ? Decimal::parse(*text).value_or(Decimal(0)) : Decimal(0)).rescaled(2);
}

Date dateAt(db::Statement& st, int column) { return Date::fromSql(st.text(column).value_or("")); }

std::string textAt(db::Statement& st, int column) { return clip(st.text(column).value_or("")); }

}  // namespace vok::periodend
