#pragma once
// The audit of a web user (table WEBUSER_AUDIT): one row per changed field of the web
// user, and one row per account line added, renumbered or removed. Rows are only ever
// added; the database numbers them.
#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/tables/webuser.h"
#include "dictionary/tables/webuser_audit.h"
#include "dictionary/tables/webusera.h"

namespace vok::webusers {

// One account line of a web user as the audit compares it.
struct AccountLine {
  std::int16_t lineNo = 0;
  std::string clientCode;
};

// The user's account lines as they stand in the database, by line number. The
// thread's WEBUSERA buffer is left as it was.
std::vector<AccountLine> readAccountLines(std::uint32_t userId);

// AUDIT_WEBUSER: a row for each audited field that differs between `before` and `after`
// (exact text, case included). A changed password is recorded without its values.
void auditWebUser(const dict::WEBUSER_Record& before, const dict::WEBUSER_Record& after);

// AUDIT_WEBUSER_ACCOUNTS: compares the lines now stored for `userId` with `saved`, the
// lines when the form opened, matching by client code (the first saved line with the
// code): added, renumbered and removed lines each leave a row.
void auditWebUserAccounts(std::uint32_t userId, const std::vector<AccountLine>& saved);

// WRITE_AUDIT_REC: adds one row dated now, by the operator logged in. A row the
// database refuses is not reported and does not stop the caller.
void writeAuditRow(std::uint32_t userId, const std::string& label, const std::string& before,
                   const std::string& after);

}  // namespace vok::webusers
