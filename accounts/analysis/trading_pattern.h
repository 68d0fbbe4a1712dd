#pragma once
// The client trading pattern: per client and day (or 7-day block from the first date)
// the sales before GST, the jobs and the average charge per job, with a total line per
// client; clients limited by code range, branch and two classes, sorted by code or by
// class. The database groups the jobs per client and day; blocks are merged here.
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::accounts {

struct TradingSelection {
  std::string fromClient, toClient, branch, class1, class2, sortBy;
  Date fromDate, toDate;
  bool sevenDayBlocks = false;
  // Blank codes: every code up to "zzzzzzzzzz"; a blank "To" takes the "From". Blank
  // dates: the last 7 days; one blank date is 6 days from the other.
  void applyDefaults(Date today);
};

struct TradingEntry {
  std::string client, name, classes;  // classes: CLASS, a blank, CLASS_2
  Date day;                           // the job date, or the first day of its block
  Decimal sales;
  long long jobs = 0;
  int days = 0;
  Decimal average() const;
};

// The entries in the order the report prints them.
bool tradingEntries(const TradingSelection& sel, std::vector<TradingEntry>& entries);

void PrintTradingPattern();

}  // namespace vok::accounts

inline void PRINTTRADINGPATTERN() { vok::accounts::PrintTradingPattern(); }
