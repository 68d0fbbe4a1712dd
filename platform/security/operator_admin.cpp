/*
 * Puts an administrator check in front of the operators table and hands the work on to
 * OperatorStore. Each entry point asks isAdministrator before it looks at anything else, so a
 * caller without the flag learns nothing about ids or password rules. Passwords become hashes
 * here, so the store never receives plain text, and fromStore turns the store's answers into the
 * kit's.
 */
#include "platform/security/operator_admin.h"

#include "platform/security/login_kit.h"
#include "platform/security/password_hash.h"

namespace vok::security {

namespace {

bool isAdministrator(LoginHandle handle) {
  auto c = callerOf(handle);
  return c && c->op.admin;
}

KitStatus fromStore(StoreStatus s) {
  switch (s) {
    case StoreStatus::Ok:
      return KitStatus::Ok;
    case StoreStatus::NotFound:
      return KitStatus::NotFound;
    case StoreStatus::Duplicate:
      return KitStatus::Duplicate;
    case StoreStatus::Invalid:
      return KitStatus::Invalid;
    case StoreStatus::DbError:
      return KitStatus::DbError;
  }
  return KitStatus::DbError;
}

// True when an active administrator other than `id` exists.
bool anotherAdministrator(std::uint32_t id) {
  // A table that cannot be read gives an empty list, so the answer is then false and the change or
  // deletion is refused.
  for (const Operator& o : OperatorStore().all())
    if (o.id != id && o.active && o.admin) return true;
  return false;
}

}  // namespace

std::vector<Operator> listOperators(LoginHandle handle) {
  if (!isAdministrator(handle)) return {};
  auto all = OperatorStore().all();
  for (Operator& o : all) o.passHash.clear();
  return all;
}

KitStatus addOperator(LoginHandle handle, const OperatorDetails& details, std::string_view password,
                      std::uint32_t* newId) {
  if (!isAdministrator(handle)) return KitStatus::NotAllowed;
  if (!acceptablePassword(password)) return KitStatus::WeakPassword;
  std::string hash = hashPassword(password);
  // Hashing reports failure as an empty string; caught here it comes back as DbError, where the
  // store would answer Invalid.
  if (hash.empty()) return KitStatus::DbError;
  std::uint32_t id = 0;
  KitStatus s = fromStore(OperatorStore().add(details, hash, id));
  // newId is written on Ok alone, so the caller's variable keeps its old value after a failure.
  if (s == KitStatus::Ok && newId) *newId = id;
  return s;
}

KitStatus changeOperator(LoginHandle handle, std::uint32_t id, const OperatorDetails& details) {
  if (!isAdministrator(handle)) return KitStatus::NotAllowed;
  auto current = OperatorStore().byId(id);
  if (!current) return KitStatus::NotFound;
  // An administrator counts only while both flags are set, so clearing either one is a loss. Edits
  // that keep both, or that concern someone who already lacks one, skip the search for another.
  bool stillAdmin = details.active && details.admin;
  if (current->active && current->admin && !stillAdmin && !anotherAdministrator(id))
    return KitStatus::LastAdministrator;
  return fromStore(OperatorStore().change(id, details));
}

KitStatus deleteOperator(LoginHandle handle, std::uint32_t id) {
  if (!isAdministrator(handle)) return KitStatus::NotAllowed;
  auto current = OperatorStore().byId(id);
  if (!current) return KitStatus::NotFound;
  if (current->active && current->admin && !anotherAdministrator(id)) return KitStatus::LastAdministrator;
  return fromStore(OperatorStore().remove(id));
}

KitStatus resetPassword(LoginHandle handle, std::uint32_t id, std::string_view newPassword) {
  if (!isAdministrator(handle)) return KitStatus::NotAllowed;
  if (!acceptablePassword(newPassword)) return KitStatus::WeakPassword;
  std::string hash = hashPassword(newPassword);
  if (hash.empty()) return KitStatus::DbError;
  return fromStore(OperatorStore().setPasswordHash(id, hash));
}

}  // namespace vok::security
