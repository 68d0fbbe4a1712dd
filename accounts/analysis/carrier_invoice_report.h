#pragma once
// The carrier invoice report ("Accounts Activity Report"): for one job, or the jobs of a
// date range and optionally one client, the carrier quotes on each job with the
// carrier's invoices and payments against each quote, one row per payment, as a
// workbook or a CSV file. It prints nothing; the file is its only output.
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::accounts {

struct CarrierInvoiceSelection {
  std::string client;
  Date fromDate, toDate;
  long long jobNumber = 0;  // not 0: that job alone, whatever the client and dates
};

struct CarrierInvoiceRow {
  bool firstOfQuote = true;
  std::string client, carrier, quoteNo, quoteNotes, invoiceNo, paymentNotes;
  long long jobNo = 0;
  Date jobDate, invoiceDate, datePaid;
  Decimal quoteAmount, charge, amountPaid;
};

// One statement: quotes of the selected jobs with their payments (a quote without one
// gives one row), by job, carrier and invoice number.
bool selectCarrierInvoices(const CarrierInvoiceSelection& sel, std::vector<CarrierInvoiceRow>& rows);

// The proposed file name, or the message that asks for what is missing.
struct CarrierFileName {
  std::string name, message;
};
CarrierFileName carrierInvoiceFileName(const CarrierInvoiceSelection& sel, const std::string& folder,
                                       const std::string& type);

void PrintCarrierInvoiceReport();

}  // namespace vok::accounts

inline void PRINTCARRIERINVOICEREPORT() { vok::accounts::PrintCarrierInvoiceReport(); }
