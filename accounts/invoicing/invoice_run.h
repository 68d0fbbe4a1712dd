#pragma once
// The invoice/statement run over the clients of one billing period: for each client
// with something to bill it produces the document through the chosen layout, writes
// the PDF into the invoice archive, prints and e-mails it as chosen, and on a daily run
// asks whether the jobs are to be marked billed (one transaction per client; a client
// that fails is reported and the run goes on with the next).
//
// The run knows nothing of windows: the operator's answers and the messages go through
// the hooks, which the window fills with message windows and tests with their script.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "accounts/invoicing/invoice_document.h"
#include "accounts/invoicing/invoice_report.h"
#include "accounts/invoicing/layout_choices.h"
#include "platform/base/date.h"

namespace vok::invoicing {

struct InvoiceRunSettings : LayoutChoices {
  std::string billingPeriod = "D";  // D, W, F, M
  Date runDate;
  std::string fromClient, toClient;
  Date discountDate;
  std::string printedChoice = "Create PDF only";
  std::string emailedChoice = "Create PDF only";
  bool preview = false;
  std::string redirect;  // every e-mail of the run goes here instead
  std::string company, productTitle = "vok Courier and Freight";
};

struct InvoiceRunHooks {
  // "Mark jobs for account X as Billed?": true for Yes.
  std::function<bool(const std::string& client)> confirmBilling;
  std::function<void(const std::string& text, const std::string& caption)> tell;
  std::function<void(const std::string& waitMessage)> progress;
  // The client's jobs as a CSV or XLS file to a recipient (the analysis exports).
  std::function<void(const std::string& client, const std::string& to, const std::string& format,
                     Date runDate, int sendMode)>
      jobsFile;
  // Produces one client's document; empty: the report with its PDF (printClientInvoice).
  std::function<InvoiceOutcome(const InvoiceRequest&)> produce;
};

struct ClientRun {
  std::string client;
  bool produced = false;
  std::uint32_t statementNo = 0;
  std::string pdfFile;
  bool pdfWritten = false;
  int printedCopies = 0;
  bool emailed = false;
  bool billed = false;
  std::vector<PrintedJob> jobs;
};

std::vector<ClientRun> runInvoices(const InvoiceRunSettings& settings, const InvoiceRunHooks& hooks);

// The layout of a run: the customer formats win over the page format.
LayoutKind layoutFor(const std::string& detailLinesFormat, const std::string& pageFormat, bool fuelColumn);
// Lines per page from the window's text; blank or 0 gives 37 (portrait) or 22 (landscape).
int linesPerPage(LayoutKind layout, const std::string& portrait, const std::string& landscape);

}  // namespace vok::invoicing
