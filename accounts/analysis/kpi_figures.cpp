/*
 * Asks the database for the job figures of one client or all, already grouped by month and period,
 * and turns them into rows for the KPI workbooks. A selection runs two statements over the same
 * jobs: the first gives the measures per period, the second the job counts per service, and a
 * shared condition and parameter list keep both on the same set. The measures are plain sums, so
 * rows can be added together and averages worked out last.
 */
#include "accounts/analysis/kpi_figures.h"

#include <cstdio>

#include "accounts/analysis/analysis_support.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"

namespace vok::accounts {

// Days to POD are added as a total, not as an average, so a merged row still gives the right
// average: 2 jobs with 5 days plus 1 job with 2 days make 7 days over 3 jobs, 2.33.
void KpiMeasures::add(const KpiMeasures& o) {
  jobs += o.jobs;
  weight = weight + o.weight;
  cubic = cubic + o.cubic;
  charge = charge + o.charge;
  fuel = fuel + o.fuel;
  waitingCharge = waitingCharge + o.waitingCharge;
  waitTime += o.waitTime;
  pickup += o.pickup;
  delivery += o.delivery;
  legs += o.legs;
  daysToPod += o.daysToPod;
}

Decimal KpiMeasures::averageDaysToPod() const {
  return jobs ? Decimal(daysToPod).divide(Decimal(jobs), 2) : Decimal(0).rescaled(2);
}

std::string kpiMonthLabel(int year, int month) {
  static const char* const names[] = {"Jan",  "Feb", "Mar", "Apr", "May", "June",
                                      "July", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string name = month >= 1 && month <= 12 ? names[month - 1] : "";
  name.resize(4, ' ');
  return name + " " + std::to_string(year);
}

// Both divisions drop the remainder: 35999 hundredths are 359 seconds and show as 0:05. Hours run
// on past 24, as a total may cover many jobs.
std::string kpiDuration(long long hundredths) {
  long long minutes = hundredths / 100 / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", minutes / 60, minutes % 60);
  return text;
}

namespace {

// The week of the month as the workbook always counted it: w the weekday of the job
// date (0 Sunday), d its day; week 1 while d <= w, then a week every 7 days.
constexpr const char* kWeek =
    "CASE WHEN DAYOFMONTH(JOB_DATE) <= DAYOFWEEK(JOB_DATE) - 1 THEN 1 "
    "WHEN DAYOFMONTH(JOB_DATE) < DAYOFWEEK(JOB_DATE) + 6 THEN 2 "
    "WHEN DAYOFMONTH(JOB_DATE) < DAYOFWEEK(JOB_DATE) + 13 THEN 3 "
    "WHEN DAYOFMONTH(JOB_DATE) < DAYOFWEEK(JOB_DATE) + 20 THEN 4 ELSE 5 END";

// A missing time counts as 0. Without COALESCE one missing time would make the legs subtraction
// NULL for that job, and SUM would leave its legs out.
std::string hundredths(const char* column) {
  return std::string("COALESCE(ROUND(TIME_TO_SEC(") + column + ") * 100), 0)";
}

}  // namespace

// False means a refused statement, already reported; `figures` may then hold periods without
// services. Days to POD for a delivery on the 5th are 2 from a job date of the 3rd, or 3 with
// `byJobType` from a creation on the 3rd; a job with no later delivery date counts 1.
bool selectKpiFigures(const std::string& client, Date from, Date to, bool weekly, bool byJobType,
                      KpiFigures& figures) {
  figures = {};
  if (from.empty() || to.empty()) return true;  // a range without both ends has no jobs
  // NULL <> 'Q' is not true in SQL, so COALESCE is what keeps jobs without a status in the
  // figures.
  std::string where = "JOB_DATE >= ? AND JOB_DATE <= ? AND COALESCE(STATUS, '') <> 'Q'";
  std::vector<db::Param> params{from.toSql(), to.toSql()};
  if (!clip(client).empty()) {
    where += " AND CLIENT_CODE = ?";
    params.emplace_back(clip(client));
  }
  const std::string period = weekly ? kWeek : "DAYOFMONTH(JOB_DATE)";
  const std::string type = byJobType ? "COALESCE(JOB_TYPE, '')" : "''";
  // The site edition counts days to POD from the day the job was made, inclusive.
  const std::string pod =
      byJobType ? "CASE WHEN DATE_CREATED IS NOT NULL AND DATE_DELIVERED > DATE_CREATED THEN "
                  "DATEDIFF(DATE_DELIVERED, DATE_CREATED) + 1 ELSE 1 END"
                : "CASE WHEN DATE_DELIVERED > JOB_DATE THEN DATEDIFF(DATE_DELIVERED, JOB_DATE) ELSE 1 END";
  // Legs is what remains of a job's waiting time after pick-up and delivery, held at 0 per job
  // before summing: 60 minutes with 20 and 15 leave 25, while 10 in all with 20 at pick-up adds 0
  // and takes nothing off the other jobs.
  const std::string wait = hundredths("WAIT_TIME"), pickup = hundredths("WT_AT_PICKUP"),
                    delivery = hundredths("WT_AT_DELIVERY");
  db::Statement st;
  if (!st.run(
          "SELECT YEAR(JOB_DATE) AS Y, MONTH(JOB_DATE) AS M, " + period + " AS P, " + type +
              " AS T, COUNT(*) AS JOBS, SUM(WEIGHT) AS WEIGHT_SUM, SUM(CUBIC) AS CUBIC_SUM, SUM(INV_CHG) AS "
              "CHARGE_SUM, SUM(FUEL_SURCHARGE_AMT) AS FUEL_SUM, SUM(WAITING_TIME_CHG) AS WAITING_CHARGE_SUM, "
              "SUM(" +
              wait + ") AS WAIT_SUM, SUM(" + pickup + ") AS PICKUP_SUM, SUM(" + delivery +
              ") AS DELIVERY_SUM, SUM(GREATEST(" + wait + " - " + pickup + " - " + delivery +
              ", 0)) AS LEGS_SUM, SUM(" + pod + ") AS POD_DAYS FROM inv WHERE " + where +
              " GROUP BY Y, M, P, T ORDER BY Y, M, P, T",
          params)) {
    reportRefused(st);
    return false;
  }
  while (st.fetch()) {
    KpiPeriod p;
    p.year = static_cast<int>(db::integerOf(st, "Y").value_or(0));
    p.month = static_cast<int>(db::integerOf(st, "M").value_or(0));
    p.period = static_cast<int>(db::integerOf(st, "P").value_or(0));
    p.jobType = clip(db::textOf(st, "T").value_or(""));
    p.m.jobs = db::integerOf(st, "JOBS").value_or(0);
    p.m.weight = decimalOf(st, "WEIGHT_SUM", 1);
    p.m.cubic = decimalOf(st, "CUBIC_SUM", 3);
    p.m.charge = decimalOf(st, "CHARGE_SUM", 2);
    p.m.fuel = decimalOf(st, "FUEL_SUM", 2);
    p.m.waitingCharge = decimalOf(st, "WAITING_CHARGE_SUM", 2);
    p.m.waitTime = db::integerOf(st, "WAIT_SUM").value_or(0);
    p.m.pickup = db::integerOf(st, "PICKUP_SUM").value_or(0);
    p.m.delivery = db::integerOf(st, "DELIVERY_SUM").value_or(0);
    p.m.legs = db::integerOf(st, "LEGS_SUM").value_or(0);
    p.m.daysToPod = db::integerOf(st, "POD_DAYS").value_or(0);
    figures.periods.push_back(std::move(p));
  }
  // Jobs per service: per week of the month, or per month when counted by day.
  const std::string servicePeriod = weekly && !byJobType ? period : "0";
  db::Statement services;
  // A statement of its own, as grouping the first one by service too would split each period's
  // measures over several rows.
  if (!services.run("SELECT YEAR(JOB_DATE) AS Y, MONTH(JOB_DATE) AS M, " + servicePeriod +
                        " AS P, COALESCE(SERVICE, '') AS S, COUNT(*) AS JOBS FROM inv WHERE " + where +
                        " GROUP BY Y, M, P, S ORDER BY Y, M, P, S",
                    params)) {
    reportRefused(services);
    return false;
  }
  while (services.fetch()) {
    KpiServiceJobs s;
    s.year = static_cast<int>(db::integerOf(services, "Y").value_or(0));
    s.month = static_cast<int>(db::integerOf(services, "M").value_or(0));
    s.period = static_cast<int>(db::integerOf(services, "P").value_or(0));
    s.service = clip(db::textOf(services, "S").value_or(""));
    s.jobs = db::integerOf(services, "JOBS").value_or(0);
    figures.services.push_back(std::move(s));
  }
  return true;
}

}  // namespace vok::accounts
