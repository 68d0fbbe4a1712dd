#pragma once
// The client invoice jobs export ("Create CSV/XLS file with invoice jobs for client"):
// one line per job of one client's invoice (chosen by client and billing date) into a
// workbook, a CSV file or the BRQ partner line format when the client's setting asks
// for it; the file can be e-mailed at once. An invoice that does not exist is told and
// nothing is written.
#include <string>

#include "platform/base/date.h"

namespace vok::accounts {

// The file name for the operator's name and the chosen output: its ".XLS", ".XLSX" or
// ".CSV" (any case) replaced by ".xlsx" for a workbook and ".CSV" for CSV and BRQ.
std::string invoiceJobsFileName(const std::string& name, const std::string& type, bool brq);

void ClientInvoiceJobsInExcel();

}  // namespace vok::accounts

inline void CLIENTINVOICEJOBSINEXCEL() { vok::accounts::ClientInvoiceJobsInExcel(); }
