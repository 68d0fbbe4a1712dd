#include "services/mail/email_setup.h"

#include <charconv>

#include "dictionary/library/glo.h"
#include "dictionary/reads/sysuser.h"
#include "platform/base/text_util.h"
#include "platform/table/row_query.h"
#include "services/mail/systable_row.h"
#include "services/settings/current_dir.h"

namespace {

using vok::mail::addSettingRow;
using vok::mail::readSettingRow;
using vok::mail::RowState;

// The operator's own e-mail address from `SYSUSER`, blank when there is none.
std::string operatorAddress() {
  using User = vok::dict::SYSUSER_Record;
  User user;  // cleared when the operator has no row
  (void)vok::table::Rows<User>().where(vok::table::eq(&User::LOGIN, GLO.LOGIN_ID.clip())).first(user);
  return user.EMAIL_ADDR.clip();
}

// The numeric value of a port setting; a value that names no port gives the default.
std::uint16_t portValue(const std::string& text) {
  const std::string t = vok::clip(text);
  const auto first = t.find_first_not_of(' ');
  unsigned value = 0;
  if (first != std::string::npos) std::from_chars(t.data() + first, t.data() + t.size(), value);
  return value >= 1 && value <= 65535 ? static_cast<std::uint16_t>(value) : 25;
}

}  // namespace

void EMAIL_SETUP() {
  auto domain = readSettingRow("SmtpDomain");
  if (domain.state == RowState::Found)
    GLO.DOMAINNAME = domain.value;
  else if (domain.state == RowState::Missing)
    addSettingRow("SmtpDomain", "");

  auto server = readSettingRow("SmtpDefaultServer");
  if (server.state == RowState::Found && !server.value.empty()) {
    GLO.EMAILSERVER = server.value;
  } else {
    GLO.EMAILSERVER = GLO.DOMAINNAME.view();
    if (server.state == RowState::Missing) addSettingRow("SmtpDefaultServer", GLO.DOMAINNAME.view());
  }

  const std::string own = operatorAddress();
  if (!own.empty()) {
    GLO.EMAILFROM = own;
  } else {
    auto sender = readSettingRow("SmtpSenderAddress");
    if (sender.state == RowState::Found && !sender.value.empty()) {
      GLO.EMAILFROM = sender.value;
    } else {
      GLO.EMAILFROM = GLO.LOGIN_ID.clip() + "@" + GLO.DOMAINNAME.clip();
      if (sender.state == RowState::Missing) addSettingRow("SmtpSenderAddress", "");
    }
  }
  GLO.EMAILTO = GLO.EMAILFROM.view();

  auto port = readSettingRow("SmtpDefaultPort");
  if (port.state == RowState::Found && !port.value.empty()) {
    GLO.EMAILPORT = portValue(port.value);
  } else {
    GLO.EMAILPORT = 25;
    if (port.state == RowState::Missing) addSettingRow("SmtpDefaultPort", "25");
  }

  // A new PDF folder setting names the folder the program runs in.
  if (readSettingRow("PDF-Folder").state == RowState::Missing)
    addSettingRow("PDF-Folder", vok::services::currentDirectory());
}
