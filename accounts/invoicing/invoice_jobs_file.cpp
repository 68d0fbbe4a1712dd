// The unattended invoice jobs file: the jobs of one client's invoice as a CSV file, a
// workbook, or (by the client's setting) the two-record "BRQ" text layout, e-mailed to
// the recipient the invoice run names.
#include "accounts/analysis/invoice_jobs_file.h"

#include "accounts/invoicing/invoicing.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/stmnt.h"
#include "dictionary/reads/stmsum.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/report/file_name_parts.h"
#include "platform/ui/message_window.h"
#include "services/mail/attachment_list.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::invoicing {

namespace {

// The invoice's number, and whether it still stands as the run's summary row.
bool findInvoice(const std::string& client, Date date, const std::string& cycle, std::uint32_t& number,
                 bool& currentRun) {
  // A printed statement for this client and date wins and leaves currentRun false. Otherwise the
  // client's summary row counts, but only when the date is accepted as a period end. On false,
  // number keeps the value the caller gave it.
  currentRun = false;
  if (dict::STMNT_Record printed; dict::readRow(printed, client, date)) {
    number = printed.STMNT_NO;
    return true;
  }
  bool periodEnd = cycle == "D";
  dict::CONTROL_Record c;
  // Cycle D is accepted for any date. W, F and M must match their own next period end in the
  // company row, so W with NEXT_PEND_W on another date finds nothing. Other cycles, or an
  // unreadable company row, fail as well.
  if (!periodEnd && (cycle == "W" || cycle == "F" || cycle == "M") && readCompanyRow(c))
    periodEnd = (cycle == "W" ? c.NEXT_PEND_W : cycle == "F" ? c.NEXT_PEND_F : c.NEXT_PEND_M) == date;
  // periodEnd is tested before the read, so the summary row is not fetched for a date outside the
  // current run.
  if (dict::STMSUM_Record summary; periodEnd && dict::readRow(summary, client)) {
    number = summary.STMNT_NO;
    currentRun = true;
    return true;
  }
  return false;
}

}  // namespace

// Looks up the client and invoice number, settles the layout and file name, writes the jobs, and
// e-mails the file only if it was completed and a recipient was given.
void ClientInvoiceJobsInExcel_Blind(const std::string& clientCode, const std::string& to,
                                    const std::string& format, Date runDate, int interactive) {
  EMAIL_SETUP();
  const std::string client = clip(clientCode);
  std::string name, cycle;
  if (dict::CUSTFILE_Record row; dict::readRow(row, client).found) {
    name = row.NAME.clip();
    cycle = row.BILLING_PER.clip();
  }
  // The setting is looked up under a key ending in the client code, so each client can have its
  // own layout.
  const std::string layout =
      upper(clip(GET_SYSTABLE_VALUE("Client Invoice Jobs in CSV Format for: " + client)));
  std::uint32_t number = 0;
  bool currentRun = false;
  if (!findInvoice(client, runDate, cycle, number, currentRun))
    ui::message("No invoice exists for the selected client/billing period.", "Warning", Icon::Exclamation);

  const std::string base = GET_FOLDER_NAME("Client Invoice Jobs in Excel Format") + "/" +
                           report::safeFileNamePart(client) + "_" + formatDate(runDate, "@d12") + "_INV.";
  // The BRQ setting overrides the requested format and takes the CSV extension. Otherwise "xls"
  // becomes XLS and the file ends in XLSX, while a format other than XLS or CSV returns before the
  // query runs.
  const std::string kind = layout == "BRQ" ? "CSV" : upper(clip(format));
  const bool brq = layout == "BRQ";
  if (!brq && kind != "XLS" && kind != "CSV") return;
  const std::string file = base + (kind == "XLS" ? "XLSX" : "CSV");
  bool written = false;
  db::Statement st;
  if (!accounts::selectInvoiceJobs(st, client, runDate.toSql(), currentRun, true)) {
    ui::message("SQL Syntax Error: " + db::plainReason(st.error()), "SQL Sytax Error");
  } else {
    accounts::InvoiceJobsFile out;
    // This local format hides the parameter of the same name, whose text has already been reduced
    // to kind.
    const auto format = brq             ? accounts::InvoiceJobsFormat::Brq
                        : kind == "XLS" ? accounts::InvoiceJobsFormat::Workbook
                                        : accounts::InvoiceJobsFormat::Csv;
    if (out.open(format, file, "YRBTRA")) {
      while (st.fetch()) out.job(number, st);
      // The fetch loop can end on an error as well as on the last row, so the statement is checked
      // first. After a failure finish() is not called and nothing is mailed.
      written = !st.failed() && out.finish();
    }
  }
  // With a blank recipient the finished file simply stays in the folder.
  if (!written || clip(to).empty()) return;
  GLO.EMAILTO = clip(to);
  GLO.EMAILFILELIST = vok::mail::attachmentField(file);
  GLO.EMAILSUBJECT = "Excel file for invoice jobs to: " + name;
  if (interactive == 1) {
    EMAIL_SEND();
    return;
  }
  (void)vok::mail::sendBlockUnattended();  // a failure is logged and shown
}

}  // namespace vok::invoicing
