#pragma once
// The entries of the "Select Email Address" window of `SELECTCLIENTEMAILADDRESS`: a
// client's contacts with their addresses, then the client's activity and invoice
// recipients (from the thread's `CUSTFILE` buffer, which the caller has read) when their
// name is not blank and not listed yet; all in name order.
#include <string>
#include <string_view>
#include <vector>

namespace vok::mail {

struct EmailChoice {
  std::string name;     // up to 30 characters
  std::string address;  // up to 60 characters
};

std::vector<EmailChoice> clientEmailChoices(std::string_view clientCode);

}  // namespace vok::mail
