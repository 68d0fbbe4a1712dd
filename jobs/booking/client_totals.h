#pragma once
// The client's running totals when a saved job changes what it owes: the amounts of the
// job as it was stored come off its client, the amounts of the job as saved go onto its
// client. Only a job in accounts ('A') that is no cash job owes anything.
#include "dictionary/tables/inv.h"

namespace vok::booking {

// Runs inside the caller's transaction, which holds the job row; `stored` is that row as
// read under the lock (never the form's opening copy, which another user's save or move
// may have overtaken), `saved` the row the save writes. The client rows are read FOR
// UPDATE. False when a statement failed. A client row that does not exist is left alone.
bool moveClientTotals(const dict::INV_Record& stored, const dict::INV_Record& saved);

}  // namespace vok::booking
