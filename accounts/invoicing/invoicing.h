#pragma once
// The invoicing windows by the names the desktop menu and other windows know them by.
#include <string>

#include "platform/base/date.h"

namespace vok::invoicing {

// "Print Client Invoice/Statement": the standard edition's invoice/statement run.
void PrintClientInvoiceSel();
// "Recreate  Client Invoice PDF for past period", opened by the run window's button.
void RecreateClientInvoiceSel(const std::string& detailLinesFormat);
// "Get and Email Existing Client Invoice/Statement": the stored PDFs sent again.
void GetAndEmailInvoicePDF();

// The tips of the two "Lines per page" boxes of the run and re-creation windows, whose
// prompts lead from the page format's choices.
inline constexpr const char* kPortraitLinesTip =
    "Portrait: transaction lines per page.\nLeave blank to system default values of 37 and 22";
inline constexpr const char* kLandscapeLinesTip =
    "Landscape: transaction lines per page.\nLeave blank to system default values of 37 and 22";

// The client's invoiced jobs of `runDate` as a CSV file or workbook ("CSV" or "XLS"),
// e-mailed to `to` with the copies left in the e-mail block; `interactive` 1 shows the
// sending window, 0 sends unattended. Changes no database row.
void ClientInvoiceJobsInExcel_Blind(const std::string& client, const std::string& to,
                                    const std::string& format, Date runDate, int interactive);

}  // namespace vok::invoicing

inline void PRINTCLIENTINVOICESEL() { vok::invoicing::PrintClientInvoiceSel(); }
inline void GETANDEMAILINVOICEPDF() { vok::invoicing::GetAndEmailInvoicePDF(); }
