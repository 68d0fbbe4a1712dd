#pragma once
// The site edition's job invoices: one invoice per job of a client in accounts (truck
// registrations and drivers, destination, dates, freight and extra charges, comment),
// each on pages of its own whose header shows its number and whose footer its totals,
// numbered like the standard run's documents; the statement summary carries no amounts.
// The run offers daily clients' jobs for marking as billed, as the standard run does.
#include <cstdint>
#include <string>
#include <vector>

#include "accounts/invoicing/invoice_run.h"
#include "platform/base/date.h"
#include "platform/report/report_output.h"

namespace vok::invoicing {

struct SiteInvoiceOutcome {
  bool produced = false;
  std::uint32_t statementNo = 0;
  std::vector<PrintedJob> jobs;  // as printed
  bool pdfWritten = false;
  std::string pdfFile;
};

// `PrintClientInvoice_ZENTA`: the client's job invoices for the run date, sent where
// `output` says.
SiteInvoiceOutcome printSiteInvoice(const std::string& client, Date runDate,
                                    const report::ReportOutput& output);

struct SiteRunSettings {
  std::string billingPeriod = "D";
  Date runDate;
  std::string fromClient, toClient;
  std::string archiveRoot;
  std::string company, productTitle = "vok Courier and Freight";
};

struct SiteClientRun {
  std::string client;
  SiteInvoiceOutcome document;
  bool billed = false;
};

std::vector<SiteClientRun> runSiteInvoices(const SiteRunSettings& settings, const InvoiceRunHooks& hooks);

// "Print Client Job Invoices".
void PrintClientInvoiceSel_ZENTA();

}  // namespace vok::invoicing

inline void PRINTCLIENTINVOICESEL_ZENTA() { vok::invoicing::PrintClientInvoiceSel_ZENTA(); }
