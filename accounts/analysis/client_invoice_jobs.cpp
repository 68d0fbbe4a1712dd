/*
 * Builds one client's invoice job file from a request window: it finds the invoice, streams its
 * jobs through InvoiceJobsFile and mails the result when a recipient is given. The window's fields
 * are locals of ClientInvoiceJobsInExcel, bound to the controls and captured by reference, so the
 * accepted, prepare and body handlers share them. The global CUSTFILE buffer is shared too: the
 * body must load the client before findInvoice, which reads the billing period from it, and the
 * mail subject later takes the client's name from it.
 */
#include "accounts/analysis/client_invoice_jobs.h"

#include <algorithm>
#include <cctype>

#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/invoice_jobs_file.h"
#include "accounts/reports/invoices_billed.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/stmnt.h"
#include "dictionary/reads/stmsum.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"
#include "services/windows/selection_windows.h"

namespace vok::accounts {

using ui::Binding;

// Running a finished name through again changes nothing, so both the window and the body may call
// this. "Jobs.XLSX" gives "Jobs.xlsx" for a workbook and "Jobs.CSV" for CSV; a blank name stays
// empty.
std::string invoiceJobsFileName(const std::string& name, const std::string& type, bool brq) {
  std::string base = clip(name);
  std::string lower = base;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Only one extension comes off: "jobs.csv.xls" for a workbook becomes "jobs.csv.xlsx". The name
  // must be longer than the extension, so a bare ".csv" is kept as the base.
  for (const char* ext : {".xlsx", ".xls", ".csv"}) {
    std::string e = ext;
    if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) {
      base.resize(base.size() - e.size());
      break;
    }
  }
  if (base.empty()) return {};
  if (brq || type == "CSV") return base + ".CSV";
  return base + ".xlsx";
}

namespace {

// Names both the report run and the export right that the body checks.
constexpr const char* kClientInvoiceJobsProcedure = "ClientInvoiceJobsInExcel";

// The invoice of the client billed on `billed`: its number, and whether it is the
// current period's (still a statement summary). False when there is none.
bool findInvoice(const std::string& client, Date billed, std::uint32_t& number, bool& current) {
  // The closed invoice is looked up first, by client and billing date; the statement summary is
  // tried only when that row is missing.
  dict::STMNT_Record statement;
  if (dict::readRow(statement, client, billed)) {
    number = statement.STMNT_NO;
    current = false;
    return true;
  }
  // Not closed yet: the invoice of the client's current period is its statement summary.
  const std::string period = CUSTFILE.BILLING_PER.clip();
  const Date end = period == "W"   ? CONTROL.NEXT_PEND_W
                   : period == "F" ? CONTROL.NEXT_PEND_F
                   : period == "M" ? CONTROL.NEXT_PEND_M
                                   : Date();
  // Without the empty test, a blank billing date would equal the blank end date of a client whose
  // period is not W, F or M.
  if (end.empty() || end != billed) return false;
  dict::STMSUM_Record summary;
  if (!dict::readRow(summary, client)) return false;
  number = summary.STMNT_NO;
  current = true;
  return true;
}

}  // namespace

void ClientInvoiceJobsInExcel() {
  std::string client, emailTo, type = "XLS", fileName, csvFormat, title;
  Date billed, reportDate = Date::today();
  std::uint8_t emailPrompt = 0;
  (void)readCompanyRow();
  EMAIL_SETUP();

  report::ReportLayout layout;  // the pass prints nothing
  titleBlock(layout.header, 523, Binding::local(reportDate), kLongDate, Binding::local(title));
  report::ReportRun run(kClientInvoiceJobsProcedure, layout, report::ReportRun::Variant::PausedPdfCapable);
  ui::Window& w = run.window();
  w.title = "Create CSV/XLS file with invoice jobs for client";
  w.string("Line1", "enter the client code and the billing date of the jobs for which you");
  w.string("Line2", "want to create the file.");
  ui::Control& clientEntry = ui::CriteriaFields(w).entry(
      {"ClientPrompt", "Client code", "FOR_CLIENT", Binding::local(client, 10), "@s10"});
  ui::CriteriaFields(w).entries(
      {{"BilledPrompt", "Date Billed", "BILLED_DATE", Binding::local(billed), "@d6"},
       {"EmailPrompt", "Email to", "EMAIL_ADDR", Binding::local(emailTo, 60), "@s60"}});
  w.check("EMAIL_PROMPT", "Prompt email address screen before sending", Binding::local(emailPrompt), "1",
          "0");
  ui::Control& choice = w.option("XLS_OR_CSV", "Export report to", Binding::local(type, 3));
  w.radio(choice, "XLS", "XLS - Native Excel file format", "XLS");
  w.radio(choice, "CSV", "CSV - Comma Separated Values file format", "CSV");
  ui::CriteriaFields(w).entry(
      {"FileNamePrompt", "File Name", "FILE_NAME", Binding::local(fileName, 255), ""});
  report::declareOutputChoices(w, run.output);

  // Proposes a name only while the field is blank and both client and date are known, so a typed
  // name is kept.
  auto defaultName = [&] {
    if (clip(fileName).empty() && !clip(client).empty() && !billed.empty()) {
      const std::string folder = clip(GET_FOLDER_NAME("Client Invoice Jobs in Excel Format"));
      run.output.folder = folder;
      fileName = folder + "/" + report::safeFileNamePart(clip(client)) + "_" + ymd(billed) + "_INV";
      csvFormat = clip(GET_SYSTABLE_VALUE("Client Invoice Jobs in CSV Format for: " + clip(client)));
    }
    // Runs on each call, not just for a new default: switching the output from XLS to CSV turns
    // "A_INV.xlsx" into "A_INV.CSV".
    if (!clip(fileName).empty()) fileName = invoiceJobsFileName(fileName, type, csvFormat == "BRQ");
    w.display();
  };
  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.id == clientEntry.id) {
      const std::string typed = clip(client);
      if (!typed.empty()) {
        CUSTFILE = {};
        CUSTFILE.CLIENT_CODE = typed;
        // A code that is not on file opens the client selection. If that is not completed, focus
        // returns to the code and no default name is built from it.
        if (ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) != Level::Benign) {
          SELECTCUSTFILE_SQL(typed);
          if (GLOBALRESPONSE == ui::response::Completed) {
            client = CUSTFILE.CLIENT_CODE.clip();
          } else {
            w.focus = clientEntry.id;
            return;
          }
        }
        // The client's invoice address is only a proposal: a recipient already entered stays.
        if (clip(emailTo).empty()) emailTo = clip(std::string(CUSTFILE.EMAIL_INVOICE_TO_ADDRESS.view()));
      }
      defaultName();
    } else if (c.name == "BILLED_DATE" || c.name == "XLS_OR_CSV" || c.name == "XLS" || c.name == "CSV") {
      defaultName();
    }
  };
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    if (run.output.preview) run.output.print = 1;
  };
  run.body = [&](report::ReportRun& r) {
    // Every client starts from a cleared buffer: nothing of an earlier one is written.
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = clip(client);
    // A client that cannot be read leaves just its code in the buffer. The billing period is then
    // blank, so findInvoice can succeed only through a closed statement.
    if (ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) != Level::Benign) {
      CUSTFILE = {};
      CUSTFILE.CLIENT_CODE = clip(client);
    }
    std::uint32_t invoice = 0;
    bool current = false;
    if (!findInvoice(clip(client), billed, invoice, current)) {
      // Jobs without their invoice would go out under number 0: nothing is written.
      ui::message("No invoice exists for the selected client/billing period.", "Warning", Icon::Exclamation);
      return;
    }
    const bool brq = csvFormat == "BRQ";
    InvoiceJobsFile file;
    bool writing = false;
    std::string path;
    // With a blank file name the jobs are still read and counted, but nothing is written or
    // mailed.
    if (!clip(fileName).empty()) {
      // The right is checked before the file is opened, so a refused user leaves no file behind.
      if (!mayExport(kClientInvoiceJobsProcedure)) {
        ui::message("You do not have the right to export this report.", "Warning", Icon::Exclamation);
        return;
      }
      // BRQ forces the CSV extension and format even when the window's choice is XLS.
      path = exportPath(invoiceJobsFileName(fileName, type, brq), clip(std::string(run.output.folder.view())),
                        brq ? "CSV" : type);
      const InvoiceJobsFormat format = brq             ? InvoiceJobsFormat::Brq
                                       : type == "CSV" ? InvoiceJobsFormat::Csv
                                                       : InvoiceJobsFormat::Workbook;
      writing = !path.empty() && file.open(format, path);
      if (!writing) {
        ui::message("The export file " + clip(fileName) + " could not be written.", "Export",
                    Icon::Exclamation);
        return;
      }
    }
    db::Statement jobs;
    // The flag from findInvoice picks the selection: jobs of the open period are found by status,
    // since the billing date serves only for closed invoices.
    if (!selectInvoiceJobs(jobs, clip(client), billed.toSql(), current)) {
      reportRefused(jobs);
    } else {
      long count = 0;
      while (jobs.fetch()) {
        r.showCount(++count);
        // Each job carries the one invoice number found above.
        if (writing) file.job(invoice, jobs);
      }
    }
    if (!writing) return;
    // The file must be finished before it is mailed; a failure here ends the run with nothing
    // sent.
    if (!file.finish()) {
      ui::message("The export file " + path + " could not be written.", "Export", Icon::Exclamation);
      return;
    }
    // A blank recipient is no error: the file is saved and the run ends.
    if (clip(emailTo).empty()) return;
    // Fills the mail block that either way of sending below then uses, so it has to come first.
    vok::mail::fillBlockForFile(path, "Excel file for invoice jobs to: " + CUSTFILE.NAME.clip(),
                                clip(emailTo));
    if (emailPrompt) {
      (void)EMAIL_SEND();  // the window tells how it went
    } else {
      (void)vok::mail::sendBlockUnattended();  // a failure is logged
    }
  };
  // The handlers must be set before this call, and the locals they capture stay alive until it
  // returns.
  run.run();
}

}  // namespace vok::accounts
