/*
 * Shows the queue of messages to devices as a filtered list that reloads on a timer, and provides
 * the form for a single row. The monitor's window and columns are declared first, then a
 * QueueMonitor is created and the controls are bound to its members. From then on a changed
 * criterion, a queued removal and each timer tick go through applyFilter, which rebuilds the
 * filter and reloads the rows.
 */
#include "addons/devices/device_queue_filter.h"
#include "addons/devices/device_queue_windows.h"
#include "dictionary/tables/mdtxout.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Holds the values the criteria controls write into. Its creator has to set rows before the window
// runs, because applyFilter uses the pointer without a test.
class QueueMonitor : public ListWindow {
 public:
  using ListWindow::ListWindow;
  SqlList* rows = nullptr;
  Control* removeJob = nullptr;
  // These starting values, with 0 for the driver and the minutes, filter nothing, so the list
  // opens with the whole queue.
  std::string status = "Any";
  std::int16_t driver = 0;
  std::uint16_t olderThan = 0;
  std::string serverMessage;
  // Lives as long as the window, because a reading can only be judged against the one from an
  // earlier check.
  addons::HeartbeatWatch watch;

  // The clock is read on each call, so the cut-off for old rows moves on with each reload. The
  // filter is set before the load that uses it.
  void applyFilter() {
    const auto f = addons::deviceQueueFilter(status, driver, olderThan, Date::today(), Time::now());
    rows->setWhere(f);
    rows->load();
  }

 protected:
  int takeAccepted(Control& c) override {
    // These names must match those given to the controls in runDeviceQueueMonitor; a control
    // renamed there alone would no longer refresh the list.
    if (c.name == "SEL_STATUS_DESCR" || c.name == "SEL_DRIVER" || c.name == "OLDER_THAN_MIN") {
      applyFilter();
      window().display();
      return Level::Benign;
    }
    if (removeJob && c.id == removeJob->id) {
      window().updateAll();
      addons::RemoveJobFromMDTonly();
      applyFilter();  // the new row shows at once
      window().display();
      return Level::Benign;
    }
    // Whatever is not handled above, such as the list's own buttons, is left to the base class.
    return ListWindow::takeAccepted(c);
  }

  // The list reloads on each tick, but the watch reads the heartbeat only on every second one: at
  // 1500 hundredths that is 15 and 30 seconds.
  int takeTimer() override {
    serverMessage = watch.tick();
    applyFilter();
    window().display();
    return Level::Benign;
  }
};

}  // namespace

void UpdateMDTXOUT() {
  Window w("Update the MDTXOUT File", {0, 0, 420, 360});
  using R = vok::dict::MDTXOUT_Record;
  FormFields f(w, ACCESS_MDTXOUT, MDTXOUT);
  f.shown(&R::REC_ID, "@n_10", "Record ID");
  // Kept so that the form can start on it, as the record ID above is only shown.
  Control& first = f.entry(&R::MSG_SENT_FLAG, "@s1", "Msg Sent Flag");
  f.entry(&R::MSG_SENT_DATE, "@d6", "Msg Sent Date");
  f.entry(&R::MSG_SENT_TIME, "@t4", "Msg Sent Time");
  f.entry(&R::MSG_STATUS, "@s1", "Msg Status");
  f.entry(&R::MSG_STATUS_DESCR, "@s20", "Status Descr.");
  f.entry(&R::MSG_TYPE, "@s10", "Msg Type");
  f.entry(&R::MSG_DATE_CREATED, "@d6", "Date Created");
  f.entry(&R::MSG_TIME_CREATED, "@t4", "Time Created");
  f.entry(&R::RETRY_COUNT, "@n3", "Retry Count");
  f.entry(&R::DRIVER, "@n-6", "Driver Number");
  f.entry(&R::JOB_NO, "@n_10", "Job Number");
  f.entry(&R::MDT_ID, "@s20", "MDT ID");
  f.entry(&R::SENT_BY, "@s12", "Sent By");
  f.entry(&R::MSG_DATA, "@s255", "Msg Data");
  RecordForm form("UpdateMDTXOUT", w, RELATE_MDTXOUT, FormStyle::B, "|MDTXOUT|");
  f.okCancel(form);
  form.setFirstField(&first);
  form.run();
}

void BROWSEMDTXOUT() { vok::addons::runDeviceQueueMonitor(1500); }

void vok::addons::runDeviceQueueMonitor(int timerHundredths) {
  Window w("MDT jobs that are incomplete and awaiting responses", {0, 0, 640, 320});
  // The criteria get empty bindings for now, because the object that holds their values is created
  // further down.
  Control& status = ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "StatusPrompt", "Status", "SEL_STATUS_DESCR", Binding(), vok::addons::kQueueStatusChoices));
  Control& driver =
      ui::CriteriaFields(w).entry({"DriverPrompt", "Driver Number", "SEL_DRIVER", Binding(), "@n_5b"});
  Control& older =
      ui::CriteriaFields(w).entry({"OlderPrompt", "Older than", "OLDER_THAN_MIN", Binding(), "@n3b"});
  w.string("MinutesText", "minutes");
  Control& message = w.string("INTERFACE_SERVER_MSG", "");
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons =
      declareListButtons(w, {.add = "Add", .edit = "Edit", .remove = "Delete Message", .close = "Close"});
  Control& removeJob = w.button("RemoveJob", "Send message to remove a Job from an MDT");
  SqlList rows(w, list, ACCESS_MDTXOUT, "MXO");
  // The result of addSelectField goes straight into addColumn, so a field is selected and given
  // its column in one step.
  rows.addColumn("Created Date", rows.addSelectField(&dict::MDTXOUT_Record::MSG_DATE_CREATED), "@d6b");
  rows.addColumn("Time", rows.addSelectField(&dict::MDTXOUT_Record::MSG_TIME_CREATED), "@t4b");
  rows.addColumn("Retry", rows.addSelectField(&dict::MDTXOUT_Record::RETRY_COUNT), "@n3b");
  rows.addColumn(
      "S", rows.addSelectField(&dict::MDTXOUT_Record::MSG_STATUS, dict::MDTXOUT_Record::STATUS_KEY), "@s1");
  rows.addColumn("Status", rows.addSelectField(&dict::MDTXOUT_Record::MSG_STATUS_DESCR), "@s20");
  rows.addColumn("Type", rows.addSelectField(&dict::MDTXOUT_Record::MSG_TYPE), "@s10");
  rows.addColumn(
      "Sent", rows.addSelectField(&dict::MDTXOUT_Record::MSG_SENT_FLAG, dict::MDTXOUT_Record::SENT_FLAG_KEY),
      "@s1");
  rows.addColumn("Date", rows.addSelectField(&dict::MDTXOUT_Record::MSG_SENT_DATE), "@d6b");
  rows.addColumn("Time", rows.addSelectField(&dict::MDTXOUT_Record::MSG_SENT_TIME), "@t4b");
  rows.addColumn("Driver", rows.addSelectField(&dict::MDTXOUT_Record::DRIVER), "@n-6b");
  rows.addColumn("Unit ID", rows.addSelectField(&dict::MDTXOUT_Record::MDT_ID), "@s20");
  rows.addColumn("Job Number",
                 rows.addSelectField(&dict::MDTXOUT_Record::JOB_NO, dict::MDTXOUT_Record::JOB_NO_KEY),
                 "@n_10b");
  rows.addColumn("Job Date", rows.addSelectField(&dict::MDTXOUT_Record::JOB_DATE), "@d6b");
  rows.addColumn("Ready", rows.addSelectField(&dict::MDTXOUT_Record::TIME_READY), "@t1b");
  rows.addColumn("Sent By", rows.addSelectField(&dict::MDTXOUT_Record::SENT_BY), "@s12");
  rows.addColumn("Message Data", rows.addSelectField(&dict::MDTXOUT_Record::MSG_DATA), "@s255");
  rows.addColumn("Rec. ID",
                 rows.addSelectField(&dict::MDTXOUT_Record::REC_ID, dict::MDTXOUT_Record::REC_ID_KEY),
                 "@n_10");
  rows.setLocator(locator, &clear);
  // Created after the window, list and rows it works on, so it is destroyed before them.
  QueueMonitor browse("BrowseMDTXOUT", w, RELATE_MDTXOUT, rows, list);
  // The limit of 20 just fits the longest choice, "Waiting for Delivery".
  status.binding = Binding::local(browse.status, 20);
  driver.binding = Binding::local(browse.driver);
  older.binding = Binding::local(browse.olderThan);
  // The warning text takes 37 characters and the heartbeat value at most 20, so 57 fit into 60.
  message.binding = Binding::local(browse.serverMessage, 60);
  // Both pointers are set before run, since events may call for them as soon as the window is
  // open.
  browse.rows = &rows;
  browse.removeJob = &removeJob;
  w.timer = timerHundredths;
  browse.setButtons(buttons);
  browse.setForm(&UpdateMDTXOUT);
  browse.setDependencies("|MDTXOUT|");
  browse.protect("Access|Delete Msg");
  browse.restrictControl(1, *buttons.remove, true);
  browse.run();
}
