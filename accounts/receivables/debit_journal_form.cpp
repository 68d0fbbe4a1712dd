// UpdateDBJNL: the plain form of one debit journal. It stores the row and nothing else:
// a debit journal touches no balance and no statement.
#include "accounts/receivables/receivables_windows.h"
#include "dictionary/tables/dbjnl.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"

using namespace vok;
using namespace vok::ui;

void UpdateDBJNL() {
  Window w("Debit Journal record", {0, 0, 300, 130});
  FormFields f(w, ACCESS_DBJNL, DBJNL);
  using R = dict::DBJNL_Record;
  w.designedHeight = 130;
  RecordForm form("UpdateDBJNL", w, RELATE_DBJNL, FormStyle::A, "|DBJNL|");
  form.setActionWords("Adding a Debit Journal", "Changing a Debit Journal");
  Control& code = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  f.entry(&R::JNL_DATE, "@d6", "Date");
  f.entry(&R::JNL_AMT, "@n-10.2", "Amount");
  f.entry(&R::GST_AMT, "@n-10.2", "GST Amount");
  f.entry(&R::COMMENT, "@s45", "Comment");
  const FormButtons buttons = declareFormButtons(w);
  buttons.handTo(form);
  form.setFirstField(&code);
  form.run();
}

void UPDATEDBJNL() { UpdateDBJNL(); }
