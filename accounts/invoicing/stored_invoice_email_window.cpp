// "Get and Email Existing Client Invoice/Statement": the stored invoice PDFs of one
// billing date sent again to a range of clients.
#include <string>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/invoicing.h"
#include "accounts/invoicing/stored_invoice_email.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/rights.h"
#include "platform/ui/thread_context.h"
#include "services/mail/email_setup.h"
#include "services/reporting/report_selection.h"

namespace vok::invoicing {

using ui::Binding;

// The window's values live in this procedure's locals; the controls and the three callbacks below
// refer to them, so they must stay alive until sel.run() returns. defaults fills the folder,
// opened settles whether the redirect may be typed, and print copies the values into one request.
void GetAndEmailInvoicePDF() {
  ui::Window w("Get and Email Existing Client Invoice/Statement", {0, 0, 360, 300});
  std::string from, to, body, redirect, waitMsg, folder;
  Date period;
  std::uint8_t sendOther = 0;
  ui::Control& first = ui::CriteriaFields(w).entry(
      {"PeriodPrompt", "Period Date", "PERIOD_DATE", Binding::local(period), "@d6b"});
  ui::CriteriaFields(w).group("RangeGroup", "Client Code range",
                              {{"FromPrompt", "From", "FR_CLIENT", Binding::local(from, 10), "@s10"},
                               {"ToPrompt", "To", "TO_CLIENT", Binding::local(to, 10), "@s10"}});
  w.check("SEND_OTHER", "Send Invoice to client contacts ", Binding::local(sendOther), "1", "0");
  ui::CriteriaFields(w).entry(
      {"BodyPrompt", "Email Body Text", "EMAIL_BODY", Binding::local(body, 1023), "@s255"});
  // The folder is shown rather than typed: defaults fills it with the archive root, and print
  // passes that same value on as req.archiveRoot.
  ui::CriteriaFields(w).entry(
      ui::Criterion::shown("FolderPrompt", "PDF Folder:", "PDF_FOLDER", Binding::local(folder), "@s199"));
  ui::Control& redirectEntry = ui::CriteriaFields(w).entry(
      {"RedirectPrompt", "Redirect Emails To", "REDIRECT_EMAIL_ADDR", Binding::local(redirect, 80), "@s80"});
  redirectEntry.tip =
      "If you put an email address here then all statements that|would normally be emailed to the e-mail "
      "address in "
      "the|client file will be directed to this address just for this run.";
  ui::Control& wait = w.displayString("WAIT_MSG", Binding::local(waitMsg), "@s30");
  report::ReportSelection sel("GetAndEmailInvoicePDF", w);
  // The position in this list is the right's number: Access is 0 and Redirect Emails is 1, the
  // number allowed(1) and rightMissing(1) use below, so a new name belongs at the end.
  sel.protect(ui::rightNameList({"Access", "Redirect Emails"}));
  w["Print"].text = "&Email";
  sel.setFirstField(&first);
  sel.defaults = [&] {
    EMAIL_SETUP();
    folder = invoiceArchiveRoot();
  };
  sel.opened = [&] { w.disable(redirectEntry, !sel.allowed(1), sel.rightMissing(1)); };
  sel.print = [&] {
    StoredInvoiceEmail req;
    req.periodDate = period;
    req.fromClient = from;
    req.toClient = to;
    req.sendToContacts = sendOther != 0;
    req.body = body;
    // The right is asked again here, so without it the request carries an empty redirect whatever
    // the field holds, and the mail goes to the clients' own addresses.
    req.redirect = sel.allowed(1) ? redirect : std::string();
    req.archiveRoot = folder;
    req.company = CONTROL.COY_NAME.clip();
    // Progress texts are put into the wait line and shown from inside the callback, because the
    // whole run takes place within this one call.
    emailStoredInvoices(req, [&](const std::string& text) {
      waitMsg = text;
      w.display(wait);
      ui::ThreadContext::current().source().windowChanged(w);
    });
    return true;
  };
  sel.run();
}

}  // namespace vok::invoicing
