// The job form's small windows: the cancellation reason prompt, the client e-mail
// address, the audit view.
#include "dictionary/reads/inv_audit.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_audit.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;

// Returns the reason typed, and a blank one means the job is not to be cancelled. The window has a
// lone OK button, so the text is the whole answer and the caller must test it for blank before
// cancelling.
std::string Get_Job_Cancellation_Reason() {
  std::string reason;
  Window w("Job Cancellation Reason", {0, 0, 260, 80});
  ui::CriteriaFields(w).entry(
      {"ReasonPrompt", "Reason for cancellation", "CANCELLATION_REASON", Binding::local(reason), "@s60"});
  w.string("Note", "Leave the field   \"Reason ...\"   blank to NOT cancel the job.");
  Control& ok = declareLoneOk(w);
  WindowManager prompt("Get_Job_Cancellation_Reason", w);
  prompt.setOkControl(&ok);
  prompt.run();
  // The cut matches the entry's @s60 picture. The result is copied into a string of its own, since
  // reason ends with this function.
  return std::string(utf8Cut(reason, 60));
}

// Edits CLIENT_EMAIL_ADDR straight in the INV buffer. It makes no call to store the row, so the
// new address lasts only if the caller saves the job afterwards.
void Get_INV_email_address() {
  Window w("e-mail address", {0, 0, 260, 60});
  using R = vok::dict::INV_Record;
  FormFields f(w, ACCESS_INV, INV);
  w.prompt("AddressPrompt", "e-mail address that is used when sending job details to client");
  f.entry(&R::CLIENT_EMAIL_ADDR, "@s59");
  Control& ok = declareLoneOk(w);
  WindowManager prompt("Get_INV_email_address", w);
  prompt.setOkControl(&ok);
  prompt.run();
}

// Lists the audit rows of one job. The job comes from the parameter, so INV need not hold it.
void VIEWINVAUDIT(std::uint32_t jobNo) {
  Window w("Job Audit of changes", {0, 0, 420, 200});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  Control& close = w.button("Close", "Close");
  SqlList rows(w, list, ACCESS_INV_AUDIT, "IAUD");
  rows.addColumn("Date", rows.addSelectField(&dict::INV_AUDIT_Record::AUD_DATE), "@d6");
  rows.addColumn("Time", rows.addSelectField(&dict::INV_AUDIT_Record::AUD_TIME), "@t1");
  rows.addColumn("Changed By", rows.addSelectField(&dict::INV_AUDIT_Record::CHANGED_BY), "@s12");
  rows.addColumn("Field Changed", rows.addSelectField(&dict::INV_AUDIT_Record::FIELD_CHANGED), "@s30");
  rows.addColumn("Value Before Change", rows.addSelectField(&dict::INV_AUDIT_Record::VALUE_BEFORE_CHANGE),
                 "@s100");
  rows.addColumn("Value After Change", rows.addSelectField(&dict::INV_AUDIT_Record::VALUE_AFTER_CHANGE),
                 "@s100");
  rows.addColumn("Job No.", rows.addSelectField(&dict::INV_AUDIT_Record::JOB_NO), "@n13");
  rows.addColumn("Aud ID",
                 rows.addSelectField(&dict::INV_AUDIT_Record::AUD_ID, dict::INV_AUDIT_Record::PRIMARY_KEY),
                 "@n13");
  // Limits the list to this job; without it the rows of other jobs would be listed as well.
  rows.setWhere(table::eq(&dict::INV_AUDIT_Record::JOB_NO, jobNo));
  rows.setSort(7);
  rows.setLocator(locator, &clear);
  ListWindow view("ViewINVaudit", w, RELATE_INV_AUDIT, rows, list);
  // Only a close button is handed over, so the window offers no button to add, change or delete an
  // audit row.
  view.setButtons({.close = &close});
  view.run();
}
