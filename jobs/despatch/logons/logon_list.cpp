// BrowseDRIVLOG and UpdateDRIVLOG: the office's list of the drivers' daily log-on
// records and the form of one record.
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "jobs/despatch/logons/logon_records.h"
#include "jobs/despatch/logons/logon_windows.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Edits the record in the DRIVLOG buffer, with the driver's own record read into DRIVFILE beside
// it. A driver number is checked when it is accepted, and the branch and channel taken from that
// driver are settled again when the form completes.
class DriverLogForm : public RecordForm {
 public:
  DriverLogForm(Window& w, Control& driver, Control& channel)
      : RecordForm("UpdateDRIVLOG", w, RELATE_DRIVLOG, FormStyle::A, "|DRIVLOG|"),
        driver_(driver),
        channel_(channel) {
    setActionWords("Adding a Driver Log Record", "Changing a Driver Log Record");
  }

 protected:
  // The form's own checks come first; a refused driver or channel returns before the base class
  // sees the event.
  int takeAccepted(Control& c) override {
    if (c.id == driver_.id) {
      if (!chooseKnownDriver()) return Level::Notify;
      // OK reads the driver once more on its own; once is enough.
      if (!acceptingAll()) takeDriverDefaults();
    } else if (c.id == channel_.id) {
      // fieldIndex counts from 0 and validateField from 1, hence the added one. Any result but 0
      // refuses the channel and returns the cursor to it.
      const int field = ACCESS_DRIVLOG.meta().fieldIndex("CHANNEL_NUM") + 1;
      if (ACCESS_DRIVLOG.validateField(field) != 0) {
        select(channel_);
        return Level::Notify;
      }
    }
    return RecordForm::takeAccepted(c);
  }

  int takeCompleted() override {
    // Done before the base class completes the record, so the branch is that of the driver now in
    // it. A deletion needs no defaults. A driver that cannot be read brings a message but does not
    // stop the completion.
    if (request() == request::Insert || request() == request::Change) takeDriverDefaults();
    return RecordForm::takeCompleted();
  }

 private:
  // A number no driver ever had opens the driver selection; its choice replaces the
  // number. False (the cursor back on the number) when the selection was cancelled.
  bool chooseKnownDriver() {
    // Number 0, nothing entered, passes without a lookup. Otherwise a successful read also leaves
    // the driver in DRIVFILE, where takeDriverDefaults expects such a record.
    if (DRIVLOG.DRIVER_CODE == 0 || despatch::readDriverRecord(DRIVLOG.DRIVER_CODE)) return true;
    // The selection window takes no arguments: the request goes in through this global, the
    // outcome comes back in GLOBALRESPONSE and the chosen driver in DRIVFILE.
    GLOBALREQUEST = request::Select;
    SELECTDRIVFILE();
    // On a cancelled selection the number typed stays in the record for the operator to correct.
    if (GLOBALRESPONSE != response::Completed) {
      select(driver_);
      return false;
    }
    DRIVLOG.DRIVER_CODE = DRIVFILE.DRIVER_CODE;
    window().display(driver_);
    return true;
  }

  // The record takes the driver's branch, and the driver's own channel while it has none.
  void takeDriverDefaults() {
    if (!despatch::readDriverRecord(DRIVLOG.DRIVER_CODE)) {
      message("Could not read driver master record to retrieve default channel number.", "Information",
              Icon::Information);
      return;
    }
    // The branch is replaced each time, the channel only when it is 0. With a driver on channel 3,
    // a record with channel 0 gets 3, while one with channel 2 keeps 2, even if that 2 came from a
    // driver chosen earlier.
    DRIVLOG.BRANCH = DRIVFILE.BRANCH;
    if (DRIVLOG.CHANNEL_NUM == 0) {
      DRIVLOG.CHANNEL_NUM = DRIVFILE.CHANNEL_NO;
      window().display(channel_);
    }
  }

  Control& driver_;
  Control& channel_;
};

// Accepting the driver or a date only changes `sel`; the rows follow when "Get Records" is
// pressed.
class DriverLogList : public ListWindow {
 public:
  using ListWindow::ListWindow;
  // Set by BrowseDRIVLOG before the window runs; takeAccepted uses it without a null test.
  SqlList* rows = nullptr;
  despatch::DriverLogSelection sel;

 protected:
  int takeAccepted(Control& c) override {
    if (c.name != "GetRecords") return ListWindow::takeAccepted(c);
    // When the entries cannot be taken, the old condition and rows stay.
    if (!takeEntries()) return Level::Notify;
    const auto condition = despatch::driverLogCondition(sel, Date::today());
    window().display();
    rows->setWhere(condition);
    rows->load();
    return Level::Benign;
  }
};

}  // namespace

// Works on the record already in the DRIVLOG buffer and on the current request, since it has no
// parameters; BrowseDRIVLOG hands it to its list as the form to open.
void UpdateDRIVLOG() {
  // The form reads driver records, so the file is held open around it. The inner block makes sure
  // the form and its window are gone before the file is closed.
  RELATE_DRIVFILE.open();
  {
    Window w("Driver Log Record", {0, 0, 300, 230});
    using R = vok::dict::DRIVLOG_Record;
    FormFields f(w, ACCESS_DRIVLOG, DRIVLOG);
    Control& driver = f.entry(&R::DRIVER_CODE, "@n_5b", "Driver Number");
    f.entry(&R::LOG_DATE, "@d6", "Date");
    Control& channel = f.entry(&R::CHANNEL_NUM, "@n3b", "Channel Number");
    channel.tip = "Channel number driver is working on this date.";
    f.text(&R::NOTES, "Notes for the day");
    DriverLogForm form(w, driver, channel);
    // Added before the times are counted below, so the buttons stay outside the "Times" group.
    jobs::addFormButtons(w, form);
    Control& times = w.group("Times", "Times");
    // Control numbers follow the order of declaration, starting at 1. If the group is control 20,
    // the first time control is 21, and the loop below puts everything from 21 to the last one
    // into the group. A control declared between here and the loop would land in it too.
    const int firstTime = w.count() + 1;
    f.entry(&R::LOG_ON, "@t1b", "Log On");
    f.entry(&R::LOG_OFF, "@t1b", "Log Off");
    f.entry(&R::START_WORK, "@t1b", "Start Work");
    f.entry(&R::STOP_WORK, "@t1b", "Stop Work");
    f.entry(&R::FIRST_DESPATCH, "@t1b", "First Despatch");
    f.entry(&R::LAST_DESPATCH, "@t1b", "Last Despatch");
    f.entry(&R::FIRST_PICKUP, "@t1b", "First Pickup");
    f.entry(&R::LAST_DELIVERY, "@t1b", "Last Delivery");
    f.entry(&R::TIME_NOT_WORKING, "@t1b",
            "Total Time Driver spent Not Working during the scope of this log record");
    for (int id = firstTime; id <= w.count(); ++id) w.control(id).parent = times.id;
    form.setFirstField(&driver);
    form.run();
  }
  RELATE_DRIVFILE.close();
}

// Opens on today's records and afterwards shows what the driver and date fields select. The fields
// are declared with empty bindings and tied to the list's selection once the list object exists.
void BrowseDRIVLOG() {
  Window w("Driver Log File", {0, 0, 520, 260});
  auto [locator, clear] = declareLocator(w);
  Control& driver =
      ui::CriteriaFields(w).entry({"SEL_DRIVER:Prompt", "Driver Number", "SEL_DRIVER", Binding(), "@n_5b"});
  Control& from = ui::CriteriaFields(w).entry({"FR_DATE:Prompt", "From Date", "FR_DATE", Binding(), "@d6"});
  Control& to = ui::CriteriaFields(w).entry({"TO_DATE:Prompt", "To Date", "TO_DATE", Binding(), "@d6"});
  // No clear button is declared, and DriverLogList has no branch that would handle one.
  declareSelectionBar(w, {.clear = ClearButton::None});
  Control& list = w.list("List");
  auto buttons = jobs::addListButtons(w, "&Add", "&Edit", "Delete", "Close");
  SqlList rows(w, list, ACCESS_DRIVLOG, "DLG");
  // One header row: a group's name leads the headers of its two columns.
  rows.addColumn("Driver",
                 rows.addSelectField(&dict::DRIVLOG_Record::DRIVER_CODE, dict::DRIVLOG_Record::DRIVER_KEY),
                 "@n_5", 24, 'R');
  rows.addColumn("BR.", rows.addSelectField(&dict::DRIVLOG_Record::BRANCH), "@s3", 18);
  rows.addColumn("Date", rows.addSelectField(&dict::DRIVLOG_Record::LOG_DATE), "@d6", 40);
  rows.addColumn("Ch", rows.addSelectField(&dict::DRIVLOG_Record::CHANNEL_NUM), "@n1", 12, 'C');
  rows.addColumn("Log On", rows.addSelectField(&dict::DRIVLOG_Record::LOG_ON), "@t1b", 24);
  rows.addColumn("Log Off", rows.addSelectField(&dict::DRIVLOG_Record::LOG_OFF), "@t1b", 24);
  rows.addColumn("Pickup/Deliver First", rows.addSelectField(&dict::DRIVLOG_Record::FIRST_PICKUP), "@t1b",
                 24);
  rows.addColumn("Pickup/Deliver Last", rows.addSelectField(&dict::DRIVLOG_Record::LAST_DELIVERY), "@t1b",
                 24);
  rows.addColumn("Working Start", rows.addSelectField(&dict::DRIVLOG_Record::START_WORK), "@t1b", 24);
  rows.addColumn("Working Stop", rows.addSelectField(&dict::DRIVLOG_Record::STOP_WORK), "@t1b", 24);
  rows.addColumn("MDT/PDA On", rows.addSelectField(&dict::DRIVLOG_Record::MDT_LOG_ON), "@t1b", 24);
  rows.addColumn("MDT/PDA Off", rows.addSelectField(&dict::DRIVLOG_Record::MDT_LOG_OFF), "@t1b", 24);
  rows.addColumn("Despatch First", rows.addSelectField(&dict::DRIVLOG_Record::FIRST_DESPATCH), "@t1b", 24);
  rows.addColumn("Despatch Last", rows.addSelectField(&dict::DRIVLOG_Record::LAST_DESPATCH), "@t1b", 24);
  rows.addColumn("Time Off", rows.addSelectField(&dict::DRIVLOG_Record::TIME_NOT_WORKING), "@t1", 24);
  // The opening condition is built from the date alone, not from the selection fields; the first
  // "Get Records" replaces it. The date is read once, when the window opens.
  const auto today = despatch::todaysDriverLogs(Date::today());
  rows.setWhere(today);
  // Column 0 is the driver number, so the list starts in driver order.
  rows.setSort(0);
  rows.setLocator(locator, &clear);
  DriverLogList browse("BrowseDRIVLOG", w, RELATE_DRIVLOG, rows, list);
  // The fields edit members of `browse` directly, so it must exist before this point and outlast
  // the run.
  driver.binding = Binding::local(browse.sel.driver);
  from.binding = Binding::local(browse.sel.from);
  to.binding = Binding::local(browse.sel.to);
  browse.rows = &rows;
  browse.setButtons(buttons);
  // Adding and editing from the list go through UpdateDRIVLOG, so its driver and channel checks
  // apply to them.
  browse.setForm(UpdateDRIVLOG);
  browse.run();
}
