// The revenue and profit report's one grouped statement.
#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/revenue_profit.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"

namespace vok::accounts {

// Completes the criteria, has the database sum the jobs by code and service, and works out profit
// and margin for the printer. The defaults must be applied before the select: on 15 May blank
// dates become 1 May to 14 May, and a lone "From" code becomes a range of one. Only the range of
// the chosen mode is completed, and the select looks at "To" alone to decide whether to filter by
// code.
void RevenueProfitSelection::applyDefaults(Date today) {
  if (fromDate.empty()) fromDate = Date::fromYmd(today.year(), today.month(), 1);
  if (toDate.empty()) toDate = today - 1;
  if (reportBy == "D") {
    if (toDriver == 0 && fromDriver != 0) toDriver = fromDriver;
  } else if (clip(toClient).empty() && !clip(fromClient).empty()) {
    toClient = fromClient;
  }
}

Profit profitOf(const Decimal& charge, const Decimal& cost) {
  // Avoids dividing by zero, and drops the cost as well: a charge of 0 with a cost of 40 shows a
  // profit of 0.00, not -40.00.
  if (charge.isZero()) return {Decimal(0).rescaled(2), Decimal(0).rescaled(2)};
  Decimal profit = (charge - cost).rescaled(2);
  // A charge of 200 and a cost of 150 give 50 * 100 / 200 = 25.00; a loss gives a negative margin.
  return {profit, (profit * Decimal(100)).divide(charge, 2)};
}

bool selectRevenueLines(const RevenueProfitSelection& sel, std::vector<RevenueLine>& lines) {
  lines.clear();
  db::Statement st;
  // The parameters follow the order of the question marks: the two dates first, then the code
  // range if there is one.
  std::vector<db::Param> params{sel.fromDate.toSql(), sel.toDate.toSql()};
  std::string sql;
  if (sel.reportBy == "D") {
    // Every job-driver row counts the whole job for its driver; a row whose job is gone
    // counts nothing. The name is that of the driver with the code now, else the last.
    std::string where = "d.JOB_DATE >= ? AND d.JOB_DATE <= ? AND COALESCE(i.STATUS, '') <> 'Q'";
    if (sel.toDriver != 0) {
      where += " AND d.DRIVER_CODE >= ? AND d.DRIVER_CODE <= ?";
      params.emplace_back(sel.fromDriver);
      params.emplace_back(sel.toDriver);
    }
    // The name is looked up after grouping and limited to one row, so several rows for one driver
    // code cannot multiply the sums. A job of 100 with two drivers adds 100 to each, and so 200 to
    // the report total.
    sql =
        "SELECT g.DRIVER_CODE AS CODE, g.SERVICE, g.CHG, g.COST, g.JOBS, "
        "(SELECT f.NAME FROM drivfile f WHERE f.DRIVER_CODE = g.DRIVER_CODE "
        "ORDER BY f.END_DATE IS NULL DESC, f.END_DATE DESC LIMIT 1) AS NAME "
        "FROM (SELECT d.DRIVER_CODE, i.SERVICE, SUM(i.INV_CHG) AS CHG, SUM(i.INV_COST) AS COST, "
        "COUNT(*) AS JOBS FROM inv_driv d JOIN inv i ON i.JOB_NO = d.JOB_NO WHERE " +
        where + " GROUP BY d.DRIVER_CODE, i.SERVICE) g ORDER BY g.DRIVER_CODE, g.SERVICE";
  } else {
    // COALESCE keeps jobs without a status: comparing NULL with 'Q' is not true in SQL and would
    // drop them.
    std::string where =
        "JOB_DATE >= ? AND JOB_DATE <= ? AND COALESCE(STATUS, '') <> 'Q'";  // quotes earn nothing
    if (!clip(sel.toClient).empty()) {
      where += " AND CLIENT_CODE >= ? AND CLIENT_CODE <= ?";
      params.emplace_back(clip(sel.fromClient));
      params.emplace_back(clip(sel.toClient));
    }
    // The left join keeps clients that have no customer row. The order by code matters, since the
    // printer starts a new group whenever the code changes.
    sql =
        "SELECT g.CLIENT_CODE AS CODE, g.SERVICE, g.CHG, g.COST, g.JOBS, c.NAME FROM (SELECT CLIENT_CODE, "
        "SERVICE, "
        "SUM(INV_CHG) AS CHG, SUM(INV_COST) AS COST, COUNT(*) AS JOBS FROM inv WHERE " +
        where +
        " GROUP BY CLIENT_CODE, SERVICE) g LEFT JOIN custfile c ON c.CLIENT_CODE = g.CLIENT_CODE "
        "ORDER BY g.CLIENT_CODE, g.SERVICE";
  }
  if (!st.run(sql, params)) {
    reportRefused(st);
    return false;
  }
  const char* missing = sel.reportBy == "D" ? "*** DRIVER NOT ON FILE ***" : "*** CLIENT NOT ON FILE ***";
  while (st.fetch()) {
    RevenueLine l;
    l.code = clip(db::textOf(st, "CODE").value_or(""));
    l.service = clip(db::textOf(st, "SERVICE").value_or(""));
    l.charge = decimalOf(st, "CHG", 2);
    l.cost = decimalOf(st, "COST", 2);
    l.jobs = db::integerOf(st, "JOBS").value_or(0);
    auto name = db::textOf(st, "NAME");
    // Only a NULL name gets the not-on-file text; a name that is there but blank stays blank.
    l.name = name ? clip(*name) : missing;
    lines.push_back(std::move(l));
  }
  return true;
}

}  // namespace vok::accounts
