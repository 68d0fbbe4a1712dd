#pragma once
// The statement check of the client period end: every statement of the run goes through
// one object that remembers the last text sent, so a refusal names the statement that
// failed, and after the first failure the run sends nothing more.
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"

namespace vok::periodend {

class RunSql {
 public:
  // Sends `sql` on `st`; false (and the failure kept) when the database refused it or an
  // earlier statement of the run failed.
  bool run(db::Statement& st, const std::string& sql, const std::vector<db::Param>& params = {});
  // A statement whose failure is kept but whose rows the caller does not need.
  bool exec(const std::string& sql, const std::vector<db::Param>& params = {});

  bool failed() const { return !failure_.empty(); }
  // "Update Error: Period End will be rolled back: <driver text>; LAST SQL COMMAND: <sql>".
  const std::string& failure() const { return failure_; }
  // A refusal of the run's own (a check that did not pass).
  void refuse(std::string text) { failure_ = std::move(text); }

 private:
  std::string last_;
  std::string failure_;
};

// A money column of the current row, 0.00 when NULL.
Decimal moneyAt(db::Statement& st, int column);
Date dateAt(db::Statement& st, int column);
std::string textAt(db::Statement& st, int column);
inline db::Param money(const Decimal& d) { return db::Param(d.rescaled(2).toString()); }
inline db::Param dateParam(Date d) { return db::Param::textOrNull(d.toSql()); }

}  // namespace vok::periodend
