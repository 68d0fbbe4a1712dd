// BrowseDRIVFILE: the driver list, current drivers or former ones, with the driver form
// behind its Add, Edit and Delete buttons.
#include "dictionary/reads/drivfile.h"
#include "dictionary/tables/drivfile.h"
#include "maintenance/drivers/driver_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Current drivers have no end date; former ones have one.
table::Where<dict::DRIVFILE_Record> current() { return table::isNull(&dict::DRIVFILE_Record::END_DATE); }
// The exact opposite of current(), so a driver appears under one status or the other and never
// under both.
table::Where<dict::DRIVFILE_Record> former() { return table::notNull(&dict::DRIVFILE_Record::END_DATE); }

// Adds the status choice to the standard list window. Choosing a status replaces the condition on
// the rows and reloads them; other controls go to the base class.
class DriverList : public ListWindow {
 public:
  DriverList(Window& w, SqlList& rows, Control& list, Control& status)
      : ListWindow("BrowseDRIVFILE", w, RELATE_DRIVFILE, rows, list), sql_(rows), status_(status) {}

  // Has to agree with the condition the list opens with, which is current(), and with one of the
  // drop list's choices.
  std::string selStatus = "Active";  // SEL_STATUS

 protected:
  int takeAccepted(Control& c) override {
    if (c.id != status_.id) return ListWindow::takeAccepted(c);
    // Copies the choice from the screen into selStatus, which is read two lines below.
    window().update(c);
    // The old condition is removed first, so that "no end date" and "has an end date" can't both
    // apply, which would match no driver.
    sql_.clearWhere();
    // Only "Active" is compared, after trailing blanks are cut; any other value shows the former
    // drivers.
    sql_.setWhere(clip(selStatus) == "Active" ? current() : former());
    sql_.load();
    return Level::Benign;
  }

 private:
  // The same object that the base class receives as its rows, kept here as an SqlList so the
  // condition can be changed.
  SqlList& sql_;
  Control& status_;
};

}  // namespace

void BrowseDRIVFILE() {
  Window w("Driver Master File", {0, 0, 560, 260});
  w.designedHeight = 260;
  // Made without a binding, because the variable it edits belongs to the DriverList created
  // further down.
  Control& status = ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "SEL_STATUS:Prompt", "Select", "SEL_STATUS", Binding(), {"Active", "Terminated"}));
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s40");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_DRIVFILE, "DRV");
  rows.addColumn("Number",
                 rows.addSelectField(&dict::DRIVFILE_Record::DRIVER_CODE, dict::DRIVFILE_Record::DRIVER_KEY),
                 "@n_5", 24, 'R');
  rows.addColumn("C/B", rows.addSelectField(&dict::DRIVFILE_Record::BRANCH), "@s3", 16);
  // Applies to the column added last, so this line must stay directly after its addColumn; the
  // same holds for the other back() calls.
  rows.model().columns.back().tip = "Company/Branch";
  rows.addColumn("Name", rows.addSelectField(&dict::DRIVFILE_Record::NAME, dict::DRIVFILE_Record::NAME_KEY),
                 "@s30", 100);
  rows.addColumn("Trade Name", rows.addSelectField(&dict::DRIVFILE_Record::TRADE_NAME), "@s35", 100);
  rows.addColumn("Phone", rows.addSelectField(&dict::DRIVFILE_Record::PHONE), "@s14", 52);
  rows.addColumn("Mobile", rows.addSelectField(&dict::DRIVFILE_Record::MOBILE_PHONE), "@s14", 52);
  rows.addColumn("PC", rows.addSelectField(&dict::DRIVFILE_Record::PAY_CODE), "@s1", 12, 'C');
  rows.model().columns.back().tip = "Pay Code";
  rows.model().columns.back().meanings = {
      {"A", "Award"}, {"C", "Commission"}, {"H", "Hourly"}, {"W", "Wage"}};
  rows.addColumn("Fuel %", rows.addSelectField(&dict::DRIVFILE_Record::FUEL_RATE), "@n6.2b", 24, 'R');
  // The field is selected once and its number kept, since two columns show the start date.
  const int started = rows.addSelectField(&dict::DRIVFILE_Record::START_DATE);
  rows.addColumn("Date Started", started, "@d6", 40);
  rows.addColumn("Ch", rows.addSelectField(&dict::DRIVFILE_Record::CHANNEL_NO), "@n1b", 12, 'C');
  rows.model().columns.back().tip = "Channel";
  rows.addColumn("Licence No.", rows.addSelectField(&dict::DRIVFILE_Record::LICENCE_NO), "@s10", 40);
  rows.addColumn("Reg.",
                 rows.addSelectField(&dict::DRIVFILE_Record::VEH_REG_NO, dict::DRIVFILE_Record::VEH_REG_KEY),
                 "@s7", 30);
  rows.addColumn("Vehicle Description", rows.addSelectField(&dict::DRIVFILE_Record::VEH_DESCR), "@s20", 70);
  rows.addColumn("MDT", rows.addSelectField(&dict::DRIVFILE_Record::MDT_FLAG), "@s1", 14, 'C');
  rows.addColumn("ID", rows.addSelectField(&dict::DRIVFILE_Record::MDT_ID), "@s6", 26);
  rows.addColumn("Serial No", rows.addSelectField(&dict::DRIVFILE_Record::MDT_SERIAL_NO), "@s20", 70);
  rows.addColumn("Date Started", started, "@d6b", 40);
  rows.addColumn("Date Terminated", rows.addSelectField(&dict::DRIVFILE_Record::END_DATE), "@d6b", 40);
  // Selected without a column, so it is read with the row but not displayed.
  rows.addSelectField(&dict::DRIVFILE_Record::REC_ID,
                      dict::DRIVFILE_Record::PRIMARY_KEY);  // the rows' identity
  // Matches the initial "Active" in the drop list, so the first load and the status shown agree.
  rows.setWhere(current());
  // Number is the first column added and the first field given a key, so the list opens in driver
  // number order.
  rows.setSort(0);
  rows.setLocator(locator, &clear);
  DriverList browse(w, rows, list, status);
  // Possible only now that browse exists, and needed before run() so that a choice reaches
  // selStatus.
  status.binding = Binding::local(browse.selStatus);
  browse.setButtons(buttons);
  // The form behind the list's Add, Edit and Delete buttons.
  browse.setForm(UpdateDRIVFILE);
  browse.run();
}

void BROWSEDRIVFILE() { BrowseDRIVFILE(); }
