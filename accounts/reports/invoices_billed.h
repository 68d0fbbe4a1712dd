#pragma once
// The invoices-billed list: the invoices (statement rows) dated within a range, sorted by
// date, client or outstanding amount, with their amount before GST, GST, total and
// outstanding amount, and totals. Its progress window holds the criteria, the output
// choices (PDF, preview, print) and an optional export to an Excel workbook (.xlsx) or
// a CSV file.
#include <string>

#include "platform/base/date.h"

namespace vok::accounts {

void PrintSTMNT_List();

// The export file for the name the operator gave: a name without a folder goes into
// `folder` (and must stay in it); an Excel export is an .xlsx workbook, so ".xls" or no
// extension becomes ".xlsx" (a CSV export without an extension gets ".csv"); a name
// with a folder must be a full path without "..". Empty when the name cannot be used.
std::string exportPath(const std::string& name, const std::string& folder, const std::string& type);

// "InvoicesBilled_" and the range as yyyymmdd_yyyymmdd.
std::string invoicesBilledStem(Date from, Date to);

}  // namespace vok::accounts

inline void PRINTSTMNT_LIST() { vok::accounts::PrintSTMNT_List(); }
