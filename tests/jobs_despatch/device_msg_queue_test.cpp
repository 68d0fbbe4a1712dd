// The device message queue rows: the record writers queue only for current drivers with
// a device while devices are in use, each row built afresh with its type's values; the
// operator's inserts keep the typed text as it is; a time synchronisation sorts before
// the day's later rows; sending a job again resets its rows instead of adding one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/mdtxout.h"
#include "jobs/despatch/devices/device_queue.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using namespace vok::test;

// Calls the queue functions directly, with no windows, and compares the mdtxout rows they write.
// The record writers take the driver number, look at the driver's record and the global device
// setting, and answer with a DeviceRow value; the operator inserts are handed the unit and return
// a result that carries the statement text. The resend functions change existing rows, so those
// tests first insert rows that already look sent.
static auto* const deviceMsgQueueTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("despatch_devmsg_queue"));

namespace {

using V = std::vector<std::string>;
using jobs::DeviceRow;

// Every queued row: driver/type/sent/status/status text/job/job date/time ready/device/by/data.
V queued() {
  // The text ends with XREF_NO and then 1 if the row was created today, hence the "/0/1" in the
  // expected rows. Columns that may be NULL are replaced by '-' because CONCAT_WS would drop them
  // and shift the rest.
  return column(
      "SELECT CONCAT_WS('/', DRIVER, MSG_TYPE, MSG_SENT_FLAG, COALESCE(MSG_STATUS, '-'), "
      "COALESCE(MSG_STATUS_DESCR, '-'), COALESCE(JOB_NO, '-'), COALESCE(JOB_DATE, '-'), COALESCE(TIME_READY, "
      "'-'), "
      "COALESCE(MDT_ID, '-'), SENT_BY, CONCAT('[', COALESCE(MSG_DATA, '-'), ']'), COALESCE(XREF_NO, '-'), "
      "MSG_DATE_CREATED = CURDATE()) FROM mdtxout ORDER BY REC_ID");
}

class DeviceQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"DRIVFILE", "MDTXOUT"});
    GLO.LOGIN_ID = "TESTER";
    GLO.MDT_SYSTEM = "Y";
    // Driver 20 is the plain case and each of the others differs from it in one respect: 21 has
    // the flag off, 22 has an end date, 23 has no device type.
    putDeviceDriver(20, "Y", "ABC");
    putDeviceDriver(21, "N", "ABC");
    putDeviceDriver(22, "Y", "ABC", true);
    putDeviceDriver(23, "Y", "");
  }
  void TearDown() override {
    GLO.LOGIN_ID.clear();
    GLO.MDT_SYSTEM.clear();
  }
  // A fixed day in the past, so the job's date cannot be mistaken for the creation date, which is
  // today.
  const Date jobDate = Date::fromYmd(2024, 5, 6);
  const Time ready = Time::fromHms(9, 30, 0);
};

TEST_F(DeviceQueue, RecordWritersQueueOnlyForCurrentDriversWithADeviceWhileDevicesAreInUse) {
  struct Case {
    const char* system;
    std::int16_t driver;
    DeviceRow expected;
  };
  // The setting must be "Y": a blank counts as not in use, just like "N".
  const Case cases[] = {
      {"Y", 20, DeviceRow::Added},     {"Y", 21, DeviceRow::NotWanted},  // works without a device
      {"Y", 22, DeviceRow::NotWanted},                                   // has left
      {"Y", 99, DeviceRow::NotWanted},                                   // unknown
      {"Y", 23, DeviceRow::Added},                                       // no device type: still a job row
      {"N", 20, DeviceRow::NotWanted}, {"", 20, DeviceRow::NotWanted},
  };
  for (const auto& c : cases) {
    GLO.MDT_SYSTEM = c.system;
    // The queue is emptied for each case, so the count is exactly three, one row per writer called
    // below, or zero.
    test::emptyTables({"MDTXOUT"});
    EXPECT_EQ(jobs::queueJobToDevice(c.driver, 7, jobDate, ready, "NEW"), c.expected)
        << c.system << " " << c.driver;
    EXPECT_EQ(jobs::queueUnallocate(c.driver, 7), c.expected) << c.system << " " << c.driver;
    EXPECT_EQ(jobs::queueClearDevice(c.driver, jobDate, jobs::kClearAllDatabase), c.expected);
    EXPECT_EQ(queued().size(), c.expected == DeviceRow::Added ? 3u : 0u);
  }
}

TEST_F(DeviceQueue, EachRecordWriterBuildsItsRowAfreshWithItsTypesValues) {
  // What the thread's buffer held before must not reach the next row.
  MDTXOUT.MSG_DATA = "stale";
  // Would show up as 9 in the first expected row if the buffer were not reset; that row has 0
  // there, and '-' for the job date.
  MDTXOUT.XREF_NO = 9;
  MDTXOUT.JOB_DATE = jobDate;
  ASSERT_EQ(jobs::queueUnallocate(20, 7), DeviceRow::Added);
  ASSERT_EQ(jobs::queueJobToDevice(20, 8, jobDate, ready, "NEW"), DeviceRow::Added);
  // Leaving out the last argument stores empty data, shown as [].
  ASSERT_EQ(jobs::queueJobToDevice(20, 9, jobDate, ready), DeviceRow::Added);
  // A hand-over is queued as a MESSAGE row but carries the job's date, ready time and the "Job not
  // sent" text of a job row.
  ASSERT_EQ(jobs::queueHandOverMessage(20, 10, jobDate, ready, "Take the pallets too"), DeviceRow::Added);
  ASSERT_EQ(jobs::queueClearDevice(20, jobDate, jobs::kClearCompletedJobs), DeviceRow::Added);
  // Returns a plain success value, not a DeviceRow, and its row has no unit: the device field is
  // empty although driver 20 has UNIT20.
  ASSERT_TRUE(jobs::queueDeviceVersionRequest(20));
  EXPECT_EQ(queued(),
            (V{
                "20/UNALLOCATE/N//Unallocate not sent/7/-/-/UNIT20/TESTER/[]/0/1",
                "20/JOB/N//Job not sent/8/2024-05-06/09:30:00.00/UNIT20/TESTER/[NEW]/0/1",
                "20/JOB/N//Job not sent/9/2024-05-06/09:30:00.00/UNIT20/TESTER/[]/0/1",
                "20/MESSAGE/N//Job not sent/10/2024-05-06/09:30:00.00/UNIT20/TESTER/[Take the pallets "
                "too]/0/1",
                "20/CLEARMDT/N//Clear jobs/0/2024-05-06/-/UNIT20/TESTER/[CompletedJobs       ]/0/1",
                "20/PDAVERSION/N///0/-/-//TESTER/[]/0/1",
            }));
}

TEST_F(DeviceQueue, OperatorInsertsKeepTheTypedTextAndTheSyncSortsFirstInItsDay) {
  // The trailing blanks of the unit and the text are cut off, while the apostrophe and the single
  // backslash (doubled here for C++) must be stored unchanged.
  const auto message =
      jobs::insertDeviceMessage(23, "UNIT23  ", jobs::kDeviceMessage, 0, "It's late \\ sorry  ");
  ASSERT_TRUE(message.ok) << message.statement;
  // Inserted after the message but stamped 00:00:02, so ordering by creation date and time puts it
  // in front.
  const auto sync = jobs::insertTimeSync(23, "UNIT23");
  ASSERT_TRUE(sync.ok) << sync.statement;
  EXPECT_EQ(column("SELECT CONCAT_WS('/', MSG_TYPE, JOB_NO, MDT_ID, MSG_DATA, MSG_TIME_CREATED) FROM mdtxout "
                   "ORDER BY MSG_DATE_CREATED, MSG_TIME_CREATED")
                .front(),
            "SYSTEM/0/UNIT23//00:00:02.00");
  EXPECT_EQ(column("SELECT MSG_DATA FROM mdtxout WHERE MSG_TYPE = 'MESSAGE'"), V{"It's late \\ sorry"});
  // Cutting the creation time down to whole seconds must leave it unchanged, which shows that no
  // fraction of a second is stored.
  EXPECT_EQ(column("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'MESSAGE' AND JOB_NO = 0 AND "
                   "MSG_TIME_CREATED = SEC_TO_TIME(FLOOR(TIME_TO_SEC(MSG_TIME_CREATED)))"),
            V{"1"});
  // The readable form of a statement puts the values in place of the question marks: text is
  // quoted with apostrophes and backslashes escaped, an empty Param becomes NULL and numbers stand
  // bare.
  EXPECT_EQ(jobs::statementText("X (?,?,?,?)", {7, "It's \\", db::Param(), 2.5}),
            "X (7,'It\\'s \\\\',NULL,2.5)");
}

TEST_F(DeviceQueue, SendingAJobAgainResetsItsRowsAndAChangedJobItsFirstRow) {
  // Two JOB rows for job 5 with different drivers, plus a MESSAGE row for job 5 and a JOB row for
  // job 6 that must both stay as they are.
  exec(
      "INSERT INTO mdtxout (DRIVER, MSG_TYPE, MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR, JOB_NO, SENT_BY) "
      "VALUES "
      "(20, 'JOB', 'Y', 'A', 'In PDA', 5, 'X'), (21, 'JOB', 'Y', 'A', 'In PDA', 5, 'X'), "
      "(20, 'MESSAGE', 'Y', 'A', 'In PDA', 5, 'X'), (20, 'JOB', 'Y', 'A', 'In PDA', 6, 'X')");
  std::vector<std::uint32_t> rows;
  for (const std::string& id : column("SELECT REC_ID FROM mdtxout WHERE JOB_NO = 5 AND MSG_TYPE = 'JOB'"))
    rows.push_back(static_cast<std::uint32_t>(std::stoul(id)));
  // Just the rows named by id go back to unsent with status and status text blanked; their dates
  // remain NULL.
  ASSERT_TRUE(jobs::resendJobRows(rows));
  const std::string state =
      "SELECT CONCAT_WS('/', DRIVER, MSG_TYPE, JOB_NO, MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR, "
      "COALESCE(JOB_DATE, '-'), COALESCE(TIME_READY, '-')) FROM mdtxout ORDER BY REC_ID";
  EXPECT_EQ(column(state), (V{"20/JOB/5/N///-/-", "21/JOB/5/N///-/-", "20/MESSAGE/5/Y/A/In PDA/-/-",
                              "20/JOB/6/Y/A/In PDA/-/-"}));

  // Marks every row sent again, so the one row reset by the next call stands out.
  exec("UPDATE mdtxout SET MSG_SENT_FLAG = 'Y'");
  EXPECT_TRUE(jobs::requeueChangedJob(5, jobDate, ready));
  // Job 4 has no row to reset, so the answer is false and none is added.
  EXPECT_FALSE(jobs::requeueChangedJob(4, jobDate, ready));
  // Only driver 20's row, the first for job 5, is unsent again and takes the new date and time.
  // Driver 21's row stays sent, its blank status being left from the earlier resend.
  EXPECT_EQ(column(state), (V{"20/JOB/5/N///2024-05-06/09:30:00.00", "21/JOB/5/Y///-/-",
                              "20/MESSAGE/5/Y/A/In PDA/-/-", "20/JOB/6/Y/A/In PDA/-/-"}));
  EXPECT_EQ(queued().size(), 4u);
}

TEST(DeviceResendData, LegAndType) {
  // 'A' ignores the number and sends no leg; '1' and '2' give 001 and 002 whatever number is
  // passed. 'O' and a blank choice use the number padded to three digits, so 7 becomes 007, and 0
  // counts as no leg.
  struct Case {
    char leg;
    int legNo;
    const char* data;
  };
  const Case cases[] = {{'A', 5, ""}, {'1', 0, "001"},  {'2', 9, "002"},  {'O', 7, "007"},
                        {'O', 0, ""}, {' ', 12, "012"}, {'O', 255, "255"}};
  for (const auto& c : cases) EXPECT_EQ(jobs::resendLegData(c.leg, c.legNo), c.data) << c.leg << c.legNo;
  EXPECT_EQ(jobs::resendType('I'), "RESEND IMG");
  EXPECT_EQ(jobs::resendType('T'), "RESEND");
  // With no type chosen the request falls back to the same "RESEND" as 'T'.
  EXPECT_EQ(jobs::resendType(' '), "RESEND");
}

}  // namespace
