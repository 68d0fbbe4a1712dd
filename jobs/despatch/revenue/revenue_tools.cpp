#include "jobs/despatch/revenue/revenue_tools.h"

#include <utility>
#include <vector>

#include "jobs/rules/revenue_split.h"
#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/db/named_columns.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"

namespace vok::despatch {

namespace {

struct RangeJob {
  std::uint32_t jobNo;
  Date date;
  Decimal charge;
};

void tell(const Progress& progress, const std::string& text) {
  if (progress) progress(text);
}

}  // namespace

std::string revenueProgressText(Date jobDate, std::uint32_t jobNo) {
  return formatDate(jobDate, "@d6") + " " + format(static_cast<long long>(jobNo), "@n_10");
}

long long splitJobRevenueRange(const RevenueRange& range, const Progress& progress) {
  // "STATUS <> 'Q'" also leaves out jobs whose status is NULL, as it always has.
  std::string sql =
      "SELECT JOB_NO, JOB_DATE, INV_CHG FROM inv WHERE JOB_DATE BETWEEN ? AND ? AND STATUS <> 'Q'";
  std::vector<db::Param> params = {db::Param::textOrNull(range.from.toSql()),
                                   db::Param::textOrNull(range.to.toSql())};
  if (!range.branch.empty()) {
    sql += " AND BRANCH = ?";
    params.emplace_back(range.branch);
  }
  // The jobs are read first: each split commits on its own, and a failing selection
  // simply yields no jobs.
  std::vector<RangeJob> jobs;
  {
    db::Statement st;
    if (!st.run(sql, params)) return 0;
    while (st.fetch())
      jobs.push_back({static_cast<std::uint32_t>(db::integerOf(st, "JOB_NO").value_or(0)),
                      Date::fromSql(db::textOf(st, "JOB_DATE").value_or("")),
                      Decimal::parse(db::textOf(st, "INV_CHG").value_or("0")).value_or(Decimal())});
  }
  for (const auto& job : jobs) {
    tell(progress, revenueProgressText(job.date, job.jobNo));
    // Split on the charge the job has when its turn comes, not the one listed above.
    jobrules::splitStoredJobRevenue(job.jobNo);
  }
  return static_cast<long long>(jobs.size());
}

long long cleanOrphanDriverLines(const Progress& progress) {
  std::vector<std::uint32_t> orphans;  // one entry per orphaned line
  {
    db::Statement st;
    if (!st.run(
            "SELECT id.JOB_NO FROM inv_driv AS id WHERE NOT EXISTS (SELECT 1 FROM inv AS i WHERE i.JOB_NO = "
            "id.JOB_NO)"))
      return 0;
    while (st.fetch()) orphans.push_back(static_cast<std::uint32_t>(db::integerOf(st, "JOB_NO").value_or(0)));
  }
  for (const std::uint32_t jobNo : orphans) {
    tell(progress, std::to_string(jobNo));
    // The job is looked for again as the lines go: one booked since the selection keeps
    // its drivers. A failing delete is not noticed; the next line is handled.
    db::Statement del;
    del.run("DELETE FROM inv_driv WHERE JOB_NO = ? AND NOT EXISTS (SELECT 1 FROM inv WHERE JOB_NO = ?)",
            {jobNo, jobNo});
  }
  return static_cast<long long>(orphans.size());
}

}  // namespace vok::despatch
