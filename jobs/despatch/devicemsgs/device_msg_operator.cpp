// The despatcher's messages to a driver's device: a free-text message with the driver's
// message history of the board's day, a request for a job's data, a job sent again,
// and a clock synchronisation. Each window writes its rows when its send button is
// pressed and then closes, whether the writing worked or not.
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/reads/drivlog.h"
#include "dictionary/reads/drivmsghist.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivmsghist.h"
#include "jobs/despatch/devicemsgs/device_msg_windows.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/logons/logon_records.h"
#include "jobs/rules/device_has.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

constexpr std::size_t kMessageLength = 250;  // what the message history keeps of a message

// The driver the message goes to must be current (a driver who left or is unknown gets
// nothing, silently) and have a device type.
bool driverCanReceive(std::int16_t driver) {
  if (!jobs::readCurrentDriver(driver)) return false;
  if (DRIVFILE.MDT_TYPE.empty()) {
    message("Driver does not have an appropriate device to send message to.", "Information",
            Icon::Information);
    return false;
  }
  return true;
}

bool reportFailure(const jobs::DeviceSql& sent, std::string_view caption) {
  if (!sent.ok) message("SQL error in statement: " + sent.statement, caption, Icon::Exclamation);
  return sent.ok;
}

constexpr std::string_view kStatementCaption = "SQL statement";

// One window of the family: the send button runs send() and closes the window; Cancel
// closes it without writing.
class DeviceMessageWindow : public WindowManager {
 public:
  DeviceMessageWindow(std::string procedure, Window& w, Control& send, Control& cancel,
                      std::function<void()> sendAction)
      : WindowManager(std::move(procedure), w), send_(send), action_(std::move(sendAction)) {
    setCancelControl(&cancel);
  }

 protected:
  int takeAccepted(Control& c) override {
    if (c.id != send_.id) return WindowManager::takeAccepted(c);
    if (!takeEntries()) return Level::Notify;
    action_();
    closeWindow(response::Completed);
    return Level::Notify;
  }

 private:
  Control& send_;
  std::function<void()> action_;
};

// SendDriverMessage's window: the driver code entry looks a typed driver up, and the
// history list reads the day's messages as the window opens.
class DriverMessageWindow : public DeviceMessageWindow {
 public:
  DriverMessageWindow(Window& w, Control& send, Control& cancel, std::function<void()> sendAction,
                      Control& driverEntry, std::int16_t& driver, SqlList& history)
      : DeviceMessageWindow("SendDriverMessage", w, send, cancel, std::move(sendAction)),
        driverEntry_(driverEntry),
        driver_(driver),
        history_(history) {}

 protected:
  int open() override {
    const int level = DeviceMessageWindow::open();
    history_.load();
    return level;
  }

  int takeEvent(const Event& e) override {
    if (history_.takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
    return DeviceMessageWindow::takeEvent(e);
  }

  int takeAccepted(Control& c) override {
    if (c.id == driverEntry_.id && driver_ != 0 && !despatch::readDriverRecord(driver_)) {
      GLOBALREQUEST = request::Select;
      SELECTDRIVFILE();
      if (GLOBALRESPONSE != response::Completed) {
        select(driverEntry_);
        return Level::Notify;
      }
      driver_ = DRIVFILE.DRIVER_CODE;
      window().display(driverEntry_);
      return Level::Benign;
    }
    return DeviceMessageWindow::takeAccepted(c);
  }

 private:
  Control& driverEntry_;
  std::int16_t& driver_;
  SqlList& history_;
};

void addSendButtons(Window& w, const char* sendText, Control*& send, Control*& cancel) {
  send = &w.button("Send", sendText);
  send->isDefault = true;
  cancel = &w.button("Cancel", "&Cancel");
}

}  // namespace

std::string driverMessageOpening(std::uint32_t jobNo, std::string_view fromSuburb,
                                 std::string_view toSuburb) {
  if (jobNo == 0) return {};
  return "Re Job: " + std::to_string(jobNo) + "  " + clip(fromSuburb) + " --> " + clip(toSuburb) + "\r\n";
}

void SendDriverMessage(std::int16_t driver, Date boardDate, std::uint32_t jobNo, std::string_view fromSuburb,
                       std::string_view toSuburb) {
  std::int16_t driverCode = driver;
  std::uint32_t job = jobNo;
  std::string text = driverMessageOpening(jobNo, fromSuburb, toSuburb);
  {
    // The despatcher is reading the driver's messages of the day now.
    using Log = dict::DRIVLOG_Record;
    (void)table::updateWhere<Log>(
        {table::set(&Log::UNREAD_MSG, "")},
        table::eq(&Log::DRIVER_CODE, driver) && table::eq(&Log::LOG_DATE, boardDate));
  }
  RELATE_DRIVMSGHIST.open();
  {
    Window w("Send Driver a Message", {0, 0, 360, 260});
    Control& driverEntry = ui::CriteriaFields(w).entries(
        {{"DRIVER_CODE:Prompt", "Driver Code", "DRIVER_CODE", Binding::local(driverCode), "@n_5b"},
         {"JOB_NO:Prompt", "Message relates to Job Number", "JOB_NO", Binding::local(job), "@n_10b"}});
    Control& group = w.group("MessageGroup", "Message to send to driver");
    Control& box = w.text("DRIVER_MSG", Binding::local(text));
    box.parent = group.id;
    Control *send = nullptr, *cancel = nullptr;
    addSendButtons(w, "&Send Msg", send, cancel);
    Control& historyGroup = w.group("HistoryGroup", "Message History for the selected date");
    Control& list = w.list("List");
    list.parent = historyGroup.id;
    SqlList history(w, list, ACCESS_DRIVMSGHIST, "DMH");
    history.addColumn(
        "Driver",
        history.addSelectField(&dict::DRIVMSGHIST_Record::DRIVER_CODE, dict::DRIVMSGHIST_Record::DRIVER_KEY),
        "@n5", 24, 'R');
    history.addColumn("Date", history.addSelectField(&dict::DRIVMSGHIST_Record::MSG_DATE), "@d6", 40);
    history.addColumn("Time", history.addSelectField(&dict::DRIVMSGHIST_Record::MSG_TIME), "@t1", 24);
    history.addColumn(
        "Job No.",
        history.addSelectField(&dict::DRIVMSGHIST_Record::JOB_NO, dict::DRIVMSGHIST_Record::JOB_KEY), "@n_10",
        40, 'R');
    history.addColumn("Created by", history.addSelectField(&dict::DRIVMSGHIST_Record::CREATED_BY), "@s12",
                      48);
    history.addColumn("Message", history.addSelectField(&dict::DRIVMSGHIST_Record::MSG_TEXT), "@s250", 200);
    history.addColumn(
        "Rec ID",
        history.addSelectField(&dict::DRIVMSGHIST_Record::REC_ID, dict::DRIVMSGHIST_Record::PRIMARY_KEY),
        "@n_10", 40, 'R');
    if (boardDate.empty())  // no board day: no message is of it
      history.setNoRows();
    else
      history.setWhere(table::eq(&dict::DRIVMSGHIST_Record::DRIVER_CODE, static_cast<int>(driver)) &&
                       table::eq(&dict::DRIVMSGHIST_Record::MSG_DATE, boardDate));
    history.setSort(2);

    auto sendMessage = [&] {
      if (!driverCanReceive(driverCode)) return;
      // Values go to the database bound, so the text needs no escaping and is kept as
      // typed, up to what the history holds.
      const std::string typed = clip(text.substr(0, kMessageLength));
      const std::vector<db::Param> values = {static_cast<int>(DRIVFILE.DRIVER_CODE),
                                             Date::today().toSql(),
                                             Time::now().toSql().substr(0, 8),
                                             static_cast<long long>(job),
                                             GLO.LOGIN_ID.clip(),
                                             typed};
      const char* const keep =
          "INSERT INTO drivmsghist (DRIVER_CODE,MSG_DATE,MSG_TIME,JOB_NO,CREATED_BY,MSG_TEXT) VALUES "
          "(?,?,?,?,?,?)";
      db::Statement st;
      if (!st.run(keep, values)) {
        message("SQL error in statement: " + jobs::statementText(keep, values), "", Icon::Exclamation);
        return;
      }
      reportFailure(
          jobs::insertDeviceMessage(driverCode, DRIVFILE.MDT_ID.view(), jobs::kDeviceMessage, job, typed),
          kStatementCaption);
    };
    DriverMessageWindow manager(w, *send, *cancel, sendMessage, driverEntry, driverCode, history);
    manager.setFirstField(&box);
    manager.run();
  }
  RELATE_DRIVMSGHIST.close();
}

void RequestJobData(std::int16_t driver, std::uint32_t jobNo) {
  std::uint32_t job = jobNo;
  std::string leg;
  std::uint8_t legNo = 0;
  std::string dataType = "T";
  Window w("Send Driver a Message", {0, 0, 300, 190});
  ui::CriteriaFields(w).entry(
      {"JOB_NO:Prompt", "Request Job Data from MDT for Job No.", "JOB_NO", Binding::local(job), "@n_10"});
  Control& legs = w.option("STD_LEG", "Information for ALL legs", Binding::local(leg));
  w.radio(legs, "LegAll", "All Job Legs", "A");
  w.radio(legs, "LegFirst", "First Leg (Pickup)", "1");
  w.radio(legs, "LegSecond", "Second Leg", "2");
  w.radio(legs, "LegOther", "Other Leg (specify No.)", "O");
  w.entry("LEG_NO", Binding::local(legNo), "@n3b");
  Control& kind = w.option("DATA_TYPE", "", Binding::local(dataType));
  w.radio(kind, "DataTimes", "Times, Dates  and Signatures", "T");
  w.radio(kind, "DataImages", "Images and Photographs", "I");
  Control *send = nullptr, *cancel = nullptr;
  addSendButtons(w, "&Send Request", send, cancel);
  DeviceMessageWindow manager("RequestJobData", w, *send, *cancel, [&] {
    if (!driverCanReceive(driver)) return;
    const char legChoice = leg.empty() ? ' ' : leg.front();
    const char typeChoice = dataType.empty() ? ' ' : dataType.front();
    reportFailure(jobs::insertDeviceMessage(driver, DRIVFILE.MDT_ID.view(), jobs::resendType(typeChoice), job,
                                            jobs::resendLegData(legChoice, legNo)),
                  kStatementCaption);
  });
  manager.run();
}

namespace {

// The job goes again only to the drivers who hold it (jobrules::jobResend): each one's
// current job row is sent again, never the row of a driver taken off or handed over from,
// nor an outdated one; the board's driver, holding it without a job row to send again,
// gets one. A driver who does not hold the job is told so and gets nothing.
void resendJob(std::int16_t driver, const std::string& mdtId, std::uint32_t jobNo) {
  std::optional<jobrules::JobResend> resend;
  jobs::DeviceSql added{true, {}};
  db::Work work;
  dict::INV_Record stored;
  if (work.ok() && work.step(!jobrules::lockJob(jobNo, stored).failed)) {
    resend = jobrules::jobResend(jobrules::Road::DespatchDesk, jobNo, driver);
    if (work.step(resend.has_value()) && work.step(jobs::resendJobRows(resend->rows)) && resend->needsRow) {
      added = jobs::insertDeviceMessage(driver, mdtId, jobs::kDeviceJob, jobNo, {});
      (void)work.step(added.ok);
    }
  }
  if (!work.finish()) {
    if (!reportFailure(added, kStatementCaption)) return;
    message("Job " + std::to_string(jobNo) + " could not be sent again. Please try again.", "Information",
            Icon::Exclamation);
    return;
  }
  if (resend && !resend->holds)
    message("Driver " + std::to_string(driver) + " does not hold job " + std::to_string(jobNo) +
                ": it is not sent to his device.",
            "Information", Icon::Information);
}

}  // namespace

void ResendJobToDriver(std::int16_t driver, std::uint32_t jobNo) {
  std::uint32_t job = jobNo;
  Window w("Resend Job to Driver", {0, 0, 240, 80});
  ui::CriteriaFields(w).entry(
      {"JOB_NO:Prompt", "Resend this Job To Driver", "JOB_NO", Binding::local(job), "@n_10"});
  Control *send = nullptr, *cancel = nullptr;
  addSendButtons(w, "&Re-Send Job to Driver", send, cancel);
  DeviceMessageWindow manager("ResendJobToDriver", w, *send, *cancel, [&] {
    if (!driverCanReceive(driver)) return;
    resendJob(driver, DRIVFILE.MDT_ID.clip(), job);
  });
  manager.run();
}

void SendTimeSyncMsg(std::int16_t driver) {
  std::int16_t driverCode = driver;
  Window w("Synchronise Time on MDT", {0, 0, 220, 80});
  ui::CriteriaFields(w).entry({"DRIVER_CODE:Prompt", "Send Sync message to driver", "DRIVER_CODE",
                               Binding::local(driverCode), "@n_5b"});
  Control *send = nullptr, *cancel = nullptr;
  addSendButtons(w, "&Send Sync Time", send, cancel);
  DeviceMessageWindow manager("SendTimeSyncMsg", w, *send, *cancel, [&] {
    if (!driverCanReceive(driverCode)) return;
    reportFailure(jobs::insertTimeSync(driverCode, DRIVFILE.MDT_ID.view()), kStatementCaption);
  });
  manager.run();
}
