/*
 * Lists the system parameters and the configuration options and lets a user with the "Update"
 * right change them. Both browses are built alike: columns over an SqlList, a row hook that masks
 * secret values, a form to open, then protectEditing before run(). GuardedList turns form requests
 * away when the right is missing, and ParameterList adds the narrowing by prefix. UpdateCONFIG
 * edits the shared CONFIG record, whose name also decides how the value is shown.
 */
#include "utilities/settings/settings_editors.h"

#include "dictionary/reads/systable.h"
#include "dictionary/tables/config.h"
#include "dictionary/tables/systable.h"
#include "platform/base/text_util.h"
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

using namespace vok::ui;

namespace vok::utilities {

namespace {

constexpr std::size_t kBoundWidth = 30;

// Without the second right ("Update") no request opens the form.
class GuardedList : public ListWindow {
 public:
  using ListWindow::ListWindow;
  // Right 1 is "Update", the second name given in protectEditing, counting from 0. The test is
  // made here as well as on the buttons so that a request arriving by another way is stopped too.
  int callUpdate(int request) override {
    if (!allowed(1)) return response::Cancelled;
    return ListWindow::callUpdate(request);
  }
};

// The system parameter list: leaving the prefix entry limits the list to its range.
class ParameterList : public GuardedList {
 public:
  ParameterList(Window& w, SqlList& rows, Control& list, Control& prefix, std::string& prefixText)
      : GuardedList("BrowseSYSTABLE", w, RELATE_SYSTABLE, rows, list),
        sql_(rows),
        prefix_(prefix),
        prefixText_(prefixText) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.id != prefix_.id) return GuardedList::takeAccepted(c);
    // The typed text has to be in prefixText_ before the range is worked out from it.
    window().update(prefix_);
    auto [low, high] = prefixRange(prefixText_);
    sql_.setWhere(table::ge(&dict::SYSTABLE_Record::VARIABLENAME, low) &&
                  table::le(&dict::SYSTABLE_Record::VARIABLENAME, high));
    sql_.load();
    return Level::Benign;
  }

 private:
  SqlList& sql_;
  Control& prefix_;
  std::string& prefixText_;
};

// Cell 1 is the value column, so both lists must add the name column first and the value second.
// Only the shown text is replaced, not the record.
void maskSecretValue(ListRow& row, std::string_view name) {
  if (services::isSecretSettingName(clip(name))) row.cells[1].text = services::kSecretMask;
}

// The order of the names fixes their numbers: "Access" is 0 and "Update" is 1, the number that
// restrictControl and callUpdate use.
void protectEditing(ListWindow& browse, const ListWindow::Buttons& buttons) {
  browse.protect(rightNameList({"Access", "Update"}));
  browse.restrictControl(1, *buttons.insert, true);
  browse.restrictControl(1, *buttons.change, true);
  browse.restrictControl(1, *buttons.remove, true);
}

// A secret option's value is a password entry: it is left as it is unless typed over.
class OptionForm : public RecordForm {
 public:
  OptionForm(Window& w, Control& value)
      : RecordForm("UpdateCONFIG", w, RELATE_CONFIG, FormStyle::B, "|CONFIG|"), value_(value) {}

 protected:
  int open() override {
    // CONFIG must already hold the chosen record when the form opens, as its name decides the
    // entry's kind. On an insert there is no name to judge by yet, so the value is a plain entry.
    value_.password =
        request() != request::Insert && services::isSecretSettingName(clip(CONFIG.PARAMETERNAME.view()));
    return RecordForm::open();
  }

 private:
  Control& value_;
};

}  // namespace

// "FTP" gives "FTP" as the low bound and "FTP" with 27 'z' after it as the high one. A prefix
// longer than 30 characters is cut first, so the resize never shortens. An empty prefix gives ""
// and thirty 'z'.
std::pair<std::string, std::string> prefixRange(std::string_view prefix) {
  std::string low = clip(left(prefix)).substr(0, kBoundWidth);
  std::string high = low;
  high.resize(kBoundWidth, 'z');
  return {low, high};
}

void BrowseSYSTABLE() {
  Window w("System Parameters (SYSTABLE)", {0, 0, 520, 260});
  std::string prefixText;
  Control& prefix = ui::CriteriaFields(w).entry(
      {"PrefixPrompt", "Display Parameters starting with", "Prefix", Binding::local(prefixText), "@s10"});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, {.edit = "&Change"});
  SqlList rows(w, list, ACCESS_SYSTABLE, "SYS");
  rows.addColumn(
      "Parameter Name",
      rows.addSelectField(&dict::SYSTABLE_Record::VARIABLENAME, dict::SYSTABLE_Record::VARIABLENAMEKEY),
      "@s50", 200);
  rows.addColumn("Patameter Value", rows.addSelectField(&dict::SYSTABLE_Record::VARIABLEVALUE), "@s254", 400);
  rows.onRow = [](ListRow& row, const void* record) {
    maskSecretValue(row, static_cast<const dict::SYSTABLE_Record*>(record)->VARIABLENAME.view());
  };
  ParameterList browse(w, rows, list, prefix, prefixText);
  browse.setButtons(buttons);
  browse.setForm([] { ::UpdateSYSTABLE(); });
  browse.setDependencies("|SYSTABLE|");
  protectEditing(browse, buttons);
  browse.run();
}

void UpdateCONFIG() {
  Window w("Update the CONFIG File", {0, 0, 400, 80});
  using R = dict::CONFIG_Record;
  FormFields f(w, ACCESS_CONFIG, CONFIG);
  Control& name = f.entry(&R::PARAMETERNAME, "@s50", "Parameter Name:");
  Control& value = f.entry(&R::PARAMETERVALUE, "@s255", "Parameter Value:");
  const FormButtons buttons = declareFormButtons(w);
  // The form needs the value entry itself to switch it to password display, so the fields are
  // declared first.
  OptionForm form(w, value);
  buttons.handTo(form);
  form.setFirstField(&name);
  form.run();
}

void BrowseCONFIG() {
  Window w("CONFIG Table", {0, 0, 520, 260});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, {.add = "Add", .edit = "Edit", .remove = "Delete"});
  SqlList rows(w, list, ACCESS_CONFIG, "CFG");
  rows.addColumn("Parameter Name",
                 rows.addSelectField(&dict::CONFIG_Record::PARAMETERNAME, dict::CONFIG_Record::PARAMETERKEY),
                 "@s50", 200);
  rows.addColumn("Parameter Value", rows.addSelectField(&dict::CONFIG_Record::PARAMETERVALUE), "@s255", 400);
  rows.onRow = [](ListRow& row, const void* record) {
    maskSecretValue(row, static_cast<const dict::CONFIG_Record*>(record)->PARAMETERNAME.view());
  };
  rows.setLocator(locator, &clear);
  // A plain GuardedList is enough: the locator does the searching, so no prefix entry has to be
  // watched here.
  GuardedList browse("BrowseCONFIG", w, RELATE_CONFIG, rows, list);
  browse.setButtons(buttons);
  browse.setForm([] { UpdateCONFIG(); });
  browse.setDependencies("|CONFIG|");
  protectEditing(browse, buttons);
  browse.run();
}

}  // namespace vok::utilities
