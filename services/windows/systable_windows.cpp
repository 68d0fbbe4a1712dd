// The system parameter list and form: the named settings of SYSTABLE, found by any part
// of their name or value and kept by hand. Secret settings (secret_settings.h) never
// show their values: the list shows a mask, the form a password entry, and a search
// never matches their values. The list asks for the rights "Access" and "Update".
#include "dictionary/tables/systable.h"
#include "platform/base/text_util.h"
#include "platform/db/param.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/settings/secret_settings.h"
#include "services/windows/settings_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// "&Get Records" filters the list on the rows whose name or value contains the search
// text; an empty text keeps the filter the list has. The text goes in as a bound LIKE
// pattern with its own wildcards and quotes taken literally.
// Without the second right ("Update") no request opens the form.
class ParameterList : public ListWindow {
 public:
  ParameterList(Window& w, SqlList& rows, Control& list, Control& search, std::string& searchText,
                Control& getRecords)
      : ListWindow("BrowseSYSTABLE", w, RELATE_SYSTABLE, rows, list),
        sql_(rows),
        search_(search),
        searchText_(searchText),
        getRecords_(getRecords) {}

  int callUpdate(int request) override {
    if (!allowed(1)) return response::Cancelled;
    return ListWindow::callUpdate(request);
  }

 protected:
  int takeAccepted(Control& c) override {
    if (c.id != getRecords_.id) return ListWindow::takeAccepted(c);
    if (!takeEntries()) return Level::Notify;
    const std::string text = clip(searchText_);
    if (text.empty()) return Level::Benign;
    const std::string pattern = "%" + db::likeLiteral(text) + "%";
    // A secret's value is never matched, so that it cannot be guessed a letter at a time.
    std::string secretName;
    std::vector<db::Param> params{pattern, pattern};
    for (std::string_view word : services::secretNameWords()) {
      secretName += (secretName.empty() ? "" : " OR ") + std::string("SYS.VARIABLENAME LIKE ?");
      params.emplace_back("%" + db::likeLiteral(word) + "%");
    }
    // Text: ORs, and a match anywhere in a value, which the row-query kit does not say.
    sql_.setWhereText("SYS.VARIABLENAME LIKE ? OR (SYS.VARIABLEVALUE LIKE ? AND NOT (" + secretName + "))",
                      std::move(params));
    sql_.load();
    return Level::Benign;
  }

 private:
  SqlList& sql_;
  Control& search_;
  std::string& searchText_;
  Control& getRecords_;
};

bool secretRow() { return services::isSecretSettingName(clip(SYSTABLE.VARIABLENAME.view())); }

// The last parameter this thread's form stored was a secret: the history key must not
// put its value into a visible entry.
thread_local bool lastStoredSecret = false;

// Changing or deleting a parameter starts in its value: the first time the name entry
// would take the focus, the focus moves on to the value. A secret's value is a password
// entry (left as it is unless typed over); a secret opened for a change keeps its name,
// so that renaming it cannot show its value.
class ParameterForm : public RecordForm {
 public:
  ParameterForm(Window& w, Control& name, Control& value)
      : RecordForm("UpdateSYSTABLE", w, RELATE_SYSTABLE, FormStyle::B, "|SYSTABLE|"),
        name_(name),
        value_(value) {}

 protected:
  int open() override {
    openedSecret_ = request() != request::Insert && secretRow();
    name_.readOnly = name_.readOnly || openedSecret_;
    maskValue();
    int level = RecordForm::open();
    if (request() != request::Insert && (window().focus == 0 || window().focus == name_.id)) skipName();
    return level;
  }
  int takeAccepted(Control& c) override {
    int level = RecordForm::takeAccepted(c);
    if (c.id == name_.id) maskValue();
    return level;
  }
  int takeAlertKey(Key key, Control* focus) override {
    if (key == historyKey() && focus == &value_ && lastStoredSecret && !value_.password) return Level::Notify;
    return RecordForm::takeAlertKey(key, focus);
  }
  int takeCompleted() override {
    const bool secret = value_.password;
    int level = RecordForm::takeCompleted();
    if (closing() && response() == response::Completed) lastStoredSecret = secret;
    return level;
  }
  int takeSelected(Control& c) override {
    if (c.id == name_.id && request() != request::Insert && !skipped_) {
      skipName();
      return Level::Notify;
    }
    return RecordForm::takeSelected(c);
  }

 private:
  void skipName() {
    skipped_ = true;
    select(value_);
  }
  void maskValue() { value_.password = openedSecret_ || secretRow(); }
  Control& name_;
  Control& value_;
  bool skipped_ = false;
  bool openedSecret_ = false;
};

}  // namespace

void UpdateSYSTABLE() {
  Window w("Update the SYSTABLE File", {0, 0, 400, 80});
  using R = dict::SYSTABLE_Record;
  FormFields f(w, ACCESS_SYSTABLE, SYSTABLE);
  Control& name = f.entry(&R::VARIABLENAME, "@s50", "Parameter Name");
  Control& value = f.entry(&R::VARIABLEVALUE, "@s254", "Parameter Value");
  const FormButtons buttons = declareFormButtons(w);
  ParameterForm form(w, name, value);
  form.setActionWords("Adding a System Parameter", "Changing a System Parameter");
  buttons.handTo(form);
  form.setFirstField(&name);
  form.run();
}

void BrowseSYSTABLE() {
  Window w("System Parameters (SYSTABLE)", {0, 0, 520, 260});
  std::string searchText;
  Control& search = ui::CriteriaFields(w).entry(
      {"SearchPrompt", "Get all records where either \"Parameter Name\" or \"Parameter Value\" contains ",
       "SearchText", Binding::local(searchText), "@s20"});
  Control& getRecords = declareSelectionBar(w, {.clear = ClearButton::None}).getRecords;
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_SYSTABLE, "SYS");
  rows.addColumn(
      "Parameter Name",
      rows.addSelectField(&dict::SYSTABLE_Record::VARIABLENAME, dict::SYSTABLE_Record::VARIABLENAMEKEY),
      "@s50", 200);
  rows.addColumn("Parameter Value", rows.addSelectField(&dict::SYSTABLE_Record::VARIABLEVALUE), "@s254", 400);
  rows.onRow = [](ListRow& row, const void* record) {
    const auto* r = static_cast<const dict::SYSTABLE_Record*>(record);
    if (services::isSecretSettingName(clip(r->VARIABLENAME.view())))
      row.cells[1].text = services::kSecretMask;
  };
  rows.setLocator(locator, &clear);
  ParameterList browse(w, rows, list, search, searchText, getRecords);
  browse.setButtons(buttons);
  browse.setForm([] { UpdateSYSTABLE(); });
  browse.protect(rightNameList({"Access", "Update"}));
  browse.restrictControl(1, *buttons.insert, true);
  browse.restrictControl(1, *buttons.change, true);
  browse.restrictControl(1, *buttons.remove, true);
  browse.run();
}
