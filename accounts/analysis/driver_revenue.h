#pragma once
// The driver revenue report: for a range of drivers and job dates, what each job-driver
// line cost (the driver's pay for the job: its pay, else its override, else the job's
// cost) and what revenue it earned, every line under its driver (detailed) or one line
// per driver (summary), with driver and report totals; optionally one branch's jobs.
// Previewed, printed, written as PDF and exported (workbook or CSV).
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::accounts {

struct DriverRevenueSelection {
  int fromDriver = 0, toDriver = 0;
  Date fromDate, toDate;
  std::string option = "S";  // 'D' detailed, 'S' summary
  std::string branch;
};

struct DriverRevenueLine {
  int driver = 0;
  std::string name;
  Date jobDate;  // detailed lines
  std::string client, service, from, to;
  Decimal pay, revenue;
};

// Detailed: one line per job-driver line in driver and date order; summary: one line
// per driver whose pay or revenue is not zero. One statement either way.
bool selectDriverRevenue(const DriverRevenueSelection& sel, std::vector<DriverRevenueLine>& lines);

void PrintDriverRevenue();

}  // namespace vok::accounts

inline void PRINTDRIVERREVENUE() { vok::accounts::PrintDriverRevenue(); }
