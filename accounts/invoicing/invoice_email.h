#pragma once
// E-mailing an invoice PDF through the thread's e-mail block: the recipient (the
// run's redirect address, or the client's invoice name and address), the client's
// contacts who take PDF invoices as copies, the subject, and the interactive sender
// ('P') or the unattended one ('A'). A PDF is sent only when it was written by this run
// and reads back as a PDF with pages.
#include <string>

#include "platform/base/date.h"

namespace vok::invoicing {

struct InvoiceEmail {
  std::string client;
  char mode = 'A';  // 'P' shown to the operator, 'A' sent unattended
  std::string toName, toAddress;
  std::string redirect;      // non-blank: every message goes here, no contact copied
  bool copyContacts = true;  // the contacts taking PDF invoices (only without a redirect)
  bool contactsTakingPdfOnly =
      true;  // the run copies those taking PDF invoices; re-sending, every invoice contact
  std::string subject;
  std::string body;
  std::string pdfFile;
  bool pdfWritten = false;  // the PDF is this run's own
};

// True when the message went (or the operator's sending window sent it).
bool emailInvoice(const InvoiceEmail& email);

// The copy list of a client's contacts: addresses joined by ", ", cut at 255 characters.
std::string contactCopies(const std::string& client, bool pdfInvoicesOnly);

// "Invoice for period dd/mm/yy from Company".
std::string invoiceSubject(Date runDate, const std::string& company, bool fourDigitYear = false);

}  // namespace vok::invoicing
