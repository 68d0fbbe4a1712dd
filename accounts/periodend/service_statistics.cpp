/*
 * Divides the charges and jobs of a date range among the services and stores one row per service
 * for the list to read. A first query adds up whole jobs under their own service; a second moves
 * leg charges from there to the legs' services, which leaves the total charge unchanged.
 * Percentages are worked out only after both, when the shares are final. Clearing and refilling
 * the work file share one transaction, and the result is marked done only once that has finished.
 */
#include "accounts/periodend/service_statistics.h"

#include <map>

#include "accounts/periodend/period_end_sql.h"
#include "dictionary/tables/service_stats.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/work.h"
#include "platform/table/levels.h"

namespace vok::periodend {

namespace {

constexpr const char* kClear = "DELETE FROM service_stats";

// The run's work file is open (made on this thread's connection when it is not yet)
// while this lives.
class RunFigures {
 public:
  // Remembers whether the open succeeded, so the destructor closes only what this object opened.
  // Copying is barred because two copies would close twice.
  RunFigures() : open_(ACCESS_SERVICE_STATS.open() == Level::Benign) {}
  ~RunFigures() {
    if (open_) ACCESS_SERVICE_STATS.close();
  }
  RunFigures(const RunFigures&) = delete;
  RunFigures& operator=(const RunFigures&) = delete;
  bool ok() const { return open_; }

 private:
  bool open_;
};

struct Share {
  Decimal charge = Decimal(0).rescaled(2);
  long long jobs = 0;
};

ServiceStatistics failed(const db::Statement& st) {
  ServiceStatistics s;
  s.message = "SQL statement error: " + db::plainReason(st.error());
  return s;
}

// A zero whole gives 0.00 rather than a division by zero. For 50.00 of 200.00 it computes 5000 /
// 200 = 25.00.
Decimal percentOf(const Decimal& part, const Decimal& whole) {
  if (whole.isZero()) return Decimal(0).rescaled(2);
  return (part * Decimal(100)).divide(whole, 2);
}

}  // namespace

bool clearServiceStatistics() {
  RunFigures figures;
  db::Statement st;
  return figures.ok() && st.run(kClear);
}

ServiceStatistics computeServiceStatistics(Date from, Date to, const std::string& branchIn) {
  if (from.empty()) from = Date::today();
  if (to.empty()) to = from;
  const std::string branch = clip(branchIn);
  // The jobs of the range, their clients not left out of the statistics.
  std::string jobs =
      " FROM inv I WHERE I.JOB_DATE >= ? AND I.JOB_DATE <= ? AND COALESCE(I.STATUS, '') <> 'Q' AND NOT "
      "EXISTS "
      "(SELECT 1 FROM custfile C WHERE C.CLIENT_CODE = I.CLIENT_CODE AND C.EXCLUDE_FROM_STATS = 'Y')";
  // The values follow the order of the question marks, with the branch last. Both queries contain
  // the `jobs` text exactly once, so the same list fits both.
  std::vector<db::Param> p{dateParam(from), dateParam(to)};
  if (!branch.empty()) {
    jobs += " AND I.BRANCH = ?";
    p.emplace_back(branch);
  }
  RunFigures figures;
  db::Work tx;
  db::Statement st;
  if (!figures.ok() || !tx.ok()) return failed(st);
  ServiceStatistics s;
  std::map<std::string, Share> shares;
  if (!st.run("SELECT I.SERVICE, COUNT(*) AS JOBS, COALESCE(SUM(I.INV_CHG), 0) AS CHARGE" + jobs +
                  " GROUP BY I.SERVICE",
              p))
    return failed(st);
  while (st.fetch()) {
    Share& sh = shares[textAt(st, "SERVICE")];
    const long long jobCount = db::integerOf(st, "JOBS").value_or(0);
    const Decimal charge = moneyAt(st, "CHARGE");
    sh.jobs += jobCount;
    sh.charge += charge;
    s.totalJobs += jobCount;
    s.totalCharge += charge;
  }
  // Each job counts as one leg to begin with: three jobs with two leg records between them give
  // five.
  s.totalLegs = s.totalJobs;
  // The legs of jobs that are not quoted move their charge from the job's service to
  // the leg's.
  if (!st.run("SELECT I.SERVICE AS JOB_SERVICE, F.SERVICE AS LEG_SERVICE, COUNT(*) AS LEGS, "
              "COALESCE(SUM(F.LEG_CHG), "
              "0) AS LEG_CHARGE FROM inv_foj F JOIN inv I ON "
              "I.JOB_NO = F.JOB_NO WHERE COALESCE(I.QUOTED_JOB, '') = '' AND I.JOB_NO IN (SELECT I.JOB_NO" +
                  jobs + ") GROUP BY I.SERVICE, F.SERVICE",
              p))
    return failed(st);
  while (st.fetch()) {
    const Decimal legs = moneyAt(st, "LEG_CHARGE");
    // A job of 100.00 under A with a 30.00 leg under B leaves A 70.00 and B 30.00. A service that
    // has only legs gets its share created here, with no jobs; a leg of the job's own service
    // cancels out.
    shares[textAt(st, "JOB_SERVICE")].charge -= legs;
    shares[textAt(st, "LEG_SERVICE")].charge += legs;
    s.totalLegs += db::integerOf(st, "LEGS").value_or(0);
  }
  // Reached only after both queries have succeeded, so a failed query leaves the earlier figures
  // alone.
  if (!st.run(kClear)) return failed(st);
  for (const auto& [service, sh] : shares) {
    // The description comes from the service table, so a code without a row there stores nothing,
    // though its amounts are in the totals.
    if (!st.run(
            "INSERT INTO service_stats (SERVICE, DESCR, TEMP_VAL1, TEMP_VAL2, TEMP_VAL3, TEMP_VAL4) SELECT "
            "SERVICE, DESCR, ?, ?, ?, ? FROM service WHERE SERVICE = ?",
            {money(sh.charge), money(percentOf(sh.charge, s.totalCharge)), money(Decimal(sh.jobs)),
             money(percentOf(Decimal(sh.jobs), Decimal(s.totalJobs))), service}))
      return failed(st);
  }
  if (!tx.finish()) return failed(st);
  s.done = true;
  return s;
}

}  // namespace vok::periodend
