#include "services/users/system_user_sync.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/security/login_kit.h"
#include "platform/security/operator_store.h"

namespace vok::users {

namespace {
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
  std::vector<std::pair<long long, std::string>> rows;
  {
    db::Statement st;
    if (!st.run("SELECT REC_ID, LOGIN FROM sysuser")) return out;
    while (st.fetch())
      rows.emplace_back(db::integerOf(st, "REC_ID").value_or(0), db::textOf(st, "LOGIN").value_or(""));
  }
  std::set<std::string> present;
  for (const auto& [recId, login] : rows) {
    if (kitLogins.count(key(login))) {
      present.insert(key(login));
      continue;
    }
    db::Statement del;
    if (del.run("DELETE FROM sysuser WHERE REC_ID = ?", {recId}))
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
