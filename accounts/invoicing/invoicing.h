#pragma once
// The invoicing windows by the names the desktop menu and other windows know them by.
#include <functional>
#include <string>

#include "platform/base/date.h"

namespace vok::invoicing {

// "Print Client Invoice/Statement": the standard edition's invoice/statement run.
void PrintClientInvoiceSel();
// "Recreate  Client Invoice PDF for past period", opened by the run window's button.
void RecreateClientInvoiceSel(const std::string& detailLinesFormat);
// "Get and Email Existing Client Invoice/Statement": the stored PDFs sent again.
void GetAndEmailInvoicePDF();

// The client's jobs as a CSV or XLS file e-mailed to a recipient (client code, address,
// "CSV" or "XLS", run date, send mode 1 interactive / 0 unattended). The analysis
// exports plug theirs in; without one the run sends the PDF alone.
using ClientJobsFileExport = std::function<void(const std::string& client, const std::string& to,
                                                const std::string& format, Date runDate, int sendMode)>;
void setClientJobsFileExport(ClientJobsFileExport exporter);
ClientJobsFileExport clientJobsFileHook();

}  // namespace vok::invoicing

inline void PRINTCLIENTINVOICESEL() { vok::invoicing::PrintClientInvoiceSel(); }
inline void GETANDEMAILINVOICEPDF() { vok::invoicing::GetAndEmailInvoicePDF(); }
