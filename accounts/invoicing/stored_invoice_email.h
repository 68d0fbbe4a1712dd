#pragma once
// Sending again the invoice PDFs an earlier run stored in the archive, for one billing
// date and a range of clients; nothing is printed or re-made. A client without an
// invoice address (and no redirect), or without a stored PDF for the date, is skipped.
#include <functional>
#include <string>
#include <vector>

#include "platform/base/date.h"

namespace vok::invoicing {

struct StoredInvoiceEmail {
  Date periodDate;
  std::string fromClient, toClient;
  bool sendToContacts = false;
  std::string body;
  std::string redirect;
  std::string archiveRoot;
  std::string company;
};

struct StoredInvoiceSent {
  std::string client;
  bool sent = false;
};

std::vector<StoredInvoiceSent> emailStoredInvoices(
    const StoredInvoiceEmail& request, const std::function<void(const std::string&)>& progress = {});

}  // namespace vok::invoicing
