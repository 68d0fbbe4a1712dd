// ChangeCUSTFILEcode: renames a client in the client row and in every table that holds
// a client's code, in one transaction.
#include "maintenance/clientaudit/client_code_change.h"

#include <algorithm>
#include <cstring>

#include "dictionary/tables/custcont.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_can.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/pjob.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/stmnt.h"
#include "dictionary/tables/stmsum.h"
#include "dictionary/tables/webusera.h"
#include "platform/base/text_util.h"
#include "platform/db/work.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The client row and the tables that refer to it, in the order they are rewritten.
constexpr const char* kFirst[] = {"CUSTFILE", "CUSTCONT",  "INV",   "INV_CAN", "PCJFILE",
                                  "PJOB",     "PUDELADDR", "STMNT", "STMSUM",  "WEBUSERA"};

// The column of `t` that holds a client's code: CLIENT_CODE, or CUSTFILE_CODE in the
// warehouse tables; null when it has none.
const char* codeColumn(const table::TableMeta& t) {
  for (const char* name : {"CLIENT_CODE", "CUSTFILE_CODE"})
    if (t.fieldIndex(name) >= 0) return name;
  return nullptr;
}

bool isClient(const std::string& code) {
  if (ACCESS_CUSTFILE.open() != 0) return false;
  CUSTFILE.CLIENT_CODE = std::string_view(code);
  const bool found = ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) == 0;
  ACCESS_CUSTFILE.close();
  return found;
}

class CodeChangeWindow : public WindowManager {
 public:
  CodeChangeWindow(Window& w, Control& existing, Control& fresh, Control& ok, Control& cancel)
      : WindowManager("ChangeCUSTFILEcode", w),
        existing_(existing),
        fresh_(fresh),
        ok_(ok),
        cancel_(cancel) {}

  std::string existingCode;  // "Existing Code"
  std::string newCode;       // "New Code"
  std::string message1;
  std::string message2;

 protected:
  int takeAccepted(Control& c) override {
    if (c.id == existing_.id) return lookUpExisting();
    if (c.id == cancel_.id) {
      closeWindow(response::Cancelled);
      return Level::Notify;
    }
    if (c.id == ok_.id) {
      if (!takeEntries() || !checked()) return Level::Notify;
      change();
      closeWindow(response::Completed);
      return Level::Notify;
    }
    return WindowManager::takeAccepted(c);
  }

  // The checks run as the focus reaches OK, and again when it is pressed.
  int takeSelected(Control& c) override {
    if (c.id == ok_.id && !checked()) return Level::Notify;
    return WindowManager::takeSelected(c);
  }

 private:
  // A code that is no client opens the client selection with the typed code; a chosen
  // client's code replaces it, a cancelled selection leaves the typed code in place.
  int lookUpExisting() {
    const std::string code = clip(existingCode);
    if (code.empty() || isClient(code)) return Level::Benign;
    GLOBALREQUEST = request::Select;
    SELECTCUSTFILE_SQL(code);
    if (GLOBALRESPONSE == response::Completed) {
      existingCode = CUSTFILE.CLIENT_CODE.clip();
      window().display();
      return Level::Benign;
    }
    window().display();
    select(existing_);
    return Level::Notify;
  }

  bool refuse(const char* text, Control& field) {
    message(text, "Error", Icon::Exclamation);
    select(field);
    return false;
  }

  bool checked() {
    if (clip(newCode).empty()) return refuse("New Code is blank.Please select a new code.", fresh_);
    if (isClient(clip(newCode)))
      return refuse("This Code is already in use. Please select a new code.", fresh_);
    if (clip(existingCode).empty())
      return refuse("Existing Code is blank.Please select an existing Client/Prospect.", existing_);
    return true;
  }

  void change() {
    message1 = "Please wait ...";
    window().display();
    std::string error;
    const bool done =
        renameClientCode(clip(existingCode), clip(newCode), &error, [this](const std::string& table) {
          message2 = "Changing " + table + " ...";
          window().display();
        });
    if (!done) message("Change rolled back: " + error, "Error", Icon::Exclamation);
  }

  Control& existing_;
  Control& fresh_;
  Control& ok_;
  Control& cancel_;
};

}  // namespace

std::vector<ClientCodeColumn> clientCodeColumns() {
  std::vector<ClientCodeColumn> out;
  const table::Registry& reg = dict::registry();
  for (const char* label : kFirst) {
    const table::TableMeta* t = reg.find(label);
    if (t && codeColumn(*t)) out.push_back({t->label, t->sqlName, codeColumn(*t)});
  }
  // Every other table that holds a client's code follows, so that no row is left
  // pointing at a code that no longer exists (rates, discounts, calls, audit, warehouse).
  for (const table::TableMeta* t : reg.tables) {
    if (t->local || t->aliasOf >= 0 || !codeColumn(*t)) continue;
    const bool listed = std::any_of(std::begin(kFirst), std::end(kFirst),
                                    [t](const char* label) { return std::strcmp(label, t->label) == 0; });
    if (!listed) out.push_back({t->label, t->sqlName, codeColumn(*t)});
  }
  return out;
}

bool renameClientCode(std::string_view oldCode, std::string_view newCode, std::string* error,
                      const std::function<void(const std::string& table)>& progress) {
  const std::string from = clip(oldCode);
  const std::string to = clip(newCode);
  db::Work work;
  for (const ClientCodeColumn& c : clientCodeColumns()) {
    if (!work.ok()) break;
    if (progress && c.table != "CUSTFILE") progress(c.table);
    work.run("UPDATE `" + c.sqlName + "` SET `" + c.column + "` = ? WHERE `" + c.column + "` = ?",
             {to, from});
  }
  const db::Outcome o = work.finish();
  if (!o.done && error) *error = o.message;  // in plain words, never the server's text
  return o.done;
}

void ChangeCUSTFILEcode() {
  Window w("Change Client  Code", {0, 0, 220, 110});
  Control& existing = ui::CriteriaFields(w).entry(
      {"ExistingCode:Prompt", "Existing Code", "ExistingCode", Binding(), "@s10"});
  Control& fresh = ui::CriteriaFields(w).entry({"NewCode:Prompt", "New Code", "NewCode", Binding(), "@s10"});
  // What the change is doing, line by line; the clerk reads them, not types into them.
  Control& line1 = w.messageLine("Message1", Binding(), "@s25");
  Control& line2 = w.messageLine("Message2", Binding(), "@s25");
  // The window answers OK and Cancel itself; Enter and Esc do neither.
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  Control& ok = buttons.ok;
  CodeChangeWindow window(w, existing, fresh, ok, buttons.cancel);
  existing.binding = Binding::local(window.existingCode);
  fresh.binding = Binding::local(window.newCode);
  line1.binding = Binding::local(window.message1);
  line2.binding = Binding::local(window.message2);
  window.setFirstField(&existing);
  window.protect(rightNameList({"Access", "Change"}));
  window.restrictControl(1, ok, false);
  window.run();
}
