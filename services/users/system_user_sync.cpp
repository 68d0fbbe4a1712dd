#include "services/users/system_user_sync.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/reads/sysuser.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/security/login_kit.h"
#include "platform/security/operator_store.h"
#include "platform/table/row_query.h"

namespace vok::users {

namespace {
using UserRow = dict::SYSUSER_Record;

// Logins compare without case, as the database's collation does.
std::string key(std::string_view login) { return upper(clip(login)); }
}  // namespace

SyncOutcome syncSystemUsers(security::LoginHandle handle) {
  SyncOutcome out;
  if (!security::callerOf(handle)) return out;
  std::vector<security::KitUser> operators = security::users(handle);

  std::set<std::string> kitLogins;
  for (const auto& u : operators) kitLogins.insert(key(u.login.substr(0, security::kLoginIdLength)));

  // Rows of logins that left the kit go; the others stay as they are.
  std::vector<std::pair<std::uint32_t, std::string>> rows;
  {
    table::Rows<UserRow> stored;
    for (UserRow row; stored.next(row);) rows.emplace_back(row.REC_ID, std::string(row.LOGIN.view()));
    if (stored.failed()) return out;
  }
  std::set<std::string> present;
  for (const auto& [recId, login] : rows) {
    if (kitLogins.count(key(login))) {
      present.insert(key(login));
      continue;
    }
    if (table::deleteWhere(table::eq(&UserRow::REC_ID, recId)))
      ++out.deleted;
    else
      ++out.failed;
  }

  // Operators without a row get one, with the kit's name, e-mail address and branch.
  for (const auto& u : operators) {
    std::string login12 = clip(u.login.substr(0, security::kLoginIdLength));
    if (present.count(key(login12))) continue;
    security::Operator named;
    named.firstName = u.firstName;
    named.surname = u.surname;
    db::Statement add;
    if (add.run("INSERT INTO sysuser (LOGIN, NAME, EMAIL_ADDR, BRANCH_ACCESS) VALUES (?, ?, ?, ?)",
                {login12, named.displayName(), u.email, u.branch})) {
      ++out.added;
      present.insert(key(login12));
    } else {
      ++out.failed;
    }
  }
  return out;
}

}  // namespace vok::users
