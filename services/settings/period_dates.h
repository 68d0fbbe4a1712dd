#pragma once
// The accounting period dates of one billing cycle, published in `GLO.CURR_PERIOD` and
// `GLO.DATE1` .. `GLO.DATE13` from the control record, and the ageing bucket a date
// belongs to. Posting, the period end and the balance rebuild all age by periodBucket(),
// so a statement is always counted in the same client balance.
#include <array>
#include <optional>
#include <string_view>

#include "platform/base/date.h"

// Cycle "W" or "D" (weekly dates), "F" (fortnightly) or "M" (monthly), trailing blanks
// ignored and letter case significant; any other cycle leaves the dates as they were.
void SETPERIODDATES(std::string_view cycle);

namespace vok {

struct PeriodDates {
  Date current;               // end of the open period (GLO.CURR_PERIOD)
  std::array<Date, 13> ends;  // ends of the closed periods, [0] the most recent (GLO.DATE1)
};

// The dates of `cycle` from the control record, without touching GLO; nullopt for a
// cycle that has no dates of its own (not W, D, F or M) or when the record cannot be read.
std::optional<PeriodDates> periodDatesOf(std::string_view cycle);

// The dates SETPERIODDATES last set on this thread.
PeriodDates currentPeriodDates();

// The period balance (1 = CST:PER_BAL1 .. 13 = CST:PER_BAL13) that a statement dated `d`
// belongs to: 1 when it is after the end of period 2; n (2..12) when it is after the end
// of period n+1 and on or before the end of period n; 13 when on or before the end of
// period 13. A date on a boundary belongs to the older period.
int periodBucket(Date d, const PeriodDates& dates);

}  // namespace vok
