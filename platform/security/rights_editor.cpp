/*
 * Loads and saves one procedure's grid of operators by rights. Loading records the right names
 * first, then reads the operators together with their masks; saving passes each row's mask to
 * setRights inside one transaction. Both look the caller up anew from the handle, as the login may
 * have ended while the grid was open.
 */
#include "platform/security/rights_editor.h"

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/security/login_kit.h"
#include "platform/security/right_names.h"
#include "platform/security/rights.h"

namespace vok::security {

KitStatus loadRightsEditor(LoginHandle handle, std::string_view procedure, std::string_view rightNames,
                           RightsEditorModel& model) {
  model = {};
  auto c = callerOf(handle);
  if (!c) return KitStatus::NoSession;
  if (!c->op.admin) return KitStatus::NotAllowed;
  if (KitStatus s = declareRights(handle, procedure, rightNames); s != KitStatus::Ok) return s;
  // Cut to the length stored names have, so a longer name still finds its masks in the query
  // below.
  model.procedure = std::string(procedure.substr(0, kMaxProcedureName));
  model.rightNames = splitRightNames(rightNames);
  db::Statement st;
  // The left join keeps operators who have no row for this procedure; their mask comes out as 0.
  if (!st.run(
          "SELECT o.ID, o.LOGIN, o.FIRST_NAME, o.SURNAME, o.ADMIN, COALESCE(r.MASK, 0) FROM secoperator o "
          "LEFT JOIN secright r ON r.OPERATOR_ID = o.ID AND r.PROCEDURE_NAME = ? ORDER BY o.LOGIN",
          {model.procedure}))
    return KitStatus::DbError;
  while (st.fetch()) {
    Operator o;
    o.firstName = st.text(3).value_or("");
    o.surname = st.text(4).value_or("");
    model.rows.push_back({static_cast<std::uint32_t>(st.integer(1).value_or(0)), st.text(2).value_or(""),
                          o.displayName(), st.text(5).value_or("") == "Y",
                          static_cast<std::uint32_t>(st.integer(6).value_or(0))});
  }
  return KitStatus::Ok;
}

KitStatus saveRightsEditor(LoginHandle handle, const RightsEditorModel& model) {
  auto c = callerOf(handle);
  if (!c) return KitStatus::NoSession;
  // Checked before the transaction, so a grid without rows is refused too.
  if (!c->op.admin) return KitStatus::NotAllowed;
  db::Transaction tx;  // one refused row undoes the rows before it
  if (!tx.ok()) return KitStatus::DbError;
  for (const RightsEditorRow& r : model.rows)
    if (KitStatus s = setRights(handle, r.operatorId, model.procedure, r.mask); s != KitStatus::Ok) return s;
  return tx.commit() ? KitStatus::Ok : KitStatus::DbError;
}

}  // namespace vok::security
