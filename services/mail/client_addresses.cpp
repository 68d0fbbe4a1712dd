/*
 * Builds the list in three steps: the contacts read by client code, the two recipients from
 * CUSTFILE, then a sort that moves the recipients into place. CUSTFILE must already hold the same
 * client as clientCode.
 */
#include "services/mail/client_addresses.h"

#include <algorithm>

#include "dictionary/reads/custcont.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/text_util.h"
#include "platform/table/row_query.h"

namespace vok::mail {

namespace {

// Cut first, then clipped, so a cut that ends on a blank leaves none behind.
EmailChoice choice(std::string_view name, std::string_view address) {
  return {vok::clip(name.substr(0, 30)), vok::clip(address.substr(0, 60))};
}

}  // namespace

std::vector<EmailChoice> clientEmailChoices(std::string_view clientCode) {
  std::vector<EmailChoice> list;
  using Contact = dict::CUSTCONT_Record;
  table::Rows<Contact> contacts;
  contacts.where(table::eq(&Contact::CLIENT_CODE, vok::clip(clientCode))).orderBy(&Contact::NAME);
  for (Contact c; contacts.next(c);) list.push_back(choice(c.NAME.view(), c.EMAIL_ADDRESS.view()));
  auto addRecipient = [&list](std::string_view name, std::string_view address) {
    EmailChoice c = choice(name, address);
    if (c.name.empty()) return;
    // Names are compared as cut to 30 characters, and the address plays no part. Contacts do not
    // pass through this check, so their blank or repeated names stay.
    if (std::any_of(list.begin(), list.end(), [&](const EmailChoice& e) { return e.name == c.name; })) return;
    list.push_back(std::move(c));
  };
  addRecipient(CUSTFILE.EMAIL_ACTIVITY_TO_NAME.view(), CUSTFILE.EMAIL_ACTIVITY_TO_ADDRESS.view());
  addRecipient(CUSTFILE.EMAIL_INVOICE_TO_NAME.view(), CUSTFILE.EMAIL_INVOICE_TO_ADDRESS.view());
  std::stable_sort(list.begin(), list.end(),
                   [](const EmailChoice& a, const EmailChoice& b) { return a.name < b.name; });
  return list;
}

}  // namespace vok::mail
