// The demonstration company's booking-portal login: one client user who books for two
// of the clients, and the booking portal's port set beside the client portal's.
#include <cstdint>
#include <cstdlib>

#include "desktop/demo/demo_data.h"
#include "desktop/demo/demo_steps.h"
#include "platform/db/connection.h"
#include "platform/security/password_hash.h"
#include "services/settings/counters.h"
#include "services/settings/settings_access.h"

namespace vok::demo {

bool writeWebUsers(std::string& problem) {
  // No password is built in: the login gets one from VOK_DEMO_WEB_PASSWORD (stored as
  // its hash), else none, and nobody logs in until the web user's password is set.
  const char* typed = std::getenv("VOK_DEMO_WEB_PASSWORD");
  const std::string password = typed && *typed ? security::hashPassword(typed) : std::string();
  // The number comes from the web users' counter, as every other web user's (the agent
  // login of the demonstration company is numbered the same way).
  const std::uint32_t userId = GET_NEXT_NUMBER("WEBUSER");
  if (userId == 0) {
    problem = "booking login: no web user number could be had";
    return false;
  }
  auto& c = db::Connection::forThread();
  if (!c.execute("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
                 "COMPANY_NAME, JOB_BOOKING, INVOICES, QUOTES, ACCTMAN, CONTAINERS, EXTRA_JOB_LEGS) VALUES "
                 "(?, ?, ?, ?, 'C', ?, ?, 'Y', 'N', 'Y', 'N', 'Y', 'Y')",
                 {userId, data::kBookingCompany, data::kBookingLogin, password, data::kBookingName,
                  data::kBookingCompanyName}) ||
      !c.execute("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (?, 1, ?), (?, 2, ?)",
                 {userId, data::kClients[1].code, userId, data::kClients[2].code})) {
    problem = "the booking portal's login could not be written: " + c.lastError().describe();
    return false;
  }
  if (!services::writeSystableValue("Booking Portal Port", std::to_string(data::kBookingPortalPort))) {
    problem = "the booking portal's port could not be set";
    return false;
  }
  return true;
}

}  // namespace vok::demo
