#pragma once
// The client's running totals for a job in accounts that is changed: the job's amounts
// now go onto its client, the opening amounts come off the opening client.
#include "dictionary/tables.h"

namespace vok::booking {

// Runs inside the caller's transaction; the client rows are read FOR UPDATE. False when
// a statement failed. A client row that does not exist is left alone.
bool moveClientTotals(const dict::INV_Record& opening, const dict::INV_Record& now);

}  // namespace vok::booking
