// BrowseCUSTFILE: the client list, active, inactive or all clients, with the client form
// behind its Add, Edit and Delete buttons and the count of the chosen clients.
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/sqlfile.h"
#include "maintenance/clients/client_windows.h"
#include "maintenance/clientsat/client_satellites.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"

using namespace vok;
using namespace vok::ui;

namespace vok::maint {

// Shows the clients of a chosen status and how many there are. BrowseCUSTFILE builds the window
// and its SqlList, ties two fields of ClientList to the drop-down and the count, and hands over to
// its run loop. The choice travels as plain text along two paths: countClients turns it into a SQL
// count, statusCondition into the condition on the list. Both must read the words alike, or the
// number and the rows disagree. Choosing a status changes no rows; they are loaded again when "Get
// Records" is accepted.
std::int32_t countClients(std::string_view statusChoice) {
  // The comparison is exact and minds case: "Active" counts every STATUS other than 'I', not one
  // particular value, and any text but the two named words falls through to the count of the whole
  // table.
  const std::string choice = clip(statusChoice);
  const char* sql = choice == "Active"     ? "SELECT COUNT(*) FROM custfile WHERE STATUS <> 'I'"
                    : choice == "Inactive" ? "SELECT COUNT(*) FROM custfile WHERE STATUS = 'I'"
                                           : "SELECT COUNT(*) FROM custfile";
  // ACCESS_SQLFILE is shared, so it is left as it was found: a caller that already has it open
  // keeps it open, and only an open made here is undone below.
  const bool wasOpen = ACCESS_SQLFILE.isOpen();
  if (!wasOpen && ACCESS_SQLFILE.open() != 0) return 0;
  std::int32_t count = 0;
  // The row is asked for only when the statement was accepted; if either call fails, count stays
  // 0, so a caller cannot tell a failure from an empty result.
  if (ACCESS_SQLFILE.sendSql(sql) == 0 && ACCESS_SQLFILE.nextRow() == 0) {
    try {
      // The count arrives as text. std::stol throws on blank or non-numeric text and on a number
      // too large for long; catching that here also lets the close below still run.
      count = static_cast<std::int32_t>(std::stol(SQLFILE.F1.clip()));
    } catch (...) {
      count = 0;
    }
  }
  if (!wasOpen) ACCESS_SQLFILE.close();
  return count;
}

}  // namespace vok::maint

namespace {

// The list's counterpart of the SQL in countClients: a new status word has to be added in both.
// "All", like any unknown word, gives an empty condition.
table::Where<dict::CUSTFILE_Record> statusCondition(const std::string& choice) {
  if (choice == "Active") return table::ne(&dict::CUSTFILE_Record::STATUS, "I");
  if (choice == "Inactive") return table::eq(&dict::CUSTFILE_Record::STATUS, "I");
  return {};
}

// Adds the status choice, the count and the contacts button to the standard list window. It holds
// references to controls and rows that belong to BrowseCUSTFILE, so it must not outlive that call.
class ClientList : public ListWindow {
 public:
  ClientList(Window& w, SqlList& rows, Control& list, Control& status, Control& get, Control& count,
             Control& contacts)
      : ListWindow("BrowseCUSTFILE", w, RELATE_CUSTFILE, rows, list),
        sql_(rows),
        status_(status),
        get_(get),
        count_(count),
        contacts_(contacts) {}

  // Starts as "Active" to agree with the condition BrowseCUSTFILE puts on the rows before the
  // first load; change the two together.
  std::string selStatus = "Active";  // the drop-down "Status"
  std::int32_t recordCount = 0;

  // The base class runs the form first, so the count sees what was added, changed or deleted. It
  // is taken again whatever the response, and the response is passed on untouched.
  int callUpdate(int request) override {
    const int response = ListWindow::callUpdate(request);
    recount();
    return response;
  }

 protected:
  // The first count waits until here because the constructor runs before BrowseCUSTFILE has bound
  // the count control to recordCount.
  int init() override {
    recount();
    return ListWindow::init();
  }

  // Handles the three controls this list adds, told apart by id, and leaves everything else to
  // ListWindow.
  int takeAccepted(Control& c) override {
    if (c.id == status_.id) {  // the choice takes effect on "Get Records"
      window().update(c);
      return Level::Benign;
    }
    if (c.id == get_.id) {
      // The drop-down is taken over first, since both the recount and the new condition read
      // selStatus.
      window().update(status_);
      recount();
      // The old condition is dropped and the new one set before the load. For example, going from
      // "Inactive" to "All" sets an empty condition, so the STATUS test is gone and every client
      // is listed.
      sql_.clearWhere();
      sql_.setWhere(statusCondition(clip(selStatus)));
      sql_.load();
      return Level::Notify;
    }
    if (c.id == contacts_.id) {  // the selected client's contacts, then the list afresh
      // CLIENT_CODE is read from the CUSTFILE buffer, so the selected row has to be fetched into
      // it first. When the fetch fails, no contacts window opens.
      if (rows().fetchSelected()) {
        BrowseCUSTCONT(clip(CUSTFILE.CLIENT_CODE.view()));
        reset(true);
      }
      return Level::Notify;
    }
    return ListWindow::takeAccepted(c);
  }

 private:
  // Counts by the present selStatus, so call it after that field has been brought up to date.
  void recount() {
    recordCount = maint::countClients(selStatus);
    window().display(count_);
  }

  // The same object the base class receives as its rows, kept here as an SqlList for the calls
  // that change its condition.
  SqlList& sql_;
  Control& status_;
  Control& get_;
  Control& count_;
  Control& contacts_;
};

}  // namespace

// The order of the locals matters: the window and rows are declared before the ClientList that
// refers to them, and so are destroyed after it.
void BrowseCUSTFILE() {
  Window w("Client File", {0, 0, 640, 300});
  w.designedHeight = 300;
  auto [locator, clear] = declareLocator(w, "@s40");
  Control& contacts = w.button("Contacts", "Contacts for Selected Client");
  // The count with its caption at its left.
  Control& count = ui::CriteriaFields(w).entry(
      ui::Criterion::shown("RecordCountText", "Number of records:", "RecordCount", Binding(), "@n8"));
  // The binding is left empty because the ClientList that holds the chosen text does not exist
  // yet; it is filled in further down, as is that of the count.
  Control& status = ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "SEL_STATUS:Prompt", "Status", "SEL_STATUS", Binding(), {"Active", "Inactive", "All"}));
  Control& get = declareSelectionBar(w, {.clear = ClearButton::None}).getRecords;
  Control& list = w.list("List");
  Control& close = w.button("Close", "&Close");
  Control& insert = w.button("Insert", "&Add");
  Control& change = w.button("Change", "&Edit");
  Control& remove = w.button("Delete", "Delete");

  SqlList rows(w, list, ACCESS_CUSTFILE, "CST");
  // A key given as second argument ties the column to that key of the table; here only the client
  // code and the name have one.
  rows.addColumn("Client Code",
                 rows.addSelectField(&dict::CUSTFILE_Record::CLIENT_CODE, dict::CUSTFILE_Record::CODE_KEY),
                 "@s10", 44);
  rows.addColumn("C/B", rows.addSelectField(&dict::CUSTFILE_Record::BRANCH), "@s3", 16, 'C');
  // columns.back() means the column added last, so this line must stay directly behind its
  // addColumn; the same holds for the billing period's tip and meanings.
  rows.model().columns.back().tip = "Company/Branch";
  rows.addColumn("Name", rows.addSelectField(&dict::CUSTFILE_Record::NAME, dict::CUSTFILE_Record::NAME_KEY),
                 "@s35", 120);
  rows.addColumn("Rep.", rows.addSelectField(&dict::CUSTFILE_Record::SALES_REP), "@s3", 16);
  rows.addColumn("Class.1", rows.addSelectField(&dict::CUSTFILE_Record::CLASS), "@s6", 28);
  rows.addColumn("Class.2", rows.addSelectField(&dict::CUSTFILE_Record::CLASS_2), "@s6", 28);
  rows.addColumn("Def.Serv.", rows.addSelectField(&dict::CUSTFILE_Record::DEFAULT_SERVICE), "@s6", 28);
  rows.addColumn("BP", rows.addSelectField(&dict::CUSTFILE_Record::BILLING_PER), "@s1", 12);
  rows.model().columns.back().tip = "Billing Period";
  rows.model().columns.back().meanings = {
      {"D", "Daily"}, {"W", "Weekly"}, {"F", "Fortnightly"}, {"M", "Monthly"}};
  rows.addColumn("Default Pickup", rows.addSelectField(&dict::CUSTFILE_Record::PU_LOC), "@s20", 70);
  rows.addColumn("Site Address 1", rows.addSelectField(&dict::CUSTFILE_Record::OP_ADDR1), "@s30", 100);
  rows.addColumn("Site Address 2", rows.addSelectField(&dict::CUSTFILE_Record::OP_ADDR2), "@s30", 100);
  rows.addColumn("Site Address 3", rows.addSelectField(&dict::CUSTFILE_Record::OP_ADDR3), "@s25", 90);
  rows.addColumn("P/Code", rows.addSelectField(&dict::CUSTFILE_Record::OP_PCODE), "@s4", 20);
  rows.addColumn("Ch", rows.addSelectField(&dict::CUSTFILE_Record::DEFAULT_CHANNEL_NUM), "@n1", 12);
  rows.addColumn("S.Disc.", rows.addSelectField(&dict::CUSTFILE_Record::SETTL_DISC), "@n6.2", 24, 'R');
  rows.addColumn("Rate Code 1", rows.addSelectField(&dict::CUSTFILE_Record::RATE_CODE), "@s10", 44);
  rows.addColumn("Disc.", rows.addSelectField(&dict::CUSTFILE_Record::JOB_DISC), "@n6.2b", 24, 'R');
  rows.addColumn("Rate Code 2", rows.addSelectField(&dict::CUSTFILE_Record::RATE_CODE2), "@s10", 44);
  rows.addColumn("Disc.", rows.addSelectField(&dict::CUSTFILE_Record::JOB_DISC2), "@n6.2b", 24, 'R');
  rows.addColumn("Rate Code 3", rows.addSelectField(&dict::CUSTFILE_Record::RATE_CODE3), "@s10", 44);
  rows.addColumn("Disc.", rows.addSelectField(&dict::CUSTFILE_Record::JOB_DISC3), "@n6.2b", 24, 'R');
  rows.addColumn("Rate Date 1", rows.addSelectField(&dict::CUSTFILE_Record::RATE_DATE1), "@d6", 40);
  rows.addColumn("Change Date", rows.addSelectField(&dict::CUSTFILE_Record::RATE_DATE_CHANGE), "@d6", 40);
  rows.addColumn("Rate Date 2", rows.addSelectField(&dict::CUSTFILE_Record::RATE_DATE2), "@d6", 40);
  rows.addColumn("Fuel", rows.addSelectField(&dict::CUSTFILE_Record::FUEL_SURCHARGE_FLAG), "@s1", 12);
  rows.addColumn("% 1", rows.addSelectField(&dict::CUSTFILE_Record::FUEL_PERCENT_BEFORE_SWITCH), "@n6.2b", 24,
                 'R');
  rows.addColumn("Date", rows.addSelectField(&dict::CUSTFILE_Record::FUEL_PERCENT_SWITCH_DATE), "@d5-b", 36);
  rows.addColumn("% 2", rows.addSelectField(&dict::CUSTFILE_Record::FUEL_PERCENT_AFTER_SWITCH), "@n6.2b", 24,
                 'R');
  rows.addColumn("E.Inv", rows.addSelectField(&dict::CUSTFILE_Record::EMAIL_INVOICE), "@s1", 12);
  rows.addColumn("E.Activity", rows.addSelectField(&dict::CUSTFILE_Record::EMAIL_ACTIVITY), "@s1", 12);
  rows.addColumn("E.KPI", rows.addSelectField(&dict::CUSTFILE_Record::EMAIL_KPI), "@s1", 12);
  // The first load therefore shows the same clients that the initial selStatus counts.
  rows.setWhere(statusCondition("Active"));
  rows.setSort(0);
  rows.setLocator(locator, &clear);

  ClientList browse(w, rows, list, status, get, count, contacts);
  // Both bindings must be in place before run, whose start displays the count. They point into
  // browse, so it has to live as long as the controls are in use.
  status.binding = Binding::local(browse.selStatus);
  count.binding = Binding::local(browse.recordCount);
  browse.setButtons({.insert = &insert, .change = &change, .remove = &remove, .close = &close});
  browse.setForm(UpdateCUSTFILE);
  browse.run();
}

void BROWSECUSTFILE() { BrowseCUSTFILE(); }
