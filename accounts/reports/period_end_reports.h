#pragma once
// Two small reports around a period end, each with its selection window:
// - the period-end summary: the lines the client or driver period end stored in
//   PENDSUM for one closed period;
// - the receipts listing: the cash receipts, credit notes or credit journals of the
//   current period (PCJFILE rows with status 'NEW') of the clients of one billing
//   period, with their total.
// Both open the preview first.
#include <string>

#include "platform/base/date.h"

namespace vok::accounts {

// Window "Print Period End Report" (protected by the "Access" right).
void PrintPendReportSel();
// The summary of the period end of `pendDate`, `type` 'C' client or 'D' driver,
// `billingPeriod` 'W', 'F', 'M' (blank for drivers).
void PrintPendReport(Date pendDate, const std::string& billingPeriod, const std::string& type);

// Window "Print Payments/Cash Receipts".
void PrintCashCurrentSel();
// `entryType` "CSH", "C/N" or "JNL"; `billingPeriod` 'W', 'F' or 'M'.
void PrintCashCurrent(const std::string& entryType, const std::string& billingPeriod);

}  // namespace vok::accounts

inline void PRINTPENDREPORTSEL() { vok::accounts::PrintPendReportSel(); }
inline void PRINTCASHCURRENTSEL() { vok::accounts::PrintCashCurrentSel(); }
