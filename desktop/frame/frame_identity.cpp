#include "desktop/frame/frame_identity.h"

#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"

namespace vok::desktop {

std::string operatorCaption(std::string_view designed, std::string_view name, std::string_view loginId) {
  return std::string(designed) + " - " + clip(left(name)) + " (" + clip(left(loginId)) + ")";
}

bool readLoginBranch(std::string_view loginId) {
  db::Statement st;
  // The login id goes in as a parameter, never as text of the statement.
  if (!st.run("SELECT BRANCH_ACCESS FROM sysuser WHERE LOGIN = ?", {db::Param(clip(loginId))})) return false;
  if (st.fetch()) GLO.LOGIN_BRANCH = st.text(1).value_or("");
  return true;
}

}  // namespace vok::desktop
