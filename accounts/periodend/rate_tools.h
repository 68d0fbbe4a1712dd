#pragma once
// The rate tools that prepare and bring in a new rate set: the rate copy makes the set
// of a new rate date from an existing one, the rate increase raises (or lowers) a set
// not yet in force by a percentage, and the rate-date change moves the clients onto the
// new set. Each runs in one transaction. The copy refuses to copy onto rates that exist
// and the date change a move onto the date the clients already use; an increase may be
// run again on the same rates (it compounds). Nothing here shows a message: a refusal
// comes back as text for the window to show.
#include <functional>
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/db/work.h"

namespace vok::periodend {

// The unit of work's outcome, with what it changed beside it.
struct RateToolResult : db::Outcome {
  int rows = 0;  // rate rows increased or copied, clients moved
  // The increase's rates left as they were (service, rate code and why), its others
  // raised.
  std::vector<std::string> skipped;
};

using RateProgress = std::function<void(const std::string& line)>;

struct RateIncrease {
  Date rateDate;
  std::string service;   // blank: every service
  std::string rateCode;  // blank: every rate code
  Decimal percent;       // may be negative
  Date nextReview;       // written to every changed rate when set
};

// Every price of the chosen rates, and their weight-break rates, times (100 + percent)
// / 100, each rounded half away from zero to its field's places; LAST_REVIEW becomes
// today. A rate that cannot be written (a price beyond its field) is left whole, with
// its weight breaks, and listed in `skipped`. Needs the right "Update" on
// "RateIncreaseSel".
RateToolResult increaseRates(const RateIncrease& increase, const RateProgress& progress = {});

// Copies the rates of `from` with a rate code from `fromCode` to `toCode` to rate date
// `to`, each with its weight breaks. Both dates must be rate dates; nothing is copied
// when the target date already holds a rate code of the range. Copies start
// unreviewed (no LAST_REVIEW). Needs the right
// "Update" on "RatesCopy".
RateToolResult copyRates(Date from, Date to, const std::string& fromCode, const std::string& toCode);

// Every client whose current rate date is `current` moves to `next` from job date
// `effective`; its previous rate date becomes `current`. Needs the right "Update" on
// "RateDateChangeForClients".
RateToolResult changeClientRateDates(Date current, Date next, Date effective);

}  // namespace vok::periodend
