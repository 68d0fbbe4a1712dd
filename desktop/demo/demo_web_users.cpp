// The demonstration company's logins on the client and booking portals: a client user
// of one account, and a booking user who books for two of the clients; the booking
// portal's port set beside the client portal's, and the clients' document folders.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "desktop/demo/demo_data.h"
#include "desktop/demo/demo_steps.h"
#include "dictionary/tables/webuser.h"
#include "dictionary/tables/webusera.h"
#include "platform/security/password_hash.h"
#include "services/settings/counters.h"
#include "services/settings/settings_access.h"

namespace vok::demo {

namespace {

// One client login with the accounts it may use, numbered by the web users' counter like
// every other web user. No password is built in: the login gets the hash of
// VOK_DEMO_WEB_PASSWORD, else none, and nobody logs in until the office sets one.
bool writeClientLogin(const data::WebLogin& login, std::initializer_list<const char*> accounts,
                      std::string& problem) {
  (void)ACCESS_WEBUSER.tryPrimeRecord();  // a failed priming shows up as a refused add below
  WEBUSER.USER_ID = GET_NEXT_NUMBER("WEBUSER");
  if (WEBUSER.USER_ID == 0) {
    problem = std::string(login.what) + ": no web user number could be had";
    return false;
  }
  const std::uint32_t userId = WEBUSER.USER_ID;
  WEBUSER.COMPANY_CODE = login.company;
  WEBUSER.LOGIN_ID = login.login;
  WEBUSER.LOGIN_TYPE = "C";
  WEBUSER.LOGIN_NAME = login.name;
  WEBUSER.COMPANY_NAME = login.companyName;
  WEBUSER.JOB_BOOKING = "Y";
  WEBUSER.INVOICES = "N";
  WEBUSER.QUOTES = "Y";
  WEBUSER.ACCTMAN = "N";
  WEBUSER.CONTAINERS = "Y";
  WEBUSER.EXTRA_JOB_LEGS = "Y";
  const char* typed = std::getenv("VOK_DEMO_WEB_PASSWORD");
  WEBUSER.PASSWORD = typed && *typed ? security::hashPassword(typed) : std::string();
  if (!addRow(ACCESS_WEBUSER, login.what, problem)) return false;
  std::int16_t line = 0;
  for (const char* account : accounts) {
    (void)ACCESS_WEBUSERA.tryPrimeRecord();
    WEBUSERA.USER_ID = userId;
    WEBUSERA.LINE_NO = ++line;
    WEBUSERA.CLIENT_CODE = account;
    if (!addRow(ACCESS_WEBUSERA, login.what, problem)) return false;
  }
  return true;
}

// The clients' document folders: the root of the office's folders mapped to
// VOK_DEMO_DOCUMENTS, each client's folder made there. Without it the folders stay the
// office's alone (the portals offer no uploads).
bool mapDocumentFolders(std::string& problem) {
  const char* local = std::getenv("VOK_DEMO_DOCUMENTS");
  if (!local || !*local) return true;
  const std::filesystem::path root = std::filesystem::absolute(local);
  for (const auto& client : data::kClients) {
    std::error_code e;
    std::filesystem::create_directories(root / client.code, e);
    if (e) {
      problem = "the document folder " + (root / client.code).string() + " could not be made: " + e.message();
      return false;
    }
  }
  if (!services::writeSystableValue("Portal Document Folders",
                                    std::string(data::kDocumentRoot) + "=" + root.string())) {
    problem = "the portals' document folders could not be set";
    return false;
  }
  return true;
}

}  // namespace

bool writeWebUsers(std::string& problem) {
  if (!writeClientLogin(data::kBookingLogin, {data::kClients[1].code, data::kClients[2].code}, problem) ||
      !writeClientLogin(data::kClientLogin, {data::kClients[0].code}, problem))
    return false;
  if (!services::writeSystableValue("Booking Portal Port", std::to_string(data::kBookingPortalPort))) {
    problem = "the booking portal's port could not be set";
    return false;
  }
  return mapDocumentFolders(problem);
}

}  // namespace vok::demo
