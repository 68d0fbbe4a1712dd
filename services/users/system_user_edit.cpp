/*
 * Saves one operator's e-mail address and branch. The caller's rights are checked first, then the
 * lengths, then the branch, so a refused call has written nothing. The refresh goes out last, once
 * the row is known to exist.
 */
#include "services/users/system_user_edit.h"

#include "dictionary/reads/sysuser.h"
#include "dictionary/tables/branches.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"
#include "services/users/system_users.h"

namespace vok::users {

namespace {
bool branchExists(const std::string& branch) {
  return table::rowExists(ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, {branch}).found;
}

// Strips spaces at both ends, not tabs; a value of spaces alone becomes empty, which for a branch
// skips the lookup.
std::string clipped(std::string_view s) {
  std::string out(s);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  return out;
}
}  // namespace

security::KitStatus changeSystemUser(security::LoginHandle handle, std::uint32_t recId,
                                     std::string_view email, std::string_view branch) {
  SysuserRights rights = sysuserRights(handle);
  if (!rights.access || !rights.change) return security::KitStatus::NotAllowed;
  std::string e = clipped(email), b = clipped(branch);
  // Measured after trimming, so " ABC " passes as a branch; a longer value is refused, not cut.
  if (e.size() > 60 || b.size() > 3) return security::KitStatus::Invalid;
  if (!b.empty() && !branchExists(b)) return security::KitStatus::Invalid;
  using User = dict::SYSUSER_Record;
  if (!table::updateWhere<User>({table::set(&User::EMAIL_ADDR, e), table::set(&User::BRANCH_ACCESS, b)},
                                table::eq(&User::REC_ID, recId)))
    return security::KitStatus::DbError;
  // The update's result does not tell whether a row matched, so an unknown id is detected here.
  if (!table::rowExists(ACCESS_SYSUSER, dict::SYSUSER_Record::PRIMARY_KEY, {recId}).found)
    return security::KitStatus::NotFound;
  sendRefresh(kSysuserRefreshList);
  return security::KitStatus::Ok;
}

}  // namespace vok::users
