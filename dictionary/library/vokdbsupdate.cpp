/*
 * Brings the database up to the dictionary on the calling thread's connection. A failure is shown
 * through the current error sink and returned as false; INIT and KILL only record their once-only
 * steps.
 */
#include "dictionary/library/vokdbsupdate.h"

#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/table_support.h"
#include "platform/base/error_object.h"
#include "platform/db/work.h"
#include "platform/table/schema.h"

namespace {
vok::dict::LibraryChain dbsUpdateChain("VOKDBSUPDATE");
}  // namespace

void VOKDBSUPDATE_INIT(vok::ErrorManager*, vok::IniFile*) { dbsUpdateChain.startOnce(); }

void VOKDBSUPDATE_KILL() { dbsUpdateChain.stopOnce(); }

bool CHECKDATABASESCHEMAUPDATE() {
  auto& c = vok::db::Connection::forThread();
  if (!c.ensureConnected()) {
    vok::dict::currentErrors().sink().show(
        "Error",
        "The database could not be reached to check its tables.|" + vok::db::plainReason(c.lastError()),
        vok::Icon::Error, vok::Button::Ok, vok::Button::Ok);
    return false;
  }
  auto problems = vok::table::upgradeSchema(vok::dict::registry(), c);
  if (problems.empty()) return true;
  std::string text = "The database tables could not be brought up to date:";
  // At most ten problems are listed, each after a `|`. With 14 the last four are left out of the
  // message, and the result is false all the same.
  for (size_t i = 0; i < problems.size() && i < 10; ++i) text += "|" + problems[i];
  vok::dict::currentErrors().sink().show("Error", text, vok::Icon::Error, vok::Button::Ok, vok::Button::Ok);
  return false;
}
