// The delete of a client from the client form: the refusals, the confirmation, and the
// client row deleted with its dependent rows as one transaction.
#include "maintenance/clientaudit/client_delete.h"

#include <string>

#include "dictionary/reads/custcont.h"
#include "dictionary/reads/inv_can.h"
#include "dictionary/reads/pjob.h"
#include "dictionary/reads/pudeladdr.h"
#include "dictionary/reads/webusera.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/error_messages.h"
#include "platform/base/error_object.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/ui/message_window.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The client's rows of each table of `Records` go, in that order, as steps of `work`;
// false at the first that failed.
template <class... Records>
bool deleteRowsOf(db::Work& work, const std::string& code) {
  return (work.step(table::deleteWhere(table::eq(&Records::CLIENT_CODE, code))) && ...);
}

// The client's rows that go with it, in the order they are deleted. Its call notes go
// through the client row's relation object.
bool deleteDependents(db::Work& work, const std::string& code) {
  return deleteRowsOf<dict::CUSTCONT_Record, dict::INV_CAN_Record, dict::PJOB_Record, dict::PUDELADDR_Record,
                      dict::WEBUSERA_Record>(work, code);
}

enum class Found { No, Yes, Failed };

// Whether `sql` (one bound client code) returns a row; a failed statement is reported
// and counts as a refusal, so that a client whose rows could not be checked is kept.
Found anyRow(const char* sql, const std::string& code) {
  db::Statement st;
  if (!st.run(sql, {code})) {
    message("The client was not deleted. " + db::plainReason(st.error()), "Error", Icon::Exclamation);
    return Found::Failed;
  }
  return st.fetch() ? Found::Yes : Found::No;
}

bool refused(const char* text) {
  message(text, "Warning", Icon::Exclamation);
  return true;
}

// The checks before the confirmation; true when the client must stay.
bool mustStay(const std::string& code) {
  if (!CUSTFILE.TOTAL_OS.value().isZero() || !CUSTFILE.CURR_OS.value().isZero() ||
      !CUSTFILE.BFWD.value().isZero())
    return refused("Client record cannot be deleted as there is an outstanding amount.");
  // Quotes do not hold a client back; a job whose status was never set (NULL) does.
  switch (
      anyRow("SELECT 1 FROM inv WHERE CLIENT_CODE = ? AND (STATUS IS NULL OR STATUS <> 'Q') LIMIT 1", code)) {
    case Found::Yes:
      return refused("Client has related invoices.");
    case Found::Failed:
      return true;
    case Found::No:
      break;
  }
  switch (anyRow("SELECT 1 FROM pcjfile WHERE CLIENT_CODE = ? LIMIT 1", code)) {
    case Found::Yes:
      return refused("Client has related credits.");
    case Found::Failed:
      return true;
    case Found::No:
      break;
  }
  return false;
}

}  // namespace

ClientDeleteResult deleteClient() {
  const std::string code = CUSTFILE.CLIENT_CODE.clip();
  if (mustStay(code)) return ClientDeleteResult::Refused;
  if (ACCESS_CUSTFILE.errors()->throwMessage(Msg::ConfirmDelete) != Level::Benign)
    return ClientDeleteResult::Declined;

  // The dependent rows and the client row go together: when the relation object refuses
  // the client (or any statement fails) the dependent rows are put back. The clerk
  // confirmed the delete, so a delete that did not happen is told, once, after the work:
  // the relation's refusal in its own words, any failure in plain words, whichever
  // table's row it met.
  bool restricted = false;
  const db::Outcome done = db::runWork([&](db::Work& work) {
    restricted = false;
    if (!deleteDependents(work, code)) return;
    if (RELATE_CUSTFILE.tryDeleteRecord() == Level::Benign) return;
    restricted = ACCESS_CUSTFILE.errorCode() == table::errcode::Restricted;
    if (restricted)
      work.refuse(ACCESS_CUSTFILE.errors()->title(Msg::RestrictDelete), {});
    else
      work.step(false);
  });
  if (done) return ClientDeleteResult::Deleted;
  if (restricted)
    (void)ACCESS_CUSTFILE.errors()->throwMessage(Msg::RestrictDelete);
  else
    message("The client was not deleted. " + done.message, done.caption, Icon::Exclamation);
  return ClientDeleteResult::Declined;
}
