#pragma once
// The figures of the client KPI workbook, summed by the server: per month and period
// (week of the month, or day of the month) the jobs, weight, cubic, client charge, fuel
// surcharge, waiting-time charge, waiting times (at pick-up, at delivery, on the other
// legs) and days to proof of delivery; and the jobs per month, period and service.
// Quotes never count.
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::accounts {

struct KpiMeasures {
  long long jobs = 0;
  Decimal weight, cubic, charge, fuel, waitingCharge;
  // Times in hundredths of a second.
  long long waitTime = 0, pickup = 0, delivery = 0, legs = 0;
  long long daysToPod = 0;
  void add(const KpiMeasures& other);
  // Days to proof of delivery per job, two places; 0 without jobs.
  Decimal averageDaysToPod() const;
};

struct KpiPeriod {
  int year = 0, month = 0, period = 0;
  std::string jobType;  // the site edition's breakdown; blank otherwise
  KpiMeasures m;
};

struct KpiServiceJobs {
  int year = 0, month = 0, period = 0;  // period 0: the whole month
  std::string service;
  long long jobs = 0;
};

struct KpiFigures {
  std::vector<KpiPeriod> periods;        // in year, month, period (and job type) order
  std::vector<KpiServiceJobs> services;  // in year, month, period, service order
};

// `client` blank: every client. `weekly`: periods are the weeks 1 to 5 of the month,
// else the days; `byJobType` breaks the periods down by job type too (site edition).
bool selectKpiFigures(const std::string& client, Date from, Date to, bool weekly, bool byJobType,
                      KpiFigures& figures);

// A month's label: the name in four characters, a blank and the year ("Jan  2026").
std::string kpiMonthLabel(int year, int month);
// Hundredths of a second as h:mm (whole minutes; 0:05, 27:40).
std::string kpiDuration(long long hundredths);

}  // namespace vok::accounts
