#pragma once
// The aged debtors ledgers: what each client owes, aged into periods, with report totals
// and an optional split by branch. Both are paused reports: the criteria sit on the
// report's own progress window and the report starts when the operator presses "Go".
// - PrintAgedDebtors ("Client Aged Debtors Report") ages by the period balances the
//   client period end keeps on the client, labelled with the ageing dates of the chosen
//   billing period (left in GLO.DATE1..DATE6 afterwards).
// - PrintAgedDebtors2 ("Client Aged Debtors Report - Aged by Month") ages the client's
//   outstanding statements by calendar month relative to today and can list them.
#include "platform/base/date.h"

namespace vok::accounts {

void PrintAgedDebtors();
void PrintAgedDebtors2();

// The month bucket of a statement dated `statement` on a report run `today`: 0 this
// month (or later), 1 last month, 2 two months back, 3 three or more months back.
int monthBucket(Date statement, Date today);

}  // namespace vok::accounts

inline void PRINTAGEDDEBTORS() { vok::accounts::PrintAgedDebtors(); }
inline void PRINTAGEDDEBTORS2() { vok::accounts::PrintAgedDebtors2(); }
