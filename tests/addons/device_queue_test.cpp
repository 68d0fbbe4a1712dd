// The device queue monitor: its filter, its watch on the heartbeat the device servers
// really write, the list and its rights, and the window that queues a job's removal
// from a driver's device.
#include "jobs/despatch/devices/device_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "addons/devices/device_queue_filter.h"
#include "addons/devices/device_queue_windows.h"
#include "devices/server/device_server.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/mdtxout.h"
#include "dictionary/tables/drivfile.h"
#include "platform/base/text_util.h"
#include "services/settings/settings_access.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace std::chrono_literals;

static auto* const deviceQueueTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("addons_device_queue"));

namespace {

using V = std::vector<std::string>;

V queued() {
  return test::column(
      "SELECT CONCAT_WS('/', DRIVER, MDT_ID, MSG_TYPE, MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR, JOB_NO, "
      "SENT_BY, COALESCE(MSG_SENT_TIME, '-'), MSG_DATE_CREATED = CURDATE()) FROM mdtxout ORDER BY REC_ID");
}

class DeviceQueue : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"DRIVFILE", "MDTXOUT", "CONFIG"});
    GLO.LOGIN_ID = "TESTER";
    GLO.MDT_SYSTEM = "Y";
    test::putDeviceDriver(12, "Y");
    test::putDeviceDriver(13, "N");
    test::putDeviceDriver(14, "Y", "ABC", true);  // has left
  }
  void TearDown() override {
    GLO.LOGIN_ID.clear();
    GLO.MDT_SYSTEM.clear();
    test::ScriptedTest::TearDown();
  }
};

}  // namespace

// The queue's rows ("name" of each) the filter picks, in queue order.
static V picked(const addons::QueueFilter& f) {
  table::Rows<dict::MDTXOUT_Record> rows;
  rows.where(f).orderBy(&dict::MDTXOUT_Record::REC_ID);
  V out;
  for (dict::MDTXOUT_Record r{}; rows.next(r);) out.push_back(r.MSG_DATA.clip());
  EXPECT_FALSE(rows.failed()) << rows.error().describe();
  return out;
}

TEST_F(DeviceQueue, TheThreeFiltersPickTheRows) {
  const Date day = Date::fromYmd(2026, 12, 14);
  const Time at1030 = Time::fromHms(10, 30, 0);
  // name, status, driver, created, sent (a sent date without a time: since that day began)
  test::exec(
      "INSERT INTO mdtxout (MSG_TYPE, MSG_DATA, MSG_STATUS_DESCR, DRIVER, MSG_DATE_CREATED, "
      "MSG_TIME_CREATED, "
      "MSG_SENT_DATE, MSG_SENT_TIME) VALUES "
      "('MESSAGE', 'a', 'In PDA', 12, '2026-12-14', '10:00', '2026-12-14', '10:20'), "
      "('MESSAGE', 'b', 'In PDA', 13, '2026-12-14', '09:00', NULL, NULL), "
      "('MESSAGE', 'c', 'In Tracker', 12, '2026-12-13', '22:00', '2026-12-13', '23:00'), "
      "('MESSAGE', 'd', '', 12, '2026-12-13', '17:00', NULL, NULL), "
      "('MESSAGE', 'e', 'In PDA', 12, '2026-12-14', '10:28', NULL, NULL), "
      "('MESSAGE', 'f', '', 12, '2026-12-14', '09:00', '2026-12-14', NULL)");
  struct Case {
    const char* name;
    std::string status;
    int driver, minutes;
    V picked;
  } cases[] = {
      {"nothing", "Any", 0, 0, {"a", "b", "c", "d", "e", "f"}},
      {"all three", "In PDA", 12, 5, {"a"}},
      {"status alone", "In Tracker", 0, 0, {"c"}},
      {"driver alone", "Any", 12, 0, {"a", "c", "d", "e", "f"}},
      {"older than five minutes", "Any", 0, 5, {"a", "b", "c", "d", "f"}},
      {"reaching back before midnight", "Any", 0, 680, {"c", "d"}},
      {"more than a day", "Any", 0, 999, {"d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(picked(addons::deviceQueueFilter(c.status, c.driver, c.minutes, day, at1030)), c.picked);
  }
}

// "Older than" finds the rows stuck since yesterday whatever their hour, and rows that
// were never sent by how long they have waited since they were queued.
TEST_F(DeviceQueue, OlderThanCountsDatesAndUnsentRows) {
  const Date today = Date::today();
  const Time at1030 = Time::fromHms(10, 30, 0);
  auto put = [](const char* name, const Date& created, const char* createdAt, const char* flag,
                std::optional<Date> sent, const char* sentAt) {
    test::exec(
        "INSERT INTO mdtxout (MSG_TYPE, DRIVER, MSG_DATA, MSG_SENT_FLAG, MSG_DATE_CREATED, "
        "MSG_TIME_CREATED, MSG_SENT_DATE, MSG_SENT_TIME) VALUES ('MESSAGE', 12, ?, ?, ?, ?, ?, ?)",
        {std::string(name), std::string(flag), created.toSql(), std::string(createdAt),
         sent ? db::Param(sent->toSql()) : db::Param(), sent ? db::Param(sentAt) : db::Param()});
  };
  put("sent yesterday late", today - 1, "22:00:00", "Y", today - 1, "23:00:00");
  put("sent today early", today, "08:00:00", "Y", today, "09:00:00");
  put("sent just now", today, "10:20:00", "Y", today, "10:28:00");
  put("waiting since yesterday", today - 1, "23:30:00", "N", std::nullopt, "");
  put("waiting an hour", today, "09:30:00", "N", std::nullopt, "");
  put("queued just now", today, "10:29:00", "N", std::nullopt, "");
  EXPECT_EQ(picked(addons::deviceQueueFilter("Any", 0, 5, today, at1030)),
            (V{"sent yesterday late", "sent today early", "waiting since yesterday", "waiting an hour"}));
}

// The monitor watches the value each device server writes on every cycle: a server's
// cycle keeps the line blank, a stopped one raises it at the next check.
TEST_F(DeviceQueue, HeartbeatIsTheOneTheServersWrite) {
  for (auto variant : {devices::Variant::Msglane, devices::Variant::Quillo, devices::Variant::Tarn}) {
    SCOPED_TRACE(static_cast<int>(variant));
    test::emptyTables({"CONFIG"});
    devices::DeviceServer server(variant);
    server.writeHeartbeat();
    addons::HeartbeatWatch watch;
    EXPECT_EQ(watch.tick(), "");  // odd ticks do not check
    EXPECT_EQ(watch.tick(), "");  // the first check: a value, so a server ran
    const std::string value = clip(GET_CONFIG_VALUE(addons::kDeviceServerHeartbeat));
    ASSERT_FALSE(value.empty());
    SET_CONFIG_VALUE(addons::kDeviceServerHeartbeat, "2026-12-14 08:00:01");  // the next cycle
    watch.tick();
    EXPECT_EQ(watch.tick(), "");
    watch.tick();  // no cycle since
    EXPECT_EQ(watch.tick(), "Data Server is NOT running. Last Run 2026-12-14 08:00:01");
  }
  // No server has ever run: the first check warns with an empty value.
  test::emptyTables({"CONFIG"});
  addons::HeartbeatWatch watch;
  watch.tick();
  EXPECT_EQ(watch.tick(), "Data Server is NOT running. Last Run ");
}

TEST_F(DeviceQueue, MonitorListsFiltersAndQueuesARemoval) {
  std::vector<std::size_t> rowCounts;
  auto countRows = [&](Window& w) { rowCounts.push_back(w.listOf(w["List"]).rows.size()); };
  ASSERT_EQ(jobs::queueUnallocate(12, 500), jobs::DeviceRow::Added);
  ASSERT_EQ(jobs::queueJobToDevice(12, 501, Date::today(), Time()), jobs::DeviceRow::Added);
  test::exec("UPDATE mdtxout SET MSG_STATUS_DESCR = 'In PDA' WHERE JOB_NO = 501");
  script.expectWindow("MDT jobs that are incomplete and awaiting responses")
      .check([](Window& w) {
        EXPECT_EQ(w["SEL_STATUS_DESCR"].value, "Any");
        EXPECT_FALSE(w["Delete"].hidden);
      })
      .check(countRows)
      .type("SEL_DRIVER", "13")
      .check(countRows)
      .type("SEL_DRIVER", "12")
      .check(countRows)
      .type("SEL_STATUS_DESCR", "In PDA")
      .check(countRows)
      .type("SEL_STATUS_DESCR", "Any")
      .press("RemoveJob")
      .expectWindow("Remove Job from MDT only")
      .type("DRIVER_NUMBER", "12")
      .type("JOB_NUMBER", "123456")
      .press("OK")
      .check(countRows)
      .press("RemoveJob")
      .type("DRIVER_NUMBER", "14")  // has left: nothing queued, nothing said
      .type("JOB_NUMBER", "7")
      .press("OK")
      .press("RemoveJob")
      .type("DRIVER_NUMBER", "13")  // works without a device: nothing queued
      .type("JOB_NUMBER", "9")
      .press("OK")
      .press("RemoveJob")
      .type("DRIVER_NUMBER", "12")
      .type("JOB_NUMBER", "8")
      .press("Cancel")
      .press("Close");
  BROWSEMDTXOUT();
  expectCleanRun();
  EXPECT_EQ(rowCounts, (std::vector<std::size_t>{2, 0, 2, 1, 3}));
  const V rows = queued();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], "12/UNIT12/UNALLOCATE/N//Unallocate not sent/123456/TESTER/-/1");
}

TEST_F(DeviceQueue, WithoutDeleteMsgTheDeleteButtonIsHidden) {
  test::TestRights rights;
  rights.set("BrowseMDTXOUT", 1);  // Access only
  bool hidden = false;
  script.check([&](Window& w) { hidden = w["Delete"].hidden; }).press("Close");
  BROWSEMDTXOUT();
  EXPECT_TRUE(hidden);
  rights.set("BrowseMDTXOUT", 0);
  script.answer("AccessRestricted", Button::Ok);
  BROWSEMDTXOUT();
  const auto titles = script.titles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "MDT jobs that are incomplete and awaiting responses"),
            1);
}

TEST_F(DeviceQueue, RowAddedAndChangedByHand) {
  script.expectWindow("MDT jobs that are incomplete and awaiting responses")
      .press("Insert")
      .expectWindow("Record Will Be Added")
      .type("MXO:MSG_SENT_FLAG", "N")
      .type("MXO:MSG_TYPE", "MESSAGE")
      .type("MXO:DRIVER", "12")
      .type("MXO:MSG_DATA", "Call the office, please")
      .press("OK")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["List"]).rows.size(), 1u); })
      .choose("List", 0)
      .press("Change")
      .expectWindow("Record Will Be Changed")
      .type("MXO:MSG_STATUS_DESCR", "In Tracker")
      .press("OK")
      .press("Close");
  BROWSEMDTXOUT();
  expectCleanRun();
  EXPECT_EQ(test::column("SELECT CONCAT_WS('/', DRIVER, MSG_TYPE, MSG_SENT_FLAG, MSG_STATUS_DESCR, MSG_DATA) "
                         "FROM mdtxout"),
            (V{"12/MESSAGE/N/In Tracker/Call the office, please"}));
}

// The window's timer: a heartbeat that stands still between two checks raises the line,
// a new one clears it.
TEST_F(DeviceQueue, TimerShowsTheServerStoppedLine) {
  SET_CONFIG_VALUE(addons::kDeviceServerHeartbeat, "2026-12-14 08:00:00");
  script.expectWindow("MDT jobs that are incomplete and awaiting responses")
      .idle(300ms)  // ticks every 20 ms: the value stood still between checks
      .check([](Window& w) {
        EXPECT_EQ(clip(w["INTERFACE_SERVER_MSG"].value),
                  "Data Server is NOT running. Last Run 2026-12-14 08:00:00");
      })
      .press("Close");
  addons::runDeviceQueueMonitor(2);
  expectCleanRun();
}
