#pragma once
// Where the invoice run keeps every client's invoice PDF: the folder of the setting
// "PDF-Folder-Invoices", then YEAR_yyyy/MONTH_mm/DAY_dd of the run date, and the file
// CLIENT_yyyymmdd.pdf. The re-sending and re-creation windows find past invoices here.
#include <string>

#include "platform/base/date.h"

namespace vok::invoicing {

// The root folder (the setting's folder).
std::string invoiceArchiveRoot();
// The day folder of `runDate` under `root`.
std::string invoiceArchiveFolder(const std::string& root, Date runDate);
// The client's file in the day folder; the client code is made safe for a file name.
std::string invoiceArchiveFile(const std::string& root, const std::string& client, Date runDate);

}  // namespace vok::invoicing
