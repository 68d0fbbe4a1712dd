/*
 * Mails the invoice PDFs already stored in the archive for one period date to a range of clients,
 * without printing anything again. The clients are read first, then each one with somewhere to
 * send to and a stored file gets one mail built from its own row and the shared request. The
 * result lists the clients for whom sending was attempted; those skipped do not appear.
 */
#include "accounts/invoicing/stored_invoice_email.h"

#include <filesystem>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/invoice_email.h"
#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "services/settings/folders.h"

namespace vok::invoicing {

std::vector<StoredInvoiceSent> emailStoredInvoices(const StoredInvoiceEmail& req,
                                                   const std::function<void(const std::string&)>& progress) {
  std::vector<StoredInvoiceSent> out;
  const std::string folder = invoiceArchiveFolder(req.archiveRoot, req.periodDate);
  if (CHECK_DIRECTORY_EXISTENCE(folder) == 0) return out;
  const std::string from = clip(req.fromClient);
  // A blank end of range means one client: from "ABC" with no end selects ABC to ABC.
  const std::string to = clip(req.toClient).empty() ? from : clip(req.toClient);
  struct Client {
    std::string code, name, mode, address, toName;
  };
  std::vector<Client> clients;
  db::Statement st;
  if (st.run("SELECT CLIENT_CODE, NAME, EMAIL_INVOICE, EMAIL_INVOICE_TO_ADDRESS, EMAIL_INVOICE_TO_NAME FROM "
             "custfile "
             "WHERE CLIENT_CODE BETWEEN ? AND ? ORDER BY CLIENT_CODE",
             {from, to}))
    while (st.fetch()) {
      // Columns count from 1, and the five values must keep the order of both the SELECT and the
      // Client fields.
      auto t = [&](int c) { return clip(st.text(c).value_or("")); };
      clients.push_back({t(1), t(2), t(3), t(4), t(5)});
    }
  const bool redirected = !clip(req.redirect).empty();
  for (const Client& c : clients) {
    // A redirect address stands in for a missing client address, so such clients are skipped only
    // when there is none.
    if (c.address.empty() && !redirected) continue;
    const std::string file = invoiceArchiveFile(req.archiveRoot, c.code, req.periodDate);
    std::error_code ec;
    // The error code overload returns false on a file system error instead of throwing, so one
    // unreadable path does not stop the rest.
    if (!std::filesystem::is_regular_file(file, ec)) continue;  // no invoice stored for the date
    if (progress) progress(c.code + " " + c.name);
    InvoiceEmail mail;
    mail.client = c.code;
    mail.mode = c.mode == "P" ? 'P' : 'A';  // anything else is sent unattended
    mail.toName = c.toName;
    mail.toAddress = c.address;
    mail.redirect = req.redirect;
    mail.copyContacts = req.sendToContacts;
    mail.contactsTakingPdfOnly = false;
    mail.subject = invoiceSubject(req.periodDate, req.company, true);
    mail.body = req.body;
    mail.pdfFile = file;
    mail.pdfWritten = true;  // stored by its run; it is checked to read back before sending
    out.push_back({c.code, emailInvoice(mail)});
  }
  return out;
}

}  // namespace vok::invoicing
