// UpdateDBJNL: the plain form of one debit journal. It stores the row and nothing else:
// a debit journal touches no balance and no statement.
#include "accounts/receivables/receivables_windows.h"
#include "dictionary/tables/dbjnl.h"
#include "platform/ui/patterns/record_form.h"

using namespace vok;
using namespace vok::ui;

void UpdateDBJNL() {
  Window w("Debit Journal record", {0, 0, 300, 130});
  w.designedHeight = 130;
  RecordForm form("UpdateDBJNL", w, RELATE_DBJNL, FormStyle::A, "|DBJNL|");
  form.setActionWords("Adding a DBJNL Record", "Changing a DBJNL Record");
  auto field = [&w](const char* name, const char* prompt, const char* picture) -> Control& {
    w.prompt(std::string("DBJ:") + name + ":Prompt", prompt);
    return w.entry(std::string("DBJ:") + name, Binding::field(ACCESS_DBJNL, name), picture);
  };
  Control& code = field("CLIENT_CODE", "Client Code", "@s10");
  field("JNL_DATE", "Date", "@d6");
  field("JNL_AMT", "Amount", "@n-10.2");
  field("GST_AMT", "GST Amount", "@n-10.2");
  field("COMMENT", "Comment", "@s45");
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  Control& cancel = w.button("Cancel", "&Cancel");
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  form.setFirstField(&code);
  w.alerts.insert(Key::Esc);
  form.run();
}

void UPDATEDBJNL() { UpdateDBJNL(); }
