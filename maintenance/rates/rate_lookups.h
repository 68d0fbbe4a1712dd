#pragma once
// The look-ups of the rate forms: an entry naming a rate date, a service or a location
// is looked up exactly; when no row has it, the table's selection window opens with
// what was typed. Blank entries are accepted without a look-up, and a form opened to
// view opens no selection window.
#include <string>

#include "platform/base/date.h"
#include "platform/ui/patterns/look_up.h"

namespace vok::maintenance {

// Kept: blank, or found as typed: the entry stays. Chosen: picked in the selection
// window: its row is in the table's buffer. Cancelled: the selection was cancelled: the
// entry keeps the typed value.
using LookUp = ui::LookUpResult;

// RATEDATES by RATD:RATE_DATE_KEY; on Chosen, RATEDATES holds the date picked.
LookUp lookUpRateDate(Date typed, bool viewing);
// SERVICE by SER:BY_SERVICE; on Chosen, SERVICE holds the service picked.
LookUp lookUpService(const std::string& typed, bool viewing);
// LOCFILE by LOC:LOC_KEY; on Chosen, LOCFILE holds the location picked.
LookUp lookUpLocation(const std::string& typed, bool viewing);

// The newest rate date, or the empty date when there is none.
Date newestRateDate();

}  // namespace vok::maintenance
