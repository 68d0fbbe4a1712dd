/*
 * Loads the logged-in operator's e-mail address and branch into the globals, reads the window's
 * rights, and passes refresh lists to a replaceable sender. That sender is shared between threads
 * and guarded by one mutex.
 */
#include "services/users/system_users.h"

#include <mutex>

#include "dictionary/library/glo.h"
#include "dictionary/reads/sysuser.h"
#include "platform/db/statement.h"
#include "platform/security/operator_store.h"
#include "platform/security/right_names.h"
#include "platform/security/rights.h"
#include "platform/table/row_query.h"

void GETSYSUSEREMAIL() {
  // Cleared before anything can return, so a previous operator's values never remain.
  GLO.LOGIN_EMAIL_ADDR.clear();
  GLO.LOGIN_BRANCH.clear();
  std::string login = GLO.LOGIN_ID.clip();
  if (login.empty()) return;
  using User = vok::dict::SYSUSER_Record;
  User user;
  if (vok::table::Rows<User>().where(vok::table::eq(&User::LOGIN, login)).first(user)) {
    GLO.LOGIN_EMAIL_ADDR = user.EMAIL_ADDR.view();
    GLO.LOGIN_BRANCH = user.BRANCH_ACCESS.view();
    return;
  }
  // A new row takes the e-mail address and branch the kit holds for the operator (blank
  // when it holds none), never a blank branch in place of a limit.
  std::string email, branch;
  if (auto op = vok::security::OperatorStore().byLoginId(login)) {
    email = op->email;
    branch = op->branch;
  }
  vok::db::Statement add;
  if (!add.run("INSERT INTO sysuser (LOGIN, NAME, EMAIL_ADDR, BRANCH_ACCESS) VALUES (?, ?, ?, ?)",
               {login, GLO.LOGIN_NAME.clip(), email, branch}))
    return;
  // Set only after the insert succeeded, so the globals match a stored row.
  GLO.LOGIN_EMAIL_ADDR = email;
  GLO.LOGIN_BRANCH = branch;
}

namespace vok::users {

namespace {
std::mutex senderMutex;
std::function<void(std::string_view)> refreshSender;
}  // namespace

// A name's position is its bit: the empty second name keeps "Change" at bit 2, the value 4 of
// kChangeRight.
std::string sysuserRightNames() { return security::joinRightNames({"Access", "", "Change"}); }

SysuserRights sysuserRights(security::LoginHandle handle) {
  std::uint32_t mask = security::allowedMask(handle, kBrowseSysuser);
  return {(mask & security::kAccessBit) != 0, (mask & kChangeRight) != 0};
}

void setRefreshSender(std::function<void(std::string_view)> sender) {
  std::lock_guard lock(senderMutex);
  refreshSender = std::move(sender);
}

void sendRefresh(std::string_view list) {
  std::function<void(std::string_view)> sender;
  {
    std::lock_guard lock(senderMutex);
    // Copied under the lock and called after its release, so a sender may itself call
    // setRefreshSender or sendRefresh without deadlocking.
    sender = refreshSender;
  }
  if (sender) sender(list);
}

}  // namespace vok::users
