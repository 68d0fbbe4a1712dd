// The despatcher's actions on one job: taking a driver off it, handing it to another
// driver (three options, and the ways the hand-over is refused or rolled back), and
// the delivery and pick-up entered by hand.
#include "jobs/despatch/jobactions/job_action_windows.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_audit.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/mdtxout.h"
#include "jobs/despatch/boards/allocation_windows.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_booking_fixture.h"
#include "tests/jobs_rules/stage_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const jobActionWindowsTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_job_actions"));

namespace {

using V = std::vector<std::string>;

class JobActionTest : public ScriptedBookingTest {
 protected:
  void SetUp() override {
    ScriptedBookingTest::SetUp();
    reset();
  }
  // Every case starts from empty job, driver and queue tables with devices in use.
  void reset() {
    emptyTables({"INV", "INV_FOJ", "INV_DRIV", "INV_AUDIT", "MDTXOUT", "DRIVFILE", "DRIVLOG"});
    GLO.MDT_SYSTEM = "Y";
    GLO.POD_REQUIRED.clear();
  }
  void TearDown() override {
    GLO.POD_REQUIRED.clear();
    ScriptedBookingTest::TearDown();
  }
  void logOn(std::int16_t driver, Date date) {
    runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE) VALUES (?, ?)",
          {static_cast<int>(driver), date.toSql()});
  }
  // Job 500, charge 90.00, despatched, accepted, picked up and delivered, with two legs
  // delivered as well and a pre-allocation mark.
  void putDespatchedJob() {
    putJob(500, [](dict::INV_Record& j) {
      j.INV_CHG = dec("90.00");
      j.FR_LOC = "PORT";
      j.TO_LOC = "CITY";
      j.TIME_READY = hm(8, 30);
      j.DATE_DESPATCHED = day(2026, 3, 2);
      j.TIME_DESPATCHED = hm(8, 0);
      j.DATE_ACCEPTED = day(2026, 3, 2);
      j.TIME_ACCEPTED = hm(8, 5);
      j.DATE_PICKED_UP = day(2026, 3, 2);
      j.TIME_PICKED_UP = hm(9, 0);
      j.DATE_DELIVERED = day(2026, 3, 2);
      j.TIME_DELIVERED = hm(10, 0);
      j.FR_DATE = day(2026, 3, 2);
      j.FR_TIME = hm(9, 0);
      j.TO_DATE = day(2026, 3, 2);
      j.TO_TIME = hm(10, 0);
      j.POD_NAME = "SMITH";
      j.PRE_ALLOCATED_DRIVER = 9;
    });
    for (std::uint8_t pos : {1, 2})
      putLeg(500, pos, [](dict::INV_FOJ_Record& l) {
        l.TO_DATE = day(2026, 3, 2);
        l.TO_TIME = hm(11, 0);
        l.POD_NAME = "JONES";
      });
  }
  // The job's times as one text, NULLs shown as '-'.
  static std::string jobTimes() {
    return text(
        "SELECT CONCAT_WS('/', COALESCE(TIME_DESPATCHED, '-'), COALESCE(DATE_ACCEPTED, '-'), "
        "COALESCE(TIME_PICKED_UP, '-'), COALESCE(DATE_DELIVERED, '-'), COALESCE(TIME_DELIVERED, '-'), "
        "COALESCE(FR_TIME, '-'), COALESCE(TO_DATE, '-'), POD_NAME, PRE_ALLOCATED_DRIVER) FROM inv WHERE "
        "JOB_NO = 500");
  }
  static std::string legs() {
    return text(
        "SELECT GROUP_CONCAT(CONCAT_WS('/', COALESCE(TO_DATE, '-'), COALESCE(TO_TIME, '-'), POD_NAME) ORDER "
        "BY "
        "POSITION) FROM inv_foj WHERE JOB_NO = 500");
  }
  static std::string shares() {
    return text(
        "SELECT COALESCE(GROUP_CONCAT(CONCAT(DRIVER_CODE, '=', JOB_REVENUE) ORDER BY DRIVER_CODE), '') FROM "
        "inv_driv WHERE JOB_NO = 500");
  }
  // The queued device rows, oldest first.
  static std::vector<std::string> deviceRows() {
    db::Statement st;
    EXPECT_TRUE(
        st.run("SELECT CONCAT_WS('/', DRIVER, MSG_TYPE, MSG_SENT_FLAG, JOB_NO, COALESCE(JOB_DATE, '-'), "
               "COALESCE(TIME_READY, '-'), MDT_ID, COALESCE(MSG_STATUS, ''), MSG_STATUS_DESCR, SENT_BY, "
               "COALESCE(MSG_DATA, ''), MSG_DATE_CREATED = CURDATE()) FROM mdtxout ORDER BY REC_ID"));
    std::vector<std::string> out;
    while (st.fetch()) out.push_back(st.text(1).value_or("<null>"));
    return out;
  }
  static std::string audits() {
    return text(
        "SELECT COALESCE(GROUP_CONCAT(CONCAT_WS('/', JOB_NO, CHANGED_BY, FIELD_CHANGED, VALUE_BEFORE_CHANGE, "
        "VALUE_AFTER_CHANGE, AUD_DATE = CURDATE()) ORDER BY AUD_ID SEPARATOR '|'), '') FROM inv_audit");
  }
};

const char* const kAllTimes =
    "08:00:00.00/2026-03-02/09:00:00.00/2026-03-02/10:00:00.00/09:00:00.00/2026-03-02/SMITH/9";
const char* const kLegsDelivered = "2026-03-02/11:00:00.00/JONES,2026-03-02/11:00:00.00/JONES";

// The board leaves the job line, the job and the driver's log row in the buffers.
void selectLine(std::uint32_t jobNo, std::int16_t driver) {
  INV_DRIV = {};
  INV_DRIV.JOB_NO = jobNo;
  INV_DRIV.DRIVER_CODE = driver;
  DRIVLOG = {};
  DRIVLOG.DRIVER_CODE = driver;
}

// Taken off its last driver, a job waiting for its pick-up loses its times and goes back
// to the board; a delivered one keeps them, and the despatcher is told (the window's note
// says they are cleared). One of two drivers taken off leaves the job and its times to the
// other.
TEST_F(JobActionTest, UnallocationClearsTheJobOnlyWhenItsLastDriverGoes) {
  const char* const kDeliveredKept = "Job 500 is delivered: its times are kept.";
  struct Case {
    const char* name;
    std::vector<std::int16_t> lines;
    const char* mdtSystem;
    const char* device;  // driver 7's MDT_FLAG; "" = driver 7 has left
    bool waiting;        // not picked up yet
    std::string times, legs, shares;
    V rows;
    const char* told = nullptr;
  } cases[] = {
      {"last driver, with a device",
       {7},
       "Y",
       "Y",
       true,
       "-/-/-/-/-/-/-//9",
       "-/-/,-/-/",
       "",
       {"7/UNALLOCATE/N/500/-/-/UNIT7//Unallocate not sent/TESTER//1"}},
      {"last driver, the job delivered: its times stay",
       {7},
       "Y",
       "Y",
       false,
       kAllTimes,
       kLegsDelivered,
       "",
       {"7/UNALLOCATE/N/500/-/-/UNIT7//Unallocate not sent/TESTER//1"},
       kDeliveredKept},
      {"one of two drivers: the other takes the whole charge",
       {7, 8},
       "Y",
       "Y",
       false,
       kAllTimes,
       kLegsDelivered,
       "8=90.00",
       {"7/UNALLOCATE/N/500/-/-/UNIT7//Unallocate not sent/TESTER//1"}},
      {"driver without a device", {7}, "Y", "N", true, "-/-/-/-/-/-/-//9", "-/-/,-/-/", "", {}},
      {"devices not in use", {7, 8}, "N", "Y", false, kAllTimes, kLegsDelivered, "8=90.00", {}},
      {"driver who has left", {7}, "Y", "", true, "-/-/-/-/-/-/-//9", "-/-/,-/-/", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    GLO.MDT_SYSTEM = c.mdtSystem;
    putDevicedDriver(7, *c.device ? c.device : "Y", *c.device ? Date() : day(2026, 1, 31));
    putDespatchedJob();
    if (c.waiting)
      runOk(
          "UPDATE inv SET DATE_PICKED_UP = NULL, TIME_PICKED_UP = NULL, DATE_DELIVERED = NULL, "
          "TIME_DELIVERED = "
          "NULL, POD_NAME = '' WHERE JOB_NO = 500");
    for (auto d : c.lines) putDriverLine(500, d);
    selectLine(500, 7);
    const auto noticesBefore = ThisNetRefresh.received();
    const auto said = script.messages().size();
    script.expectWindow("Un-Allocate Job from Driver")
        .check([](Window& w) {
          EXPECT_EQ(clip(w["INV:FR_LOC"].value), "PORT");
          EXPECT_EQ(clip(left(w["DLG:DRIVER_CODE"].value)), "7");
        })
        .press("&OK");
    if (c.told) script.answer(c.told, Button::Ok);
    UnAllocateJob();
    expectCleanRun();
    EXPECT_EQ(script.messages().size(), said + (c.told ? 1 : 0));
    EXPECT_EQ(jobTimes(), c.times);
    EXPECT_EQ(legs(), c.legs);
    EXPECT_EQ(shares(), c.shares);
    EXPECT_EQ(deviceRows(), c.rows);
    EXPECT_EQ(audits(), "500/TESTER/Unallocate Driver from Job/Driver: 7//1");
    EXPECT_GT(ThisNetRefresh.received(), noticesBefore);
  }
}

// The driver's device row is written in the un-allocation's transaction: when the
// device queue refuses it, the driver stays on the job (and on the device) and no audit
// row tells of a change that did not happen.
TEST_F(JobActionTest, UnallocationWhoseDeviceRowIsRefusedKeepsTheDriverOnTheJob) {
  GLO.MDT_SYSTEM = "Y";
  putDevicedDriver(7, "Y");
  putDespatchedJob();
  putDriverLine(500, 7);
  putDriverLine(500, 8);
  runOk(
      "CREATE TRIGGER refuse_device_rows BEFORE INSERT ON mdtxout FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'the device queue is closed'");
  selectLine(500, 7);
  script.expectWindow("Un-Allocate Job from Driver")
      .press("&OK")
      .answer("Job could not be removed from driver as update failed. Please try again.", Button::Ok);
  UnAllocateJob();
  runOk("DROP TRIGGER refuse_device_rows");
  expectCleanRun();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = 500 AND DRIVER_CODE = 7"), 1);
  EXPECT_EQ(shares(), "7=0.00,8=0.00");
  EXPECT_EQ(jobTimes(), kAllTimes);
  EXPECT_EQ(audits(), "");
  EXPECT_TRUE(deviceRows().empty());
}

TEST_F(JobActionTest, CancellingTheUnallocationWritesNothing) {
  putDevicedDriver(7, "Y");
  putDespatchedJob();
  putDriverLine(500, 7);
  selectLine(500, 7);
  script.expectWindow("Un-Allocate Job from Driver").press("&Cancel");
  UnAllocateJob();
  expectCleanRun();
  EXPECT_EQ(jobTimes(), kAllTimes);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv"), 1);
  EXPECT_EQ(audits(), "");
  EXPECT_TRUE(deviceRows().empty());
}

// The hand-over of job 500 from driver 7 to driver 8 (both with devices, 8 logged on).
class HandOverTest : public JobActionTest {
 protected:
  void SetUp() override {
    JobActionTest::SetUp();
    putJobAndDrivers();
  }
  void putJobAndDrivers() {
    putDevicedDriver(7, "Y");
    putDevicedDriver(8, "Y");
    putDespatchedJob();
    putDriverLine(500, 7);
    logOn(8, day(2026, 3, 2));
    INV = {};  // the window reads the job itself
  }
  void handOver(const char* option, std::int16_t newDriver, const std::string& msg = {},
                const V& answers = {}) {
    auto& s = script.expectWindow("Add New Driver to the Job");
    if (option) s.press(option);
    if (!msg.empty()) s.type("DRIVER_MSG", msg);
    if (newDriver) s.type("NEW_DRIVER", std::to_string(newDriver));
    s.press("&OK");
    for (const auto& text : answers) s.answer(text, Button::Ok);
  }
};

TEST_F(HandOverTest, EachOptionResetsItsTimesAddsTheDriverAndTellsTheDevices) {
  const std::string jobRow = "8/JOB/N/500/2026-03-02/08:30:00.00/UNIT8//Job not sent/TESTER//1";
  const std::string removal = "7/UNALLOCATE/N/500/-/-/UNIT7//Unallocate not sent/TESTER//1";
  struct Case {
    const char* option;
    std::string times;
    V rows;
  } cases[] = {
      {"After Pickup", "08:00:00.00/2026-03-02/09:00:00.00/-/-/09:00:00.00/2026-03-02//0", {jobRow, removal}},
      {"Before Pickup", "08:00:00.00/-/-/-/-/09:00:00.00/2026-03-02//0", {jobRow, removal}},
      {"Message Only",
       kAllTimes,
       {"8/MESSAGE/N/500/2026-03-02/08:30:00.00/UNIT8//Job not sent/TESTER/Take it over at Joe's/1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    reset();
    putJobAndDrivers();
    const auto noticesBefore = ThisNetRefresh.received();
    const auto said = script.messages().size();
    handOver(c.option, 8, "Take it over at Joe's");
    AddNewDriverToJob(500, 7);
    expectCleanRun();
    EXPECT_EQ(script.messages().size(), said);
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
    EXPECT_EQ(jobTimes(), c.times);
    EXPECT_EQ(shares(), "7=45.00,8=45.00");
    EXPECT_EQ(deviceRows(), c.rows);
    EXPECT_EQ(audits(), "500/TESTER/Add Driver to Job//Driver: 8/1");
    EXPECT_GT(ThisNetRefresh.received(), noticesBefore);
  }
}

TEST_F(HandOverTest, RefusalsAndFailuresLeaveTheJobAsItWas) {
  struct Case {
    const char* name;
    std::int16_t newDriver;
    V said;  // the messages, in order
  } cases[] = {
      {"the new driver is not logged on for the job date",
       9,
       {"Driver is not logged on for the job date. Job will not be allocated to driver. Create driver log "
        "record "
        "and try again."}},
      {"the new driver is already on the job: told why, as trying again cannot help",
       7,
       {"Driver 7 is already allocated to job 500. The job was not allocated again."}},
      {"no new driver", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    putJobAndDrivers();
    putDevicedDriver(9, "Y");
    logOn(7, day(2026, 3, 2));
    const auto said = script.messages().size();
    const auto noticesBefore = ThisNetRefresh.received();
    handOver("Before Pickup", c.newDriver, {}, c.said);
    AddNewDriverToJob(500, 7);
    expectCleanRun();
    V texts;
    for (std::size_t i = said; i < script.messages().size(); ++i) texts.push_back(script.messages()[i].text);
    EXPECT_EQ(texts, c.said);
    EXPECT_EQ(jobTimes(), kAllTimes);
    EXPECT_EQ(shares(), "7=0.00");
    EXPECT_TRUE(deviceRows().empty());
    EXPECT_EQ(audits(), "");
    EXPECT_GT(ThisNetRefresh.received(), noticesBefore);
  }
}

TEST_F(HandOverTest, OkWithoutAnOptionAsksForOneAndKeepsTheWindowOpen) {
  script.expectWindow("Add New Driver to the Job")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["HELP1"].value), "In ALL options the new driver will be ADDED to the job.");
        EXPECT_EQ(clip(w["INV:TO_LOC"].value), "CITY");
      })
      .type("NEW_DRIVER", "8")
      .press("&OK")
      .answer("Please select \"New Driver Option\" for this Job.", Button::Ok)
      .press("After Pickup")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["HELP1"].value), "The job will be handed to the New Driver AFTER it has been");
      })
      .press("&OK");
  AddNewDriverToJob(500, 7);
  expectCleanRun();
  EXPECT_EQ(shares(), "7=45.00,8=45.00");
  EXPECT_EQ(deviceRows().size(), 2u);
}

TEST_F(HandOverTest, AJobThatCannotBeReadOpensNoWindow) {
  script.answer("Could not read job number 999. Please try again.", Button::Ok);
  AddNewDriverToJob(999, 7);
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_TRUE(script.opened().empty());
}

TEST_F(HandOverTest, ADriverNumberOfNoCurrentDriverOpensTheSelection) {
  putDevicedDriver(12, "N", day(2026, 1, 31));  // has left
  script.expectWindow("Add New Driver to the Job")
      .press("Message Only")
      .type("NEW_DRIVER", "12")
      .expectWindow("Select Driver")
      .close()
      .check([](Window& w) { EXPECT_EQ(clip(w["NEW_DRIVER"].value), ""); })
      .press("&OK");
  AddNewDriverToJob(500, 7);
  expectCleanRun();
  EXPECT_EQ(shares(), "7=0.00");  // nobody was added
}

// Delivery and pick-up entered by hand.
TEST_F(JobActionTest, DeliveryAndPickupAreWrittenOnlyWhenComplete) {
  const char* const deliveryWarning =
      "You must enter the delivery date/time and the pod name. The job was not updated.";
  struct Case {
    const char* name;
    bool pickup;
    const char* podRequired;
    Date date;
    const char* typedTime;  // nullptr: the proposed 14:35:27.50 stays
    const char* name2;
    std::string stored;   // date/time/name of the job afterwards
    const char* warning;  // nullptr: none
  } cases[] = {
      {"delivery with an apostrophe in the name", false, "Y", day(2026, 3, 3), nullptr, "O'BRIEN",
       "2026-03-03/14:35:27.00/O'BRIEN", nullptr},
      {"no name is fine unless the option asks for one", false, "N", day(2026, 3, 3), "16:10", "",
       "2026-03-03/16:10:00.00/", nullptr},
      {"name required", false, "Y", day(2026, 3, 3), nullptr, "", "-/-/SMITH", deliveryWarning},
      {"delivery without a time", false, "N", day(2026, 3, 3), "", "X", "-/-/SMITH", deliveryWarning},
      {"pick-up", true, "Y", day(2026, 3, 3), "07:45", "", "2026-03-03/07:45:00.00", nullptr},
      {"pick-up without a date", true, "N", Date(), nullptr, "", "-/-",
       "You must enter the pickup date/time. The job was not updated."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    GLO.POD_REQUIRED = c.podRequired;
    putJob(600, [](dict::INV_Record& j) {
      j.POD_NAME = "SMITH";
      j.DATE_DESPATCHED = day(2026, 3, 2);
      j.TIME_DESPATCHED = hm(8, 0);
    });
    putDriverLine(600, 7);  // the board shows a job by its driver line
    const auto said = script.messages().size();
    auto& s = script.expectWindow(c.pickup ? "Update Job Pickup" : "Update Job POD");
    if (c.typedTime) s.type(c.pickup ? "TIME_PICKUP2" : "TIME_DELIVERED2", c.typedTime);
    if (!c.pickup) s.type("POD_NAME2", c.name2);
    s.press("&OK");
    if (c.warning) s.answer(c.warning, Button::Ok);
    const Time proposed = Time::fromHms(14, 35, 27, 50);
    if (c.pickup)
      UpdatePickupTime(600, c.date, proposed);
    else
      UpdatePOD(600, c.date, proposed, c.name2);
    expectCleanRun();
    EXPECT_EQ(script.messages().size(), said + (c.warning ? 1 : 0));
    EXPECT_EQ(GLOBALRESPONSE, c.warning ? response::Cancelled : response::Completed);
    EXPECT_EQ(text(c.pickup ? "SELECT CONCAT_WS('/', COALESCE(DATE_PICKED_UP, '-'), COALESCE(TIME_PICKED_UP, "
                              "'-')) FROM inv WHERE JOB_NO = 600"
                            : "SELECT CONCAT_WS('/', COALESCE(DATE_DELIVERED, '-'), COALESCE(TIME_DELIVERED, "
                              "'-'), POD_NAME) FROM inv WHERE JOB_NO = 600"),
              c.stored);
  }
}

TEST_F(JobActionTest, CancelLeavesTheDeliveryAlone) {
  putJob(600, [](dict::INV_Record& j) { j.POD_NAME = "SMITH"; });
  script.expectWindow("Update Job POD").type("POD_NAME2", "JONES").press("Cancel");
  UpdatePOD(600, day(2026, 3, 3), hm(9, 0), "SMITH");
  expectCleanRun();
  EXPECT_EQ(
      text("SELECT CONCAT_WS('/', COALESCE(DATE_DELIVERED, '-'), POD_NAME) FROM inv WHERE JOB_NO = 600"),
      "-/SMITH");
}

// The desk asks the job's rules on the held job, like the job form: a billed job and one
// cancelled meanwhile are refused in the job form's words, and nothing is written or
// reported done.
TEST_F(JobActionTest, HandEnteredTimesAreRefusedWhereTheJobFormRefusesThem) {
  const char* const billed = "The job has been billed: it can no longer be changed.";
  const char* const gone = "The job is no longer in the database.";
  struct Case {
    const char* name;
    bool pickup;
    Stage stage;  // Cancelled: the job was deleted while the board showed it
    const char* refusal;
  } cases[] = {
      {"delivery of a billed job", false, Stage::Billed, billed},
      {"delivery of a job cancelled meanwhile", false, Stage::Cancelled, gone},
      {"pick-up of a billed job", true, Stage::Billed, billed},
      {"pick-up of a job cancelled meanwhile", true, Stage::Cancelled, gone},
  };
  const char* const jobRow =
      "SELECT COALESCE(MAX(CONCAT_WS('/', COALESCE(DATE_PICKED_UP, '-'), COALESCE(TIME_PICKED_UP, '-'), "
      "COALESCE(DATE_DELIVERED, '-'), COALESCE(TIME_DELIVERED, '-'), POD_NAME)), 'none') FROM inv WHERE "
      "JOB_NO = "
      "600";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    emptyTables({"INV_TRIGGERS"});
    if (c.stage != Stage::Cancelled) putJob(600, [&](dict::INV_Record& j) { reachStage(j, c.stage); });
    putDriverLine(600, 7);
    const std::string before = text(jobRow);
    auto& s = script.expectWindow(c.pickup ? "Update Job Pickup" : "Update Job POD");
    if (!c.pickup) s.type("POD_NAME2", "JONES");
    s.press("&OK").answer(c.refusal, Button::Ok);
    if (c.pickup)
      UpdatePickupTime(600, day(2026, 3, 3), hm(7, 45));
    else
      UpdatePOD(600, day(2026, 3, 3), hm(16, 10), "FIRST POD");
    expectCleanRun();
    EXPECT_EQ(GLOBALRESPONSE, response::Cancelled) << "nothing was written";
    EXPECT_EQ(text(jobRow), before);
    EXPECT_EQ(audits(), "");
    EXPECT_EQ(text("SELECT COUNT(*) FROM inv_triggers"), "0");
  }
}

// A delivery entered on the board leaves what the job form's manual delivery leaves: the
// audit of each delivery field changed and the 'DELIVERY' event the client is told by; a
// correction of the receiver alone is audited and tells no second delivery.
TEST_F(JobActionTest, ADeliveryEnteredByHandIsAuditedAndToldLikeTheJobFormsOne) {
  emptyTables({"INV_TRIGGERS"});
  const std::string by(GLO.LOGIN_ID.clip());
  putJob(600, [](dict::INV_Record& j) { reachStage(j, Stage::PickedUp); });
  putDriverLine(600, 7);
  script.expectWindow("Update Job POD")
      .type("TIME_DELIVERED2", "16:10")
      .type("POD_NAME2", "JONES")
      .press("&OK");
  UpdatePOD(600, day(2026, 3, 3), hm(9, 0), "");
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(audits(), "600/" + by + "/Date Delivered//03/03/2026/1|600/" + by +
                          "/Time Delivered//16:10/1|600/" + by + "/POD Name//JONES/1");
  EXPECT_EQ(text("SELECT GROUP_CONCAT(ACTION) FROM inv_triggers WHERE JOB_NO = 600"), "DELIVERY");

  emptyTables({"INV_AUDIT"});
  script.expectWindow("Update Job POD").type("POD_NAME2", "J JONES").press("&OK");
  UpdatePOD(600, day(2026, 3, 3), hm(16, 10), "JONES");
  expectCleanRun();
  EXPECT_EQ(audits(), "600/" + by + "/POD Name/JONES/J JONES/1");
  EXPECT_EQ(text("SELECT COUNT(*) FROM inv_triggers"), "1") << "the same delivery is told once";
}

// Drivers are given and taken on the board short of billing: a billed job keeps its
// drivers and its delivery; a pick-up is stamped only on a job despatched (a driver line
// without a despatch stamp is not enough).
TEST_F(JobActionTest, DriverChangesAndTheSitePickupStampAskTheJobsRules) {
  const char* const billed = "The job has been billed: it can no longer be changed.";
  putDespatchedJob();
  putDriverLine(500, 7);
  runOk("UPDATE inv SET DATE_BILLED = CURDATE(), INVOICE_BILLED = 12 WHERE JOB_NO = 500");
  logOn(8, day(2026, 3, 2));
  script.answer(billed, Button::Ok).answer(billed, Button::Ok);
  EXPECT_EQ(despatch::takeDriverOffJob(500, 7), despatch::DeskWrite::Refused);
  EXPECT_FALSE(despatch::handJobToDriver({500, 7, 8, "After Pickup", ""}));
  expectCleanRun();
  EXPECT_EQ(jobTimes(), kAllTimes) << "the delivery of a billed job stays";
  EXPECT_EQ(legs(), kLegsDelivered);
  EXPECT_EQ(text("SELECT GROUP_CONCAT(DRIVER_CODE) FROM inv_driv WHERE JOB_NO = 500"), "7");
  EXPECT_TRUE(deviceRows().empty());
  EXPECT_EQ(audits(), "");

  // The site board's pick-up stamp: a billed job keeps its missing pick-up, and so does
  // a job only a driver line holds (it was never despatched); a despatched job is stamped.
  reset();
  putJob(601, [](dict::INV_Record& j) {
    reachStage(j, Stage::Despatched);
    j.DATE_BILLED = Date::today();
  });
  putJob(602, [](dict::INV_Record&) {});
  putDriverLine(602, 7);
  putJob(603, [](dict::INV_Record& j) { reachStage(j, Stage::Despatched); });
  putDriverLine(603, 7);
  script.answer("The job has been billed: it can no longer be changed.", Button::Ok)
      .answer("This job has not been despatched", Button::Ok);
  EXPECT_EQ(despatch::stampPickupNow(601), despatch::DeskWrite::Refused);
  EXPECT_EQ(despatch::stampPickupNow(602), despatch::DeskWrite::Refused);
  EXPECT_EQ(despatch::stampPickupNow(603), despatch::DeskWrite::Done);
  expectCleanRun();
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(COALESCE(TIME_PICKED_UP, '-') ORDER BY JOB_NO) FROM inv WHERE JOB_NO IN "
           "(601, 602)"),
      "-,-");
  EXPECT_EQ(
      text("SELECT DATE_PICKED_UP = CURDATE() AND TIME_PICKED_UP IS NOT NULL FROM inv WHERE JOB_NO = 603"),
      "1");
  EXPECT_EQ(despatch::stampPickupNow(603), despatch::DeskWrite::Refused) << "picked up: left alone";
}

// A job in accounts and a quote that holds a line change drivers on the board as a job in
// operations does: the second of two drivers is taken off after "Are you sure?", and a
// further driver is added with "Message Only".
TEST_F(JobActionTest, DriversAreTakenOffAndAddedOnAJobInAccountsAndOnAQuote) {
  const char* const statuses[] = {"A", "Q"};
  for (const char* status : statuses) {
    SCOPED_TRACE(status);
    reset();
    putDevicedDriver(7, "Y");
    putDevicedDriver(9, "Y");
    putDespatchedJob();
    runOk("UPDATE inv SET STATUS = ? WHERE JOB_NO = 500", {status});
    putDriverLine(500, 7);
    putDriverLine(500, 8);
    logOn(9, day(2026, 3, 2));
    selectLine(500, 7);
    script.expectWindow("Un-Allocate Job from Driver")
        .check([](Window& w) { EXPECT_EQ(w["Sure"].text, "Are you sure?"); })
        .press("&OK");
    UnAllocateJob();
    INV = {};
    script.expectWindow("Add New Driver to the Job")
        .press("Message Only")
        .type("DRIVER_MSG", "Call the office")
        .type("NEW_DRIVER", "9")
        .press("&OK");
    AddNewDriverToJob(500, 8);
    expectCleanRun();
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
    EXPECT_EQ(jobTimes(), kAllTimes) << "a driver stays on the job: its times stay";
    EXPECT_EQ(shares(), "8=45.00,9=45.00");
    EXPECT_EQ(deviceRows(),
              (V{"7/UNALLOCATE/N/500/-/-/UNIT7//Unallocate not sent/TESTER//1",
                 "9/MESSAGE/N/500/2026-03-02/08:30:00.00/UNIT9//Job not sent/TESTER/Call the office/1"}));
    EXPECT_EQ(audits(),
              "500/TESTER/Unallocate Driver from Job/Driver: 7//1|500/TESTER/Add Driver to Job//Driver: 9/1");
    EXPECT_EQ(text("SELECT STATUS FROM inv WHERE JOB_NO = 500"), status);
  }
}

// Windows opened on driver 3's line before another despatcher took driver 3 off write
// nothing when OK is pressed: neither the un-allocation nor the hand-over clears the
// pick-up and delivery the office recorded since, tells a device or audits a change; the
// despatcher is told.
TEST_F(JobActionTest, AWindowOpenedBeforeItsDriverWasTakenOffWritesNothing) {
  const char* const notOnJob = "This job is NOT allocated to driver 3";
  putDevicedDriver(3, "Y");
  putDevicedDriver(8, "Y");
  putDespatchedJob();
  runOk(
      "UPDATE inv SET DATE_PICKED_UP = NULL, TIME_PICKED_UP = NULL, DATE_DELIVERED = NULL, TIME_DELIVERED = "
      "NULL, POD_NAME = '' WHERE JOB_NO = 500");
  putDriverLine(500, 3);
  logOn(8, day(2026, 3, 2));
  EXPECT_EQ(despatch::takeDriverOffJob(500, 3), despatch::DeskWrite::Done);
  runOk(
      "UPDATE inv SET DATE_PICKED_UP = '2026-03-02', TIME_PICKED_UP = '09:40', DATE_DELIVERED = "
      "'2026-03-02', TIME_DELIVERED = '10:15', POD_NAME = 'J SMITH' WHERE JOB_NO = 500");
  runOk("UPDATE inv_foj SET TO_DATE = '2026-03-02', TO_TIME = '10:30', POD_NAME = 'J SMITH'");
  const std::string recordedLegs = legs();
  const V queued = deviceRows();
  const std::string audited = audits();
  ASSERT_EQ(queued.size(), 1u);

  selectLine(500, 3);
  script.expectWindow("Un-Allocate Job from Driver").press("&OK").answer(notOnJob, Button::Ok);
  UnAllocateJob();
  INV = {};
  script.expectWindow("Add New Driver to the Job")
      .press("After Pickup")
      .type("NEW_DRIVER", "8")
      .press("&OK")
      .answer(notOnJob, Button::Ok);
  AddNewDriverToJob(500, 3);
  expectCleanRun();
  EXPECT_EQ(jobTimes(), "-/-/09:40:00.00/2026-03-02/10:15:00.00/-/-/J SMITH/9");
  EXPECT_EQ(legs(), recordedLegs);
  EXPECT_EQ(shares(), "") << "no driver was added";
  EXPECT_EQ(deviceRows(), queued);
  EXPECT_EQ(audits(), audited);
}

// A hand-over window left open on driver 3's line is refused in every option once driver
// 3 is not on the job, and writes nothing: each option would add driver 8. Driver 3 was
// given the job at the desk and his pick-up recorded there, then another despatcher took
// him off while the window stood open (the job is no longer despatched; back on the
// board with its pick-up); or the job is a booked one he never held.
TEST_F(JobActionTest, AHandOverFromADriverNoLongerOnTheJobIsRefusedInEveryOption) {
  const char* const notOnJob = "This job is NOT allocated to driver 3";
  for (const bool wasOnTheJob : {true, false}) {
    for (const char* option : {"After Pickup", "Before Pickup", "Message Only"}) {
      SCOPED_TRACE(std::string(option) + (wasOnTheJob ? ", taken off meanwhile" : ", never held"));
      reset();
      putDevicedDriver(3, "Y");
      putDevicedDriver(8, "Y");
      putJob(500, [](dict::INV_Record& j) {
        j.JOB_DATE = day(2026, 3, 2);
        j.INV_CHG = dec("90.00");
        j.FR_LOC = "PORT";
        j.TO_LOC = "CITY";
        j.TIME_READY = hm(8, 30);
      });
      for (const std::int16_t driver : {3, 8})
        runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (?, '2026-03-02', '07:00')",
              {static_cast<int>(driver)});
      if (wasOnTheJob) {
        script.expectWindow("Allocate Job to Driver")
            .type("DRIVER_NUMBER", "3")
            .type("DATE_ALLOCATED", "02/03/2026")
            .type("TIME_ALLOCATED", "08:00")
            .press("&OK");
        AllocateJob(500);
        script.expectWindow("Update Job Pickup").type("TIME_PICKUP2", "09:40").press("&OK");
        UpdatePickupTime(500, day(2026, 3, 2), hm(9, 40));
        expectCleanRun();
        ASSERT_EQ(shares(), "3=90.00");
        ASSERT_EQ(text("SELECT CONCAT_WS('/', TIME_DESPATCHED, TIME_PICKED_UP) FROM inv WHERE JOB_NO = 500"),
                  "08:00:00.00/09:40:00.00");
      }
      std::string times, lines;
      V queued;
      std::string audited;
      INV = {};
      script.expectWindow("Add New Driver to the Job")
          .press(option)
          .type("DRIVER_MSG", "Take it over at Joe's")
          .type("NEW_DRIVER", "8")
          .check([&](Window&) {
            if (wasOnTheJob) {
              // Another despatcher takes driver 3 off the job at the desk meanwhile.
              despatch::DeskWrite other = despatch::DeskWrite::Failed;
              std::thread desk([&other] {
                other = despatch::takeDriverOffJob(500, 3);
                db::Connection::forThread().disconnect();
              });
              desk.join();
              EXPECT_EQ(other, despatch::DeskWrite::Done);
            }
            times = jobTimes();
            lines = shares();
            queued = deviceRows();
            audited = audits();
          })
          .press("&OK")
          .answer(notOnJob, Button::Ok);
      AddNewDriverToJob(500, 3);
      expectCleanRun();
      EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
      EXPECT_EQ(times, wasOnTheJob ? "-/-/09:40:00.00/-/-/-/-//0" : "-/-/-/-/-/-/-//0")
          << "not despatched, a pick-up recorded kept";
      EXPECT_EQ(lines, "");
      EXPECT_EQ(jobTimes(), times) << "nothing cleared or reset";
      EXPECT_EQ(shares(), "") << "driver 8 was not added";
      EXPECT_EQ(deviceRows(), queued) << "no device was told";
      EXPECT_EQ(audits(), audited);
    }
  }
}

// Two despatchers take driver 3 off job 500 at once. The first is held before its commit
// (another connection holds the end of the device queue) while the second waits for the
// job: the second then finds driver 3 gone, is told, and writes nothing, so the device
// and the audit hear of the change once and driver 4 keeps the whole charge.
TEST_F(JobActionTest, TwoDespatchersTakingOneDriverOffAtOnceTakeItOffOnce) {
  putDevicedDriver(3, "Y");
  putDespatchedJob();
  putDriverLine(500, 3);
  putDriverLine(500, 4);

  HeldDeviceQueue queue;
  // The statements of this database's other sessions running now (a wait at the queue
  // shows in the process list).
  const std::string running =
      "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND COMMAND IN ('Query', "
      "'Execute') AND ID <> CONNECTION_ID() AND INFO NOT LIKE '%PROCESSLIST%'";
  despatch::DeskWrite first = despatch::DeskWrite::Failed;
  std::thread firstDespatcher([&first] {
    GLO.MDT_SYSTEM = "Y";
    GLO.LOGIN_ID = "FIRST";
    first = despatch::takeDriverOffJob(500, 3);
    db::Connection::forThread().disconnect();
  });
  for (int i = 0; i < 500 && count(running + " AND INFO LIKE 'INSERT INTO `mdtxout`%'") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Lets the queue go once the second despatcher waits for the job too (or after ten
  // seconds).
  std::thread release = queue.releaseOnceWaiting(running);
  script.answer("This job is NOT allocated to driver 3", Button::Ok);
  const despatch::DeskWrite second = despatch::takeDriverOffJob(500, 3);
  firstDespatcher.join();
  release.join();
  expectCleanRun();

  EXPECT_EQ(first, despatch::DeskWrite::Done);
  EXPECT_EQ(second, despatch::DeskWrite::Refused);
  EXPECT_EQ(shares(), "4=90.00");
  EXPECT_EQ(jobTimes(), kAllTimes) << "driver 4 keeps the job and its times";
  EXPECT_EQ(deviceRows(), V{"3/UNALLOCATE/N/500/-/-/UNIT3//Unallocate not sent/FIRST//1"});
  EXPECT_EQ(audits(), "500/FIRST/Unallocate Driver from Job/Driver: 3//1");
}

}  // namespace
