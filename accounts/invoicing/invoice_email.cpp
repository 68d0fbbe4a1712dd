/*
 * Composes an invoice e-mail and passes it to one of two senders. emailInvoice gives
 * report::emailReportPdf a callback, which fills the shared mail block for the PDF, sets the body
 * and copies in GLO, then sends. The result is the chosen sender's sent flag.
 */
#include "accounts/invoicing/invoice_email.h"

#include "dictionary/library/glo.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "services/mail/email_send.h"
#include "services/reporting/report_run.h"

namespace vok::invoicing {

std::string invoiceSubject(Date runDate, const std::string& company, bool fourDigitYear) {
  return "Invoice for period " + formatDate(runDate, fourDigitYear ? "@d6" : "@d5") + " from " +
         clip(company);
}

std::string contactCopies(const std::string& client, bool pdfInvoicesOnly) {
  std::string sql = "SELECT EMAIL_ADDRESS FROM custcont WHERE CLIENT_CODE = ? AND EMAIL_INVOICE = 'Y'";
  // Without this filter a contact of any invoice format is copied, and blank addresses reach the
  // loop, which skips them.
  if (pdfInvoicesOnly) sql += " AND EMAIL_ADDRESS != '' AND EMAIL_INVOICE_FORMAT = 'PDF'";
  sql += " ORDER BY EMAIL_ADDRESS";
  std::string cc;
  db::Statement st;
  if (st.run(sql, {clip(client)}))
    while (st.fetch()) {
      std::string address = clip(db::textOf(st, "EMAIL_ADDRESS").value_or(""));
      if (address.empty()) continue;
      std::string next = cc.empty() ? address : cc + ", " + address;
      // The first address that does not fit ends the list, so a shorter one later in the order is
      // left out too and no address is cut in half.
      if (next.size() > 255) break;  // the copy list holds 255 characters
      cc = next;
    }
  return cc;
}

bool emailInvoice(const InvoiceEmail& e) {
  return report::emailReportPdf(e.pdfWritten, e.pdfFile, [&](const std::string& path) {
    const bool redirected = !clip(e.redirect).empty();
    vok::mail::fillBlockForFile(
        path, e.subject, redirected ? clip(e.redirect) : clip(e.toName) + " <" + clip(e.toAddress) + ">");
    // Set after fillBlockForFile, so these values replace whatever it left in the block.
    GLO.EMAILMESSAGETEXT = e.body;
    if (!redirected && e.copyContacts) GLO.EMAILCC = contactCopies(e.client, e.contactsTakingPdfOnly);
    if (e.mode == 'P') return EMAIL_SEND().sent;
    return vok::mail::sendBlockUnattended().sent;
  });
}

}  // namespace vok::invoicing
