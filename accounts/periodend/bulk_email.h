#pragma once
// The bulk e-mail to clients: one message (the thread's e-mail block: subject, text,
// attachments, sender, server) to each client of a code range and status, addressed to
// the client record's addresses of the chosen kind and, when asked, its contacts of that
// kind; or, with a redirect address, every client's message to that one mailbox with the
// client's code and address in the subject.
#include <functional>
#include <string>
#include <vector>

namespace vok::periodend {

struct BulkEmail {
  std::string fromCode, toCode;  // blank "to": the "from" client only; both blank: all
  std::string status;            // "All", "Active", "Inactive" (anything else: all)
  std::string recipients;        // "All", "Activity Recipients", "Invoice Recipients"
  bool contacts = true;          // add the client's contacts of that kind
  bool stopAtEach = false;       // show each message in the "Send Email" window
  std::string redirect;          // every message to this address instead
};

struct BulkEmailResult {
  bool done = false;  // the clients could be read
  std::string message;
  int sent = 0;
  std::vector<std::string> failures;  // "<client>: <why>"
};

// The addresses of one client's message.
struct ClientMail {
  std::string to, cc, subject;
};

using ClientProgress = std::function<void(const std::string& line)>;

BulkEmailResult sendEmailToClients(const BulkEmail& request, const ClientProgress& progress = {});

}  // namespace vok::periodend
