// The system parameter list and form: the named settings of SYSTABLE, found by any part
// of their name or value and kept by hand.
#include "dictionary/tables.h"
#include "maintenance/system/layout_helpers.h"
#include "maintenance/system/system_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/param.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;
using vok::maint::fieldEntry;

namespace {

// "&Get Records" filters the list on the rows whose name or value contains the search
// text; an empty text keeps the filter the list has. The text goes in as a bound LIKE
// pattern with its own wildcards and quotes taken literally.
class ParameterList : public ListWindow {
 public:
  ParameterList(Window& w, SqlList& rows, Control& list, Control& search, std::string& searchText,
                Control& getRecords)
      : ListWindow("BrowseSYSTABLE", w, RELATE_SYSTABLE, rows, list),
        sql_(rows),
        search_(search),
        searchText_(searchText),
        getRecords_(getRecords) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.id != getRecords_.id) return ListWindow::takeAccepted(c);
    window().update(search_);
    const std::string text = clip(searchText_);
    if (text.empty()) return Level::Benign;
    const std::string pattern = "%" + db::likeLiteral(text) + "%";
    sql_.setWhere("SYS.VARIABLENAME LIKE ? OR SYS.VARIABLEVALUE LIKE ?", {pattern, pattern});
    sql_.load();
    return Level::Benign;
  }

 private:
  SqlList& sql_;
  Control& search_;
  std::string& searchText_;
  Control& getRecords_;
};

// Changing or deleting a parameter starts in its value: the first time the name entry
// would take the focus, the focus moves on to the value.
class ParameterForm : public RecordForm {
 public:
  ParameterForm(Window& w, Control& name, Control& value)
      : RecordForm("UpdateSYSTABLE", w, RELATE_SYSTABLE, FormStyle::B, "|SYSTABLE|"),
        name_(name),
        value_(value) {}

 protected:
  int open() override {
    int level = RecordForm::open();
    if (request() != request::Insert && (window().focus == 0 || window().focus == name_.id)) skipName();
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
  Control& name_;
  Control& value_;
  bool skipped_ = false;
};

}  // namespace

void UpdateSYSTABLE() {
  Window w("Update the SYSTABLE File", {0, 0, 400, 80});
  Control& name = fieldEntry(w, ACCESS_SYSTABLE, "VARIABLENAME", "@s50", "Parameter Name");
  Control& value = fieldEntry(w, ACCESS_SYSTABLE, "VARIABLEVALUE", "@s254", "Parameter Value");
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  Control& cancel = w.button("Cancel", "&Cancel");
  ParameterForm form(w, name, value);
  form.setActionWords("Adding a SYSTABLE Record", "Changing a SYSTABLE Record");
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  form.setFirstField(&name);
  w.alerts.insert(Key::Esc);
  form.run();
}

void BrowseSYSTABLE() {
  Window w("System Parameters (SYSTABLE)", {0, 0, 520, 260});
  std::string searchText;
  w.string("SearchPrompt",
           "Get all records where either \"Parameter Name\" or \"Parameter Value\" contains ");
  Control& search = w.entry("SearchText", Binding::local(searchText), "@s20");
  Control& getRecords = w.button("GetRecords", "&Get Records");
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  Control& insert = w.button("Insert", "&Add");
  Control& change = w.button("Change", "&Edit");
  Control& remove = w.button("Delete", "Delete");
  Control& close = w.button("Close", "&Close");
  SqlList rows(w, list, ACCESS_SYSTABLE, "SYS");
  rows.addColumn("Parameter Name", rows.addSelectField("VARIABLENAME", "VARIABLENAMEKEY"), "@s50", 200);
  rows.addColumn("Parameter Value", rows.addSelectField("VARIABLEVALUE"), "@s254", 400);
  rows.setLocator(locator, &clear);
  ParameterList browse(w, rows, list, search, searchText, getRecords);
  browse.setButtons({.insert = &insert, .change = &change, .remove = &remove, .close = &close});
  browse.setForm([] { UpdateSYSTABLE(); });
  browse.run();
}
