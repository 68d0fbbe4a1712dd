/*
 * Decides what a login may do in a procedure, from names in secprocedure and one mask per operator
 * and procedure in secright. hasRight turns the name into a bit and tests it against allowedMask.
 * Masks store positions, not names, so reordering a procedure's names changes what existing masks
 * grant.
 */
#include "platform/security/rights.h"

#include "platform/db/statement.h"
#include "platform/security/login_kit.h"

namespace vok::security {

namespace {
std::string procedureName(std::string_view procedure) {
  // Reads and writes both shorten names this way, so they meet on the same key.
  std::string p(procedure.substr(0, kMaxProcedureName));
  while (!p.empty() && p.back() == ' ') p.pop_back();
  return p;
}

std::uint32_t storedMask(std::uint32_t operatorId, const std::string& procedure) {
  db::Statement st;
  if (!st.run("SELECT MASK FROM secright WHERE OPERATOR_ID = ? AND PROCEDURE_NAME = ?",
              {operatorId, procedure}) ||
      !st.fetch())
    return 0;
  return static_cast<std::uint32_t>(st.integer(1).value_or(0));
}
}  // namespace

std::uint32_t allowedMask(LoginHandle handle, std::string_view procedure) {
  auto c = callerOf(handle);
  if (!c) return 0;
  // Administrators get every bit without a look at secright.
  if (c->op.admin) return kEveryRight;
  std::string p = procedureName(procedure);
  return p.empty() ? 0 : storedMask(c->op.id, p);
}

bool hasRight(LoginHandle handle, std::string_view procedure, std::string_view right,
              std::string_view rightNames) {
  std::string names = rightNames.empty() ? declaredRightNames(procedure) : std::string(rightNames);
  std::uint32_t bit = rightBit(names, right);
  // With "Access||Change", Change is bit 4: a mask of 5 grants it, a mask of 3 does not. An
  // unknown name has bit 0 and is refused even to an administrator.
  return bit != 0 && (allowedMask(handle, procedure) & bit) != 0;
}

KitStatus declareRights(LoginHandle handle, std::string_view procedure, std::string_view rightNames) {
  if (!callerOf(handle)) return KitStatus::NoSession;
  std::string p = procedureName(procedure);
  if (p.empty()) return KitStatus::Invalid;
  db::Statement st;
  // Splitting and joining stores the list in its full form of 32 positions; declaring again
  // replaces the earlier list.
  if (!st.run("INSERT INTO secprocedure (PROCEDURE_NAME, RIGHT_NAMES) VALUES (?, ?) "
              "ON DUPLICATE KEY UPDATE RIGHT_NAMES = VALUES(RIGHT_NAMES)",
              {p, joinRightNames(splitRightNames(rightNames))}))
    return KitStatus::DbError;
  return KitStatus::Ok;
}

std::string declaredRightNames(std::string_view procedure) {
  db::Statement st;
  if (st.run("SELECT RIGHT_NAMES FROM secprocedure WHERE PROCEDURE_NAME = ?", {procedureName(procedure)}) &&
      st.fetch())
    return st.text(1).value_or("");
  // Without a readable declaration only Access has a bit.
  return joinRightNames({"Access"});
}

KitStatus setRights(LoginHandle handle, std::uint32_t operatorId, std::string_view procedure,
                    std::uint32_t mask) {
  auto c = callerOf(handle);
  if (!c) return KitStatus::NoSession;
  if (!c->op.admin) return KitStatus::NotAllowed;
  std::string p = procedureName(procedure);
  if (p.empty()) return KitStatus::Invalid;
  if (!OperatorStore().byId(operatorId)) return KitStatus::NotFound;
  db::Statement st;
  // The new mask replaces the old one whole, so the caller must pass every bit that is to remain.
  if (!st.run("INSERT INTO secright (OPERATOR_ID, PROCEDURE_NAME, MASK) VALUES (?, ?, ?) "
              "ON DUPLICATE KEY UPDATE MASK = VALUES(MASK)",
              {operatorId, p, mask}))
    return KitStatus::DbError;
  return KitStatus::Ok;
}

}  // namespace vok::security
