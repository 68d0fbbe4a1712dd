#pragma once
// The client period end: closes one billing series ('W' with the daily clients, 'F' or
// 'M') in one transaction. It checks that every client owing money was invoiced, rolls
// every client of the series (client_period_roll.h), moves the control record's period
// dates on by one and writes the period-end summary lines; a refusal or failure at any
// step rolls everything back, so the books are either closed whole or as they were.
#include <functional>
#include <string>

#include "accounts/periodend/period_totals.h"
#include "platform/base/date.h"
#include "platform/db/work.h"

namespace vok::periodend {

struct ClientPeriodEndRequest {
  char period = 'W';       // 'W', 'F' or 'M'
  Date periodEnd;          // the end of the period being closed, as the operator saw it
  Date nextPeriodEnd;      // the end of the period that begins
  bool closeYear = false;  // "Year": the sales year closes too
};

// The unit of work's outcome, with the run's figures beside it.
struct ClientPeriodEndResult : db::Outcome {
  PeriodTotals totals;
  int clients = 0;
};

// Progress lines of the window (first line, second line); either may be left as it is
// by passing std::nullopt-like empty callbacks.
using Progress = std::function<void(const std::string& line1, const std::string& line2)>;

// Needs the right "Update" on "PeriodEndForClients". The period end date must be the
// control record's current one (a period is closed once) and the next one after it.
ClientPeriodEndResult closeClientPeriod(const ClientPeriodEndRequest& request, const Progress& progress = {});

// The next period end proposed for a series: a week or a fortnight on, or the last day
// of the following month.
Date proposedNextPeriodEnd(char period, Date current);

}  // namespace vok::periodend
