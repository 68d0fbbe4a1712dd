// The driver revenue report's statement.
#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/driver_revenue.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"

namespace vok::accounts {

namespace {

// What a line cost: its pay, else its pay override, else the job's cost.
constexpr const char* kPay =
    "CASE WHEN COALESCE(v.JOB_PAY, 0) <> 0 THEN v.JOB_PAY WHEN COALESCE(v.PAY_OVERRIDE, 0) <> 0 THEN "
    "v.PAY_OVERRIDE "
    "ELSE COALESCE(i.INV_COST, 0) END";
// The driver with the code now, else the last one who had it.
constexpr const char* kName =
    "(SELECT f.NAME FROM drivfile f WHERE f.DRIVER_CODE = v.DRIVER_CODE ORDER BY f.END_DATE IS NULL DESC, "
    "f.END_DATE DESC LIMIT 1)";

}  // namespace

bool selectDriverRevenue(const DriverRevenueSelection& sel, std::vector<DriverRevenueLine>& lines) {
  lines.clear();
  std::vector<db::Param> params{sel.fromDriver, sel.toDriver, sel.fromDate.toSql(), sel.toDate.toSql()};
  // A line whose job is gone is left out by the join.
  std::string where =
      "v.DRIVER_CODE >= ? AND v.DRIVER_CODE <= ? AND v.JOB_DATE >= ? AND v.JOB_DATE <= ? AND "
      "COALESCE(i.STATUS, '') <> 'Q'";  // a quote earns nothing
  if (!clip(sel.branch).empty()) {
    where += " AND i.BRANCH = ?";
    params.emplace_back(clip(sel.branch));
  }
  const bool detailed = sel.option == "D";
  std::string sql;
  if (detailed)
    sql = std::string("SELECT v.DRIVER_CODE, ") + kName +
          " AS NAME, v.JOB_DATE, i.CLIENT_CODE, i.SERVICE, i.FR_LOC, i.TO_LOC, " + kPay +
          " AS PAY, COALESCE(v.JOB_REVENUE, 0) AS REVENUE FROM inv_driv v JOIN inv i ON i.JOB_NO = v.JOB_NO "
          "WHERE " +
          where + " ORDER BY v.DRIVER_CODE, v.JOB_DATE, v.JOB_NO";
  else
    sql =
        "SELECT g.DRIVER_CODE, g.NAME, g.PAY, g.REVENUE FROM (SELECT "
        "v.DRIVER_CODE, " +
        std::string(kName) + " AS NAME, SUM(" + kPay +
        ") AS PAY, SUM(COALESCE(v.JOB_REVENUE, 0)) AS REVENUE FROM inv_driv v JOIN inv i ON i.JOB_NO = "
        "v.JOB_NO "
        "WHERE " +
        where + " GROUP BY v.DRIVER_CODE) g WHERE g.PAY <> 0 OR g.REVENUE <> 0 ORDER BY g.DRIVER_CODE";
  db::Statement st;
  if (!st.run(sql, params)) {
    reportRefused(st);
    return false;
  }
  while (st.fetch()) {
    DriverRevenueLine l;
    l.driver = static_cast<int>(db::integerOf(st, "DRIVER_CODE").value_or(0));
    auto name = db::textOf(st, "NAME");
    l.name = name ? clip(*name) : "*** NOT ON FILE ***";
    if (detailed) {  // the summary's line has no job: its job columns stay blank
      l.jobDate = Date::fromSql(db::textOf(st, "JOB_DATE").value_or(""));
      l.client = clip(db::textOf(st, "CLIENT_CODE").value_or(""));
      l.service = clip(db::textOf(st, "SERVICE").value_or(""));
      l.from = clip(db::textOf(st, "FR_LOC").value_or(""));
      l.to = clip(db::textOf(st, "TO_LOC").value_or(""));
    }
    l.pay = decimalOf(st, "PAY", 2);
    l.revenue = decimalOf(st, "REVENUE", 2);
    lines.push_back(std::move(l));
  }
  return true;
}

}  // namespace vok::accounts
