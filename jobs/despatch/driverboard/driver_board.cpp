// BrowseDRIVERjobs_STD: the despatcher's board of the drivers logged on for a working
// date (upper list, DRIVLOG) and of the chosen driver's job lines of that day joined to
// their jobs (lower list, INV_DRIV with INV). The board writes nothing itself: its
// buttons call un-allocation, hand-over, time entry, the job form and the device
// windows on this thread with the selection in the INV, INV_DRIV and DRIVLOG buffers.
// It has no timer and does not follow refresh notices: its lists re-read on their
// filters, after the buttons and when the window is resized.
#include "jobs/despatch/driverboard/driver_board.h"

#include <array>
#include <optional>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/inv_misc.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/booking/windows/job_status_column.h"
#include "jobs/despatch/devicemsgs/device_msg_windows.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/despatch/jobactions/job_action_windows.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/open_relations.h"
#include "platform/table/row_read.h"
#include "platform/ui/binding.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;

namespace {

constexpr Color kYellow = rgb(255, 255, 0), kNavy = rgb(0, 0, 128), kRed = rgb(255, 0, 0),
                kBlue = rgb(0, 0, 255), kWhite = rgb(255, 255, 255), kGreen = rgb(0, 128, 0);

// Where the computed cells of the job list stand.
struct JobColumns {
  int signatures, images, docs, date, ready, despatched, accepted, pickedUp, delivered, service, from, to,
      weight, cubic, items, client, puFlag, delFlag, holds;
};

struct BoardControls {
  Control* clearMdt = nullptr;
  Control* removeFromMdt = nullptr;
  Control* branchPrompt = nullptr;
  Control* branch = nullptr;
  Control* workingDate = nullptr;
  Control* incomplete = nullptr;
  std::array<Control*, 4> channels{};
};

// The job of a line, read without disturbing the INV buffer; false when it is gone.
bool readJob(std::uint32_t jobNo, dict::INV_Record& job) {
  const dict::INV_Record kept = INV;
  INV = {};
  INV.JOB_NO = jobNo;
  const bool found = ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) == 0;
  job = INV;
  INV = kept;
  return found;
}

template <class T>
std::string show(const dict::INV_Record& job, T dict::INV_Record::*field, const std::string& picture) {
  const table::TableMeta& meta = ACCESS_INV.meta();
  return Binding::fieldAt(meta, const_cast<dict::INV_Record*>(&job), table::fieldIndexOf(meta, &job, field))
      .display(picture);
}

class DriverJobsBoard : public WindowManager {
 public:
  static constexpr int kDeleteJobRight = 1;  // bit of "Delete Job" in the right-name list

  DriverJobsBoard(Window& w, SqlList& drivers, SqlList& jobs, JobColumns columns, BoardControls c, bool site)
      : WindowManager(site ? "BrowseDRIVERjobs_ZENTA" : "BrowseDRIVERjobs_STD", w),
        drivers_(drivers),
        jobs_(jobs),
        col_(columns),
        c_(c),
        site_(site) {
    openTables(tables());
    // Deleting (cancelling) a job from either edition of the board needs its own right.
    protect(rightNameList({"Access", "Delete Job"}));
    restrictControl(kDeleteJobRight, w["Delete"], false);
    drivers_.onRow = [](ListRow& row, const void* record) { fillDriverRow(row, record); };
    jobs_.onRow = [this](ListRow& row, const void* record) { fillJobRow(row, record); };
  }

  Date workingDate = Date::today();
  std::string incompleteOnly;
  std::array<std::string, 4> channels{"Y", "Y", "Y", "Y"};
  std::string branch;
  FileDrop* branches = nullptr;

 protected:
  int init() override {
    if (!GLO.LOGIN_BRANCH.clip().empty()) branch = GLO.LOGIN_BRANCH.clip();
    if (GLO.HIDE_ACCEPT_TIME == "Y")
      jobs_.model().columns[static_cast<std::size_t>(col_.accepted)].width = 1;  // no room: hidden
    if (GLO.MDT_SYSTEM != "Y") {
      window().hide(*c_.clearMdt);
      window().hide(*c_.removeFromMdt);
    }
    if (!multiBranch() || site_) {
      window().hide(*c_.branchPrompt);
      window().hide(*c_.branch);
    }
    if (site_) {
      // No channels, no branch choice and no device messages; an operator bound to a
      // branch still sees only that branch's drivers and those of no branch.
      for (Control* box : c_.channels) window().hide(*box);
      for (const char* name : {"Resend", "Messages", "Retrieve", "SyncTime"}) window().hide(window()[name]);
      jobs_.model().columns[static_cast<std::size_t>(col_.signatures)].width = 1;
      jobs_.model().columns[static_cast<std::size_t>(col_.images)].width = 1;
    }
    const int level = WindowManager::init();
    if (level != Level::Benign) return level;
    if (branches) branches->attach(*this);
    const auto first =
        despatch::driverLogCondition(Date::today(), multiBranch(), branch, {true, true, true, true});
    drivers_.setWhere(first);
    jobs_.setWhere(table::eq(&dict::INV_DRIV_Record::JOB_NO, 0));
    loadDrivers();
    window().display();
    return level;
  }

  int takeEvent(const Event& e) override {
    if (e.control == driverList().id && drivers_.takeEvent(e)) {
      driverChanged();
      filterJobs();
      window().display();
      return Level::Notify;
    }
    if (e.control == jobList().id && jobs_.takeEvent(e)) {
      takeJobSelection();
      window().display();
      return Level::Notify;
    }
    return WindowManager::takeEvent(e);
  }

  int takeAccepted(Control& c) override {
    const std::string& n = c.name;
    if (&c == c_.workingDate) {
      filterDrivers();  // the operator's branch holds for a typed date too
    } else if (n == "C1" || n == "C2" || n == "C3" || n == "C4" || &c == c_.branch) {
      filterDrivers();
    } else if (&c == c_.incomplete) {
      filterJobs();
    } else if (n == "PreviousDate" || n == "NextDate") {
      workingDate += n == "NextDate" ? 1 : -1;
      // The site board's "Previous date" re-reads the driver list only: the job list
      // keeps the lines it shows until a driver is chosen or the jobs are filtered.
      if (site_ && n == "PreviousDate")
        filterDrivers(false);
      else
        filterDrivers();
    } else if (n == "ClearMdt") {
      if (drivers_.hasSelection()) ClearDriverMDT(DRIVLOG.DRIVER_CODE);
    } else if (n == "AddDriver" || n == "RemoveFromMdt" || n == "RemoveJob") {
      if (jobs_.hasSelection()) checkedLineAction(n);
    } else if (n == "Resend" || n == "Messages" || n == "Retrieve" || n == "SyncTime") {
      deviceAction(n);
    } else if (n == "UpdateDelivery") {
      if (jobs_.hasSelection()) updateDelivery();
    } else if (n == "UpdatePickup") {
      if (jobs_.hasSelection()) updatePickup();
    } else if (n == "Insert" || n == "Change" || n == "Delete") {
      callJobForm(n == "Insert" ? request::Insert : n == "Change" ? request::Change : request::Delete);
    } else if (n == "Close") {
      closeWindow(response::Completed);
      return Level::Benign;
    } else {
      return WindowManager::takeAccepted(c);
    }
    window().display();
    return Level::Benign;
  }

  // A resize re-reads both lists' pages.
  void reset(bool force) override {
    if (!acceptingAll()) {
      drivers_.load();
      jobs_.load();
      takeJobSelection();
    }
    WindowManager::reset(force);
  }

 private:
  // The site edition offers no branch choice: only a login branch limits it.
  bool multiBranch() const { return GLO.MULTI_BRANCH == "Y" && (!site_ || !GLO.LOGIN_BRANCH.clip().empty()); }
  Control& driverList() { return window()["Drivers"]; }
  Control& jobList() { return window()["Jobs"]; }

  // The driver list's filter from the channel boxes, the branch and the working date;
  // an operator with a login branch always sees that branch. The job list follows the
  // driver selected unless `withJobs` is false.
  void filterDrivers(bool withJobs = true) {
    if (!GLO.LOGIN_BRANCH.clip().empty()) branch = GLO.LOGIN_BRANCH.clip();
    std::array<bool, 4> ticked{};
    for (std::size_t i = 0; i < 4; ++i) ticked[i] = channels[i] == "Y";
    const auto c = despatch::driverLogCondition(workingDate, multiBranch(), branch, ticked);
    drivers_.setWhere(c);
    if (withJobs) {
      loadDrivers();
    } else {
      drivers_.load();
      driverChanged();
    }
  }

  void loadDrivers() {
    drivers_.load();
    driverChanged();
    filterJobs();
  }

  // The selected driver's log row whole in DRIVLOG; without one the buffer is cleared.
  // False: nothing is selected.
  bool driverChanged() {
    if (drivers_.hasSelection() && drivers_.fetchSelected()) return true;
    DRIVLOG = {};
    return false;
  }

  void filterJobs() {
    if (drivers_.hasSelection())
      jobs_.setWhere(
          despatch::driverJobsCondition(DRIVLOG.DRIVER_CODE, DRIVLOG.LOG_DATE, incompleteOnly == "Y"));
    else
      jobs_.setWhere(table::eq(&dict::INV_DRIV_Record::JOB_NO, 0));
    jobs_.load();
    takeJobSelection();
  }

  // The selected job line whole in INV_DRIV and its job in INV.
  bool takeJobSelection() {
    if (!jobs_.hasSelection() || !jobs_.fetchSelected()) {
      INV_DRIV = {};
      INV = {};
      return false;
    }
    return readJobIntoBuffer(INV_DRIV.JOB_NO);
  }

  static bool readJobIntoBuffer(std::uint32_t jobNo) {
    INV = {};
    INV.JOB_NO = jobNo;
    return ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) == 0;
  }

  // The three buttons that first look up the job's line: it may have been taken off
  // the driver since the list was read.
  void checkedLineAction(const std::string& n) {
    const std::uint32_t jobNo = INV_DRIV.JOB_NO;
    const std::int16_t driver = INV_DRIV.DRIVER_CODE;
    const table::RowRead line = table::rowExists(ACCESS_INV_DRIV, dict::INV_DRIV_Record::JOB_NO_KEY,
                                                 {static_cast<long long>(jobNo), static_cast<int>(driver)});
    if (!line.failed) {
      if (!line.found) {
        message(despatch::notOnJobText(driver), "Warning", Icon::Information);
      } else if (jobs_.fetchSelected() && readJobIntoBuffer(jobNo)) {
        // The job list may still show another driver's lines than the driver row
        // selected (the site board's "Previous date" leaves it): un-allocation takes
        // off the driver of the line as listed, never the one of the driver list.
        DRIVLOG.DRIVER_CODE = driver;
        if (n == "AddDriver")
          AddNewDriverToJob(jobNo, driver);
        else if (n == "RemoveFromMdt")
          RemoveJobFromMDTonly(jobNo);
        else
          UnAllocateJob();
      }
    }
    jobs_.load();
    takeJobSelection();
    driverChanged();  // the driver row selected back in DRIVLOG
  }

  // The device windows take the entries as typed and leave the board to redraw.
  void deviceAction(const std::string& n) {
    window().updateAll();
    if (!drivers_.hasSelection()) return;
    const std::int16_t driver = DRIVLOG.DRIVER_CODE;
    const bool job = jobs_.hasSelection();
    if (n == "SyncTime") {
      SendTimeSyncMsg(driver);
    } else if (n == "Messages") {
      SendDriverMessage(driver, workingDate, job ? INV.JOB_NO : 0, job ? INV.FR_LOC.clip() : "",
                        job ? INV.TO_LOC.clip() : "");
      drivers_.load();  // the unread-message mark of the day is cleared
      driverChanged();
    } else if (job && n == "Resend") {
      ResendJobToDriver(driver, INV.JOB_NO);
    } else if (job && n == "Retrieve") {
      RequestJobData(driver, INV.JOB_NO);
    }
  }

  void updateDelivery() {
    if (INV.TIME_PICKED_UP.empty()) {
      message("This job has not been pickup up", "Warning", Icon::Exclamation);
      return;
    }
    const Time time = INV.TIME_DELIVERED.empty() ? Time::now() : INV.TIME_DELIVERED;
    const Date date = INV.DATE_DELIVERED.empty() ? Date::today() : INV.DATE_DELIVERED;
    const std::uint32_t jobNo = INV.JOB_NO;
    UpdatePOD(jobNo, date, time, INV.POD_NAME.clip());
    refreshJobRow(jobNo);
  }

  void updatePickup() {
    const std::uint32_t jobNo = INV_DRIV.JOB_NO;
    if (!readJobIntoBuffer(jobNo)) return;
    // A pick-up is entered only for a job despatched to its driver: a driver line alone
    // (the job form's driver-line form adds one without a despatch) is not enough.
    if (const jobrules::Verdict may =
            jobrules::check(jobrules::Road::DespatchDesk, jobrules::Action::PickUp, INV);
        may.reason == jobrules::Reason::NotDespatched) {
      message(std::string(may.message), "Warning", Icon::Exclamation);
      return;
    }
    if (!INV.TIME_PICKED_UP.empty()) return;
    if (site_) {
      // The site edition stamps the pick-up at once, only while the held job still takes
      // it and is not picked up, so another operator's entry is never overwritten.
      (void)despatch::stampPickupNow(jobNo);
    } else {
      UpdatePickupTime(jobNo, Date::today(), Time::now());
    }
    refreshJobRow(jobNo);
  }

  void refreshJobRow(std::uint32_t jobNo) {
    jobs_.refreshSelected();
    readJobIntoBuffer(jobNo);
  }

  void callJobForm(int req) {
    // The button is disabled without the right; an event that reaches here anyway is
    // refused all the same.
    if (req == request::Delete && !allowed(kDeleteJobRight)) return;
    if (req == request::Insert) {
      // Defaults only: the job form numbers the new job itself.
      (void)ACCESS_INV.primeRecord();
    } else {
      if (!jobs_.hasSelection() || !takeJobSelection()) return;
    }
    GLOBALREQUEST = static_cast<std::uint8_t>(req);
    if (site_)
      UpdateINVzenta();
    else
      UPDATEINVSTD();
    const int answer = GLOBALRESPONSE;
    if (req == request::Change && answer == response::Completed) jobs_.refreshSelected();
    jobs_.load();
    takeJobSelection();
    GLOBALRESPONSE = static_cast<std::uint8_t>(answer);
  }

  static void fillDriverRow(ListRow& row, const void* record) {
    const auto& log = *static_cast<const dict::DRIVLOG_Record*>(record);
    db::Statement st;
    if (st.run("SELECT VEH_TYPE, NAME FROM drivfile WHERE DRIVER_CODE = ? AND (START_DATE IS NULL OR "
               "START_DATE <= ?) AND (END_DATE IS NULL OR END_DATE >= ?)",
               {static_cast<int>(log.DRIVER_CODE), log.LOG_DATE.toSql(), log.LOG_DATE.toSql()}) &&
        st.fetch()) {
      row.cells[1].text = clip(db::textOf(st, "VEH_TYPE").value_or(""));
      row.cells[3].text = clip(db::textOf(st, "NAME").value_or("")).substr(0, 25);
    }
    if (!log.UNREAD_MSG.clip().empty()) {
      ListCell& driver = row.cells[0];
      driver.back = kYellow;
      driver.selectedBack = kYellow;
      driver.selectedFore = kNavy;
    }
  }

  void fillJobRow(ListRow& row, const void* record) {
    const auto& line = *static_cast<const dict::INV_DRIV_Record*>(record);
    dict::INV_Record job{};
    if (!readJob(line.JOB_NO, job)) return;
    auto cell = [&row](int column) -> std::string& {
      return row.cells[static_cast<std::size_t>(column)].text;
    };
    const auto flags = despatch::jobDocumentFlags(job.JOB_NO);
    cell(col_.signatures) = flags.signatures;
    cell(col_.images) = flags.images;
    cell(col_.docs) = show(job, &dict::INV_Record::EXT_DOCS, "@s1");
    cell(col_.date) = show(job, &dict::INV_Record::JOB_DATE, "@D5");
    cell(col_.ready) = show(job, &dict::INV_Record::TIME_READY, "@T1B");
    cell(col_.despatched) = show(job, &dict::INV_Record::TIME_DESPATCHED, "@T1B");
    cell(col_.accepted) = show(job, &dict::INV_Record::TIME_ACCEPTED, "@T1B");
    cell(col_.pickedUp) = show(job, &dict::INV_Record::TIME_PICKED_UP, "@T1B");
    cell(col_.delivered) = show(job, &dict::INV_Record::TIME_DELIVERED, "@T1B");
    cell(col_.service) = show(job, &dict::INV_Record::SERVICE, "@s6");
    cell(col_.from) = show(job, &dict::INV_Record::FR_LOC, "@s30");
    cell(col_.to) = site_ ? show(job, &dict::INV_Record::TO_LOC, "@s30") : despatch::jobDestinations(job);
    cell(col_.weight) = show(job, &dict::INV_Record::WEIGHT, "@n8.1B");
    cell(col_.cubic) = show(job, &dict::INV_Record::CUBIC, "@n_7.3B");
    cell(col_.items) = show(job, &dict::INV_Record::ITEMS, "@n4B");
    cell(col_.client) = show(job, &dict::INV_Record::CLIENT_CODE, "@s10");
    // A line that does not hold the job says so: the job is another driver's, or nobody's.
    cell(col_.holds) =
        jobrules::lineWordOf(jobrules::Road::DespatchDesk, line.JOB_NO, line.DRIVER_CODE).value_or("?");
    despatch::JobLateness late;
    const Date today = Date::today();
    if (job.JOB_DATE <= today && (job.TIME_DELIVERED.empty() || job.TIME_PICKED_UP.empty()))
      late = despatch::jobLateness(job, despatch::serviceTimes(job.SERVICE.clip()), today, Time::now());
    cell(col_.puFlag) = late.pickup ? "1" : "";
    cell(col_.delFlag) = late.delivery ? "1" : "";
    for (ListCell& c : row.cells) {
      if (late.delivery) {
        c.fore = kWhite, c.back = kRed, c.selectedFore = kRed, c.selectedBack = kWhite;
      } else if (late.pickup) {
        c.fore = kWhite, c.back = kBlue, c.selectedFore = kBlue, c.selectedBack = kWhite;
      } else {
        c.selectedBack = kGreen;
      }
    }
  }

  // Made at each call: the relation objects are the opening thread's own.
  static std::array<table::RelationAccess*, 8> tables() {
    return {&RELATE_BRANCHES, &RELATE_DRIVFILE, &RELATE_INV_MISC, &RELATE_SERVICE,
            &RELATE_INV,      &RELATE_DRIVLOG,  &RELATE_INV_DRIV, &RELATE_INV_FOJ};
  }

  SqlList& drivers_;
  SqlList& jobs_;
  JobColumns col_;
  BoardControls c_;
  bool site_;
};

}  // namespace

namespace {

void runDriverJobsBoard(bool site) {
  Window w(site ? "Driver Jobs (ZENTA)" : "Driver Jobs", {0, 0, 640, 360});
  BoardControls c;
  c.clearMdt = &w.button("ClearMdt", "Clear Jobs from Driver MDT");
  Control& driverList = w.list("Drivers");
  Control& jobList = w.list("Jobs");
  c.workingDate =
      &ui::CriteriaFields(w).entry({"WorkingDatePrompt", "Working Date", "WORKING_DATE", Binding(), "@d6"});
  // The four channels, in their order, in the working date's row.
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    c.channels[i] = &w.check("C" + n, "Channel " + n, Binding());
    c.channels[i]->tip = "Select drivers on channel " + n;
    c.channels[i]->beside = true;
  }
  w.button("Insert", "Add");
  Control& addDriver = w.button("AddDriver", "Add New Driver on Job");
  addDriver.tip = "Add another driver to this job or Change the driver on the selected job.";
  c.removeFromMdt = &w.button("RemoveFromMdt", "Remove Job from the driver's MDT");
  w.button("RemoveJob", "Remove Job from Driver");
  w.button("Change", "View/Update Selected Job");
  w.button("Delete", "Delete");
  c.branchPrompt = &w.prompt("BranchPrompt", "Branch/Company");
  w.iconButton("PreviousDate", ui::icon::Previous, "Previous date");
  w.iconButton("NextDate", ui::icon::Next, "Next date");
  // The date buttons stand in one row.
  w["NextDate"].beside = true;
  w.button("Resend", "Resend Job to Driver MDT");
  w.button("Messages", "Send/View Driver Messages").tip =
      "send a message to the selected driver and for the selected job";
  w.button("Retrieve", "Retrieve Job Information").tip =
      "Request Job Pickup and Delivery details for the selected job.";
  c.incomplete = &w.check("INCOMPLETE_ONLY",
                          site ? "Display Undelivered Jobs" : "Display Only Undelivered Jobs", Binding());
  c.incomplete->tip = "Display only jobs that are not completed";
  c.branch = &w.dropList("SEL_BRANCH", Binding());
  c.branch->picture = "@s3";
  w.button("UpdateDelivery", "Update Delivery");
  w.button("SyncTime", "Sync time on driver's MDT");
  w.button("UpdatePickup", "Update Pickup");
  w.string("Legend", "Red: delivery overdue.  Blue: pick-up overdue.  Yellow driver: unread message.");
  w.iconButton("Close", ui::icon::Close, "Close");

  SqlList drivers(w, driverList, ACCESS_DRIVLOG, "DLG");
  drivers.addColumn(
      "Driver", drivers.addSelectField(&dict::DRIVLOG_Record::DRIVER_CODE, dict::DRIVLOG_Record::DRIVER_KEY),
      "@n_5", 0, 'R');
  drivers.addComputedColumn("Veh");
  drivers.addColumn("Ch", drivers.addSelectField(&dict::DRIVLOG_Record::CHANNEL_NUM), "@n3", 0, 'R');
  drivers.addComputedColumn("Name");
  drivers.addColumn("Date", drivers.addSelectField(&dict::DRIVLOG_Record::LOG_DATE), "@d6");
  drivers.addColumn("Msg", drivers.addSelectField(&dict::DRIVLOG_Record::UNREAD_MSG), "@s1");
  drivers.addColumn("Branch", drivers.addSelectField(&dict::DRIVLOG_Record::BRANCH), "@s3");

  SqlList jobs(w, jobList, ACCESS_INV_DRIV, "INVD");
  auto computed = [&jobs](const char* header, char align = 'L') {
    jobs.addComputedColumn(header, 0, align);
    return static_cast<int>(jobs.model().columns.size()) - 1;
  };
  const int lineJob = jobs.addSelectField(&dict::INV_DRIV_Record::JOB_NO, dict::INV_DRIV_Record::JOB_NO_KEY);
  jobs.addColumn("Job No.", lineJob, "@n_10", 0, 'R');
  JobColumns col{};
  col.signatures = computed("S", 'C');
  col.images = computed("I", 'C');
  col.docs = computed("D", 'C');
  despatch::explainDocumentFlags(jobs.model().columns, col.signatures, col.images);
  booking::explainExternalDocuments(jobs.model().columns.back());
  col.date = computed("Date");
  col.ready = computed("Rdy");
  col.despatched = computed("Desp");
  col.accepted = computed("Acpt");
  col.pickedUp = computed("P/Up");
  col.delivered = computed("Del");
  col.service = computed("Serv");
  col.from = computed("From");
  col.to = computed("To ...");
  col.weight = computed("Weight", 'R');
  col.cubic = computed("Cubic", 'R');
  col.items = computed("Items", 'R');
  col.client = computed("Client");
  jobs.addColumn("Driver", jobs.addSelectField(&dict::INV_DRIV_Record::DRIVER_CODE), "@n4", 0, 'R');
  jobs.addColumn("Link Job No", lineJob, "@n_10", 0, 'R');
  jobs.addColumn("Link Date", jobs.addSelectField(&dict::INV_DRIV_Record::JOB_DATE), "@d5-");
  col.puFlag = computed("Late P/Up", 'C');
  col.delFlag = computed("Late Del", 'C');
  col.holds = computed("Holds");
  jobs.addSelectField(&dict::INV_DRIV_Record::TRUCK_REG);
  jobs.model().columns[static_cast<std::size_t>(col.accepted)].width = 24;

  DriverJobsBoard board(w, drivers, jobs, col, c, site);
  c.workingDate->binding = Binding::local(board.workingDate);
  c.incomplete->binding = Binding::local(board.incompleteOnly);
  for (std::size_t i = 0; i < 4; ++i) c.channels[i]->binding = Binding::local(board.channels[i]);
  c.branch->binding = Binding::local(board.branch);
  FileDrop branches(*c.branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  board.branches = &branches;
  board.run();
}

}  // namespace

void BrowseDRIVERjobs_STD() { runDriverJobsBoard(false); }
void BrowseDRIVERjobs_ZENTA() { runDriverJobsBoard(true); }
