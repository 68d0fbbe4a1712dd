#include "services/mail/client_addresses.h"

#include <algorithm>

#include "dictionary/tables/custcont.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/text_util.h"

namespace vok::mail {

namespace {

EmailChoice choice(std::string_view name, std::string_view address) {
  return {vok::clip(name.substr(0, 30)), vok::clip(address.substr(0, 60))};
}

}  // namespace

std::vector<EmailChoice> clientEmailChoices(std::string_view clientCode) {
  std::vector<EmailChoice> list;
  if (ACCESS_CUSTCONT.open() == Level::Benign) {
    if (ACCESS_CUSTCONT.sendSql("SELECT * FROM custcont WHERE CLIENT_CODE = ? ORDER BY NAME",
                                {vok::clip(clientCode)}) == Level::Benign)
      while (ACCESS_CUSTCONT.nextRow() == Level::Benign)
        list.push_back(choice(CUSTCONT.NAME.view(), CUSTCONT.EMAIL_ADDRESS.view()));
    ACCESS_CUSTCONT.close();
  }
  auto addRecipient = [&list](std::string_view name, std::string_view address) {
    EmailChoice c = choice(name, address);
    if (c.name.empty()) return;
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
