// BrowseWEBUSER, the list of web users, and ViewWEBUSERaudit, the audit rows of one.
#include <array>
#include <cstdint>

#include "dictionary/reads/webuser_audit.h"
#include "dictionary/tables/webuser.h"
#include "dictionary/tables/webuser_audit.h"
#include "maintenance/webusers/webuser_windows.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

namespace {

// A list whose search box takes its text in capitals.
class CapitalsList : public ListWindow {
 public:
  CapitalsList(std::string procedure, Window& w, table::RelationAccess& relation, SqlList& rows,
               Control& list, Control& locator)
      : ListWindow(std::move(procedure), w, relation, rows, list), locator_(locator) {}

 protected:
  // Turns text accepted in the search box into capitals before the base class searches with it, so
  // "smith" is looked up as "SMITH". The event is const, so a changed copy is passed on. Other
  // events, and an accepted one that carries no value, go through untouched.
  int takeEvent(const Event& e) override {
    if (e.kind == EventKind::Accepted && e.control == locator_.id && e.hasValue) {
      Event typed = e;
      typed.value = upper(e.value);
      return ListWindow::takeEvent(typed);
    }
    return ListWindow::takeEvent(e);
  }

  // The list's own buttons need "Update"; so do their keys.
  int callUpdate(int req) override {
    // The 1 is the place of "Update" in the list of rights given to protect(), counted from zero
    // after "Access". Selecting and viewing stay open without it. Other requests return as
    // cancelled before a form is opened, which also covers keys that bypass a disabled button.
    if (isProtected() && req != request::Select && req != request::View && !allowed(1))
      return response::Cancelled;
    return ListWindow::callUpdate(req);
  }

 private:
  Control& locator_;
};

}  // namespace

// Shows the web users and opens UpdateWEBUSER for the row chosen. The fields are declared on
// `rows` first, then the browse is built around it and given its buttons, form and rights, and
// run() comes last.
void BrowseWEBUSER() {
  Window w("Web User Login List", {0, 0, 600, 260});
  w.designedWidth = 600;
  w.designedHeight = 260;
  w.minWidth = 1;  // may be made smaller than designed
  w.minHeight = 1;
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s40");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_WEBUSER, "WU");
  // Selected first but shown last: the returned index is kept and used for the "User ID" column at
  // the end.
  const int userId = rows.addSelectField(&dict::WEBUSER_Record::USER_ID, dict::WEBUSER_Record::USER_ID_KEY);
  rows.addColumn("Company ID",
                 rows.addSelectField(&dict::WEBUSER_Record::COMPANY_CODE, dict::WEBUSER_Record::WEBUSER_KEY),
                 "@s12", 50);
  rows.addColumn("Login ID", rows.addSelectField(&dict::WEBUSER_Record::LOGIN_ID), "@s12", 50);
  rows.addColumn("User Full Name", rows.addSelectField(&dict::WEBUSER_Record::LOGIN_NAME), "@s25", 90);
  rows.addColumn("Company Name", rows.addSelectField(&dict::WEBUSER_Record::COMPANY_NAME), "@s40", 120);
  rows.addColumn("Book", rows.addSelectField(&dict::WEBUSER_Record::JOB_BOOKING), "@s1", 20, 'C');
  rows.addColumn("Cont.", rows.addSelectField(&dict::WEBUSER_Record::CONTAINERS), "@s1", 20, 'C');
  rows.addColumn("+Legs", rows.addSelectField(&dict::WEBUSER_Record::EXTRA_JOB_LEGS), "@s1", 20, 'C');
  rows.addColumn("Inv.", rows.addSelectField(&dict::WEBUSER_Record::INVOICES), "@s1", 20, 'C');
  rows.addColumn("Quot.", rows.addSelectField(&dict::WEBUSER_Record::QUOTES), "@s1", 20, 'C');
  rows.addColumn("A.Man.", rows.addSelectField(&dict::WEBUSER_Record::ACCTMAN), "@s1", 20, 'C');
  rows.addColumn("User ID", userId, "@n_10", 40, 'R');
  // Counted from zero, "Company ID" is column 0 and "User ID" is column 10. Adding or removing a
  // column before it shifts this number.
  rows.setSort(10);
  rows.setLocator(locator, &clear);
  // The browse needs the locator itself to tell the search box's events from those of other
  // controls.
  CapitalsList browse("BrowseWEBUSER", w, RELATE_WEBUSER, rows, list, locator);
  browse.setButtons(buttons);
  browse.setForm(&UpdateWEBUSER);
  browse.protect(rightNameList({"Access", "Update"}));
  // The 1 means "Update", as in callUpdate(): the order of names in protect(), these three calls
  // and that test have to change together.
  browse.restrictControl(1, *buttons.insert, true);
  browse.restrictControl(1, *buttons.change, true);
  browse.restrictControl(1, *buttons.remove, true);
  browse.run();
}

// Lists the audit rows of one user for reading: only a Close button is set and no form is given,
// so nothing here adds, edits or deletes a row.
void ViewWEBUSERaudit(std::uint32_t userId) {
  Window w("Web User Audit", {0, 0, 600, 240});
  w.designedHeight = 240;
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s40");
  Control& close = w.button("Close", "&Close");
  SqlList rows(w, list, ACCESS_WEBUSER_AUDIT, "WUAUD");
  rows.addColumn(
      "ID", rows.addSelectField(&dict::WEBUSER_AUDIT_Record::AUD_ID, dict::WEBUSER_AUDIT_Record::PRIMARY_KEY),
      "@n_10", 30, 'R');
  rows.addColumn("Date", rows.addSelectField(&dict::WEBUSER_AUDIT_Record::AUD_DATE), "@d6", 40);
  rows.addColumn("Time", rows.addSelectField(&dict::WEBUSER_AUDIT_Record::AUD_TIME), "@t7", 30);
  rows.addColumn("Changed By", rows.addSelectField(&dict::WEBUSER_AUDIT_Record::CHANGED_BY), "@s12", 50);
  rows.addColumn("Field Changed", rows.addSelectField(&dict::WEBUSER_AUDIT_Record::FIELD_CHANGED), "@s30",
                 100);
  rows.addColumn("Value Before Change", rows.addSelectField(&dict::WEBUSER_AUDIT_Record::VALUE_BEFORE_CHANGE),
                 "@s100", 120);
  rows.addColumn("Value After Change", rows.addSelectField(&dict::WEBUSER_AUDIT_Record::VALUE_AFTER_CHANGE),
                 "@s100", 120);
  // The filter comes from the argument and not from the WEBUSER buffer, so the caller must pass
  // the number of the user it wants. Widening to 64 bits keeps a number above the signed 32-bit
  // range positive.
  rows.setWhere(table::eq(&dict::WEBUSER_AUDIT_Record::USER_ID, static_cast<std::int64_t>(userId)));
  // Column 0 is "ID", the number of the audit row.
  rows.setSort(0);
  rows.setLocator(locator, &clear);
  const std::array<table::RelationAccess*, 1> also{&RELATE_WEBUSER};
  // Opens the WEBUSER relation beside the one the list works on. Both `also` and `open` are named
  // locals, so they last until the window has closed.
  table::OpenRelations open(also);
  CapitalsList browse("ViewWEBUSERaudit", w, RELATE_WEBUSER_AUDIT, rows, list, locator);
  browse.setButtons({.close = &close});
  browse.run();
}
