/*
 * Creates the first operator account from two environment variables and reports which of four
 * outcomes it reached. Both variables are taken before the login kit is asked whether an
 * administrator is needed, so each return path, the early ones included, leaves them out of the
 * environment.
 */
#include "desktop/frame/first_administrator.h"

#include <cstdlib>

#include "platform/security/login_kit.h"

namespace vok::desktop {

namespace {

// Reads and removes one variable of the environment.
std::string takeVariable(const char* name) {
  const char* value = std::getenv(name);
  // Copied before unsetenv, because the pointer from getenv may not outlive the variable.
  std::string out = value ? value : "";
  ::unsetenv(name);
  return out;
}

}  // namespace

FirstAdministrator ensureFirstAdministrator() {
  std::string password = takeVariable(kAdminPasswordVariable);
  std::string login = takeVariable(kAdminLoginVariable);
  if (!security::needsFirstAdministrator()) return FirstAdministrator::NotNeeded;
  if (password.empty()) return FirstAdministrator::Missing;
  security::OperatorDetails admin;
  admin.login = login.empty() ? "admin" : login;
  admin.firstName = "System";
  admin.surname = "Administrator";
  admin.active = true;
  admin.admin = true;
  security::KitStatus status = security::createFirstAdministrator(admin, password);
  password.assign(password.size(), '\0');
  return status == security::KitStatus::Ok ? FirstAdministrator::Created : FirstAdministrator::Failed;
}

}  // namespace vok::desktop
