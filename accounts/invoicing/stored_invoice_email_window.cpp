// "Get and Email Existing Client Invoice/Statement": the stored invoice PDFs of one
// billing date sent again to a range of clients.
#include <string>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/invoicing.h"
#include "accounts/invoicing/stored_invoice_email.h"
#include "accounts/reports/report_support.h"
#include "accounts/reports/selection_window.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/rights.h"
#include "platform/ui/thread_context.h"
#include "services/mail/email_setup.h"

namespace vok::invoicing {

using ui::Binding;

void GetAndEmailInvoicePDF() {
  ui::Window w("Get and Email Existing Client Invoice/Statement", {0, 0, 360, 300});
  std::string from, to, body, redirect, waitMsg, folder;
  Date period;
  std::uint8_t sendOther = 0;
  w.prompt("PeriodPrompt", "Period Date");
  ui::Control& first = w.entry("PERIOD_DATE", Binding::local(period), "@d6b");
  const ui::Control& range = w.group("RangeGroup", "Client Code range");
  w.prompt("FromPrompt", "From");
  w.entry("FR_CLIENT", Binding::local(from, 10), "@s10");
  w.prompt("ToPrompt", "To");
  w.entry("TO_CLIENT", Binding::local(to, 10), "@s10");
  accounts::inGroup(w, range, {"FromPrompt", "FR_CLIENT", "ToPrompt", "TO_CLIENT"});
  w.check("SEND_OTHER", "Send Invoice to client contacts ", Binding::local(sendOther), "1", "0");
  w.prompt("BodyPrompt", "Email Body Text");
  w.entry("EMAIL_BODY", Binding::local(body, 1023), "@s255");
  w.prompt("FolderPrompt", "PDF Folder:");
  w.displayString("PDF_FOLDER", Binding::local(folder), "@s199");
  w.prompt("RedirectPrompt", "Redirect Emails To");
  ui::Control& redirectEntry = w.entry("REDIRECT_EMAIL_ADDR", Binding::local(redirect, 80), "@s80");
  redirectEntry.tip =
      "If you put an email address here then all statements that|would normally be emailed to the e-mail "
      "address in "
      "the|client file will be directed to this address just for this run.";
  ui::Control& wait = w.displayString("WAIT_MSG", Binding::local(waitMsg), "@s30");
  accounts::ReportSelection sel("GetAndEmailInvoicePDF", w);
  sel.protect(ui::rightNameList({"Access", "Redirect Emails"}));
  w["Print"].text = "&Email";
  sel.setFirstField(&first);
  sel.defaults = [&] {
    EMAIL_SETUP();
    folder = invoiceArchiveRoot();
    GLO.PDF_FOLDER = folder;
  };
  sel.opened = [&] { w.disable(redirectEntry, !sel.allowed(1), sel.rightMissing(1)); };
  sel.print = [&] {
    StoredInvoiceEmail req;
    req.periodDate = period;
    req.fromClient = from;
    req.toClient = to;
    req.sendToContacts = sendOther != 0;
    req.body = body;
    req.redirect = sel.allowed(1) ? redirect : std::string();
    req.archiveRoot = folder;
    req.company = CONTROL.COY_NAME.clip();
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
