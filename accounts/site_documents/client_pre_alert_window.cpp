// "Send Client Pre Alert": a job's pre-alert or delivery note as a PDF, printed and/or
// e-mailed to the client's pre-alert address, which the window can save as the default.
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/site_documents/site_documents.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/cust_email.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/cust_email.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_read.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/reporting/report_run.h"
#include "services/reporting/report_selection.h"
#include "services/settings/folders.h"

namespace vok::site {

using ui::Binding;

namespace {

// The client's Pre-Alert address rows.
table::Where<dict::CUST_EMAIL_Record> preAlertOf(const std::string& client) {
  using R = dict::CUST_EMAIL_Record;
  // The read and the update share this filter. The update therefore changes every Pre-Alert row of
  // the client, while savedAddress reads just the first by REC_ID.
  return table::eq(&R::CLIENT_CODE, client) && table::eq(&R::ADDR_TYPE, std::string_view("Pre-Alert"));
}

// Returns the trimmed address from the row with the lowest REC_ID. An empty result can mean no row
// or a row with a blank address, so saving asks hasSavedAddress as well.
std::string savedAddress(const std::string& client) {
  using R = dict::CUST_EMAIL_Record;
  R saved;
  if (table::Rows<R>().where(preAlertOf(client)).orderBy(&R::REC_ID).first(saved))
    return saved.EMAIL_ADDR.clip();
  return {};
}

// Tests for the row, not for its text: a row whose address is blank still counts, and is then
// updated instead of being joined by a second one.
bool hasSavedAddress(const std::string& client) {
  return table::rowExists(ACCESS_CUST_EMAIL, dict::CUST_EMAIL_Record::CLIENT_KEY, {client, "Pre-Alert"})
      .found;
}

}  // namespace

// Sets up the window and hands the work to three callbacks: defaults prefills the address,
// fieldAccepted saves it, and print checks the entries, writes the PDF and mails it. They share
// the bound local variables by reference, so sel.run() has to come last, after they are all in
// place. The job type argument is not used.
void PrintClientPreAlertSel_ZENTA(std::uint32_t jobNo, const std::string& /*jobType*/,
                                  const std::string& clientCode) {
  const std::string client = clip(clientCode);
  ui::Window w("Send Client Pre Alert", {0, 0, 300, 200});
  std::string reportType, sendTo;
  std::uint8_t preview = 0, printIt = 0, emailIt = 1, silently = 0;
  ui::Control& type = w.option("REPORT_TYPE", "Report Type", Binding::local(reportType, 20));
  w.radio(type, "REPORT_TYPE_DN", "Delivery Note", "DN");
  w.radio(type, "REPORT_TYPE_LPA", "Local Pre Alert", "LPA");
  w.radio(type, "REPORT_TYPE_CBPA", "Cross-border Pre-Alert", "CBPA");
  w.check("PREVIEW", "Preview Report", Binding::local(preview), "1", "0");
  w.check("PRINT_IT", "Print the Report", Binding::local(printIt), "1", "0");
  w.check("EMAIL_PDF", "Email the Report", Binding::local(emailIt), "1", "0");
  w.check("EMAIL_SILENTLY", "Email silently (in the background)", Binding::local(silently), "1", "0");
  ui::Control& address = ui::CriteriaFields(w).entry(
      {"SendToPrompt", "Send To (email address)", "SEND_TO_EMAIL", Binding::local(sendTo, 100), "@s100"});
  w.button("SAVEEMAILADDR", "Save this email address as the default Pre-Alert address");
  report::ReportSelection sel("PrintClientPreAlertSel_ZENTA", w);
  w["Print"].text = "OK";
  sel.setFirstField(&type);
  sel.defaults = [&] {
    EMAIL_SETUP();
    // Prefills the client's stored address; without one the field starts blank and print will ask
    // for it.
    sendTo = savedAddress(client);
  };
  sel.fieldAccepted = [&](ui::Control& c) {
    if (c.name != "SAVEEMAILADDR") return;
    db::Statement st;
    // A client without a Pre-Alert row gets a new one; otherwise the stored address is compared
    // first, and an unchanged one causes no update.
    if (!hasSavedAddress(client)) {
      if (!st.run("INSERT INTO cust_email (CLIENT_CODE, ADDR_TYPE, EMAIL_ADDR) VALUES (?, 'Pre-Alert', ?)",
                  {client, clip(sendTo)}))
        ui::message("SQL error: " + db::plainReason(st.error()));
    } else if (savedAddress(client) != clip(sendTo)) {
      if (const table::Changed saved = table::updateWhere(
              {table::set(&dict::CUST_EMAIL_Record::EMAIL_ADDR, clip(sendTo))}, preAlertOf(client));
          !saved)
        ui::message("SQL error: " + db::plainReason(saved.error));
    }
  };
  // Returns false only where an entry has to be corrected, after selecting the field concerned;
  // every other path returns true, even when no document was made.
  sel.print = [&] {
    if (clip(reportType).empty()) {
      ui::message("You must select the type of report you wish to create.", "Warning", Icon::Exclamation);
      sel.select(type);
      return false;
    }
    // Asked for even when the e-mail box is not ticked.
    if (clip(sendTo).empty()) {
      ui::message("You must enter an email address to send Pre-Alert to.", "Warning", Icon::Exclamation);
      sel.select(address);
      return false;
    }
    const std::string kind = clip(reportType);
    // The call below treats every kind other than DN as a pre-alert, so an unknown value has to
    // stop here.
    if (kind != "DN" && kind != "LPA" && kind != "CBPA") {
      ui::message("No valid report type selected.", "Error", Icon::Error);
      return true;
    }
    const std::string folder = GET_FOLDER_NAME("Folder - Client Pre Alert");
    // Without the folder there is nowhere to write the PDF, so no document is started.
    if (CHECK_DIRECTORY_EXISTENCE(folder) == 0) return true;
    report::ReportOutput output;
    output.folder = folder;
    // The name holds only the job number: job 1234 uses 1234.pdf for the delivery note and both
    // pre-alerts alike.
    output.fileName = folder + "/" + std::to_string(jobNo) + ".pdf";
    output.preview = preview;
    output.print = printIt;
    output.emailPdf = emailIt;
    output.createPdf = 1;  // the PDF is written in every case
    // The blank truck makes the delivery note cover every truck of the job.
    DocumentOutcome doc = kind == "DN" ? PrintDriverDeliveryNote_ZENTA(jobNo, "", "ALL", output)
                                       : PrintClientPreAlert_ZENTA(jobNo, kind, output);
    if (!emailIt) return true;
    // Only the file this document wrote is sent: an older PDF of the job stays home.
    report::emailReportPdf(doc.pdfWritten, doc.pdfFile, [&](const std::string& path) {
      // The message must be filled before either send call, as neither takes the file or the
      // address as an argument.
      vok::mail::fillBlockForFile(
          path,
          (kind == "DN" ? "Delivery Note for Job Number " : "Pre-Alert for Job Number ") +
              std::to_string(jobNo) + " from " + CONTROL.COY_NAME.clip(),
          clip(sendTo));
      if (!silently) return EMAIL_SEND().sent;
      return vok::mail::sendBlockUnattended().sent;
    });
    return true;
  };
  sel.run();
}

// Splits an argument of the form job|type|client at the bars, so 1234|LCL|ABC opens the window for
// job 1234 and client ABC. Text that does not start with a number gives job 0.
void PrintClientPreAlertSelFor(const std::string& argument) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = argument.find('|', from);
    parts.push_back(argument.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  // Pads a short argument with empty parts and drops any beyond the third, so the three indexes
  // below are always valid.
  parts.resize(3);
  PrintClientPreAlertSel_ZENTA(static_cast<std::uint32_t>(std::strtoul(parts[0].c_str(), nullptr, 10)),
                               parts[1], parts[2]);
}

}  // namespace vok::site
