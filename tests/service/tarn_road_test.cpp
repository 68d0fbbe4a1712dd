// tarnCon against a fleet system of our own on loopback TCP: the login (its password
// never logged), the device's log-on packet, the job sent in the fleet envelope, the
// fleet's delivery reports and job statuses, a signature as a device message, a leg
// delivered by its stop number as sent, and the reconnect after the fleet system closed
// the link.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "devices/fleet/fleet_server.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/rules/job_roads.h"
#include "platform/service/stop_signal.h"
#include "tests/service/device_fixture.h"
#include "tests/service/fake_fleet_peer.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

// Runs during static initialisation, so the environment is registered before the test runner
// starts. GoogleTest takes ownership of it and deletes it after its tear-down, which is why
// nothing here frees the pointer.
static auto* const tarnRoadTestEnv = ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace {

// The tests build the peer first, because the settings file needs its port, then the server, then
// the link that works on that server. Destruction runs in the opposite order, so the link goes
// while its server still exists.
class TarnRoad : public DeviceServerTest {
 protected:
  // The stop signal is reset through a static call, so it would otherwise carry over from one test
  // to the next. Deleting the LastCycle row lets heartbeat() tell a cycle that wrote one from a
  // cycle that did not.
  void SetUp() override {
    DeviceServerTest::SetUp();
    service::StopSignal::reset();
    runOk("DELETE FROM config WHERE PARAMETERNAME = 'MDTServer.LastCycle'");
  }
  std::string writeSettings(int port, unsigned mode = 0600) {
    const auto path = dir.path / "netdemo.ini";
    std::ofstream f(path);
    f << "[NetSimpleClient]\nServer=127.0.0.1\nPort=" << port
      << "\nAutoAddCRLF=1\nAsynchronousOpen=1\nLoginID=FLEETUSER\nLoginPassword=s3cret-pass\n";
    // Closing flushes the text before the path is handed on. The chmod then sets the exact bits,
    // whatever the umask gave the file when it was created.
    f.close();
    ::chmod(path.c_str(), mode);
    return path.string();
  }
  // One call is one pass of the link, with fresh steps, so nothing gathered in them reaches the
  // next pass. The tests rely on this when they count tries by cycles.
  void cycle(FleetLink& link) {
    service::CycleSteps steps;
    link.cycle(steps);
  }
  static bool has(const std::vector<std::string>& lines, const std::string& prefix) {
    // A reverse search from position 0 can match only at the start of the line, so this is a
    // starts-with test. An empty list gives false.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  std::string heartbeat() {
    return text("SELECT PARAMETERVALUE FROM config WHERE PARAMETERNAME = 'MDTServer.LastCycle'");
  }
};

// The job is allocated before the link exists, so its row is already queued when the device logs
// on. After that each stage sends packets, waits for them to arrive, runs one cycle and checks
// both the database and the lines the peer received.
TEST_F(TarnRoad, JobGoesToTheFleetSystemAndItsReportsCompleteIt) {
  putDeviceDriver(7, "GPP");
  putTodaysJob(1003);
  // Stop 3 is an extra leg, whose delivery is checked in inv_foj. Stop 2 is the job's own
  // delivery, checked in inv. The packets further down use both numbers.
  putLeg(1003, 3, [](auto& l) {
    l.TO_DET1 = "Second drop";
    l.TO_LOC = "RYDE";
  });
  loadJob(1003);
  ASSERT_TRUE(despatch::allocateJobToDriver(1003, 7, Date::today(), Time::now()));
  // This id ties the exchange together: it goes out in the envelope after "T+" and comes back as
  // the last field of the fleet's 2T reports.
  const long long jobRow = number("SELECT REC_ID FROM mdtxout WHERE JOB_NO = 1003 AND MSG_TYPE = 'JOB'");

  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  server.delayBetweenJobs = 0;
  FleetLink link(server, writeSettings(fleet.port()));

  cycle(link);  // not connected: the reconnect opens the link and logs in
  ASSERT_TRUE(link.connected());
  ASSERT_TRUE(fleet.accept());
  // The whole list is compared, so a job sent before the device logged on would fail here as well
  // as a wrong login.
  EXPECT_EQ(fleet.lines(), std::vector<std::string>{"FLEETUSER,s3cret-pass"});
  EXPECT_EQ(heartbeat(), "<no row>") << "no heartbeat while disconnected";
  const std::string log = fileText(server.logFileName());
  EXPECT_NE(log.find("connection down, attempting to reconnect"), std::string::npos);
  // Finding the masked line proves that the login was logged at all; without it, the missing
  // password below would prove nothing.
  EXPECT_NE(log.find("FLEETUSER,********"), std::string::npos);
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << "the password is never logged";

  // The device logs on through the fleet system.
  fleet.send("UNIT7,2S,01\\l\r\n");
  // Delivery over the socket is not immediate. A cycle run without this wait could find nothing to
  // read and the checks after it would fail by chance.
  ASSERT_TRUE(link.waitForData(5000));
  cycle(link);
  EXPECT_NE(heartbeat(), "<no row>");
  // Each call of lines() gives what came since the one before, so the batch is kept here for the
  // several checks that follow.
  const auto sent = fleet.lines();
  EXPECT_EQ(number("SELECT COUNT(*) FROM drivlog WHERE DRIVER_CODE = 7 AND MDT_LOG_ON IS NOT NULL"), 1);
  EXPECT_TRUE(has(sent, "20,UNIT7,2,T+")) << "control rows in the text envelope";
  // With a row id of 12 the line must start "20,UNIT7,2,T+12+2+MsgType=J|JobID=1003|JobNo=1003|".
  const std::string jobPrefix =
      "20,UNIT7,2,T+" + std::to_string(jobRow) + "+2+MsgType=J|JobID=1003|JobNo=1003|";
  // Has to stop the test on failure: the search below dereferences its result, which would be
  // end() if no line matched. The conditional keeps back() off an empty list.
  ASSERT_TRUE(has(sent, jobPrefix)) << (sent.empty() ? "" : sent.back());
  const std::string job =
      *std::find_if(sent.begin(), sent.end(), [&](auto& l) { return l.rfind(jobPrefix, 0) == 0; });
  EXPECT_NE(job.find("|Adr1=Unit 4; 10 Main St|"), std::string::npos) << "a comma would split the envelope";
  // Stop 3 goes out padded to three digits, as 003, while the fleet's delivery packet below names
  // it as plain 3.
  EXPECT_NE(job.find("|AtPos=003|Act=D|"), std::string::npos) << "the leg by its stop number";
  EXPECT_TRUE(has(sent, "19,,4")) << "keep-alive";
  // The three columns are read as one string: flag Y, status X, then the description.
  EXPECT_EQ(text("SELECT CONCAT(MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR) FROM mdtxout WHERE REC_ID = ?",
                 {jobRow}),
            "YXJob sent to MDT");

  // One write, so that all of it is there when the cycle reads.
  fleet.send("UNIT7,2T,05,,," + std::to_string(jobRow) + "\\l\r\n" + "UNIT7,2T,06,,," +
             std::to_string(jobRow) + "\\l\r\nUNIT7,2J,01,,,1003\\l\r\nUNIT7,2J,02,,,1003\\l\r\n" +
             "UNIT7,2MsgType=BINARY|JobID=1003|AtPos=2|FileType=SIGNATURE|FileExt=gif|Content=" + kGifBase64 +
             "\\l\r\n");
  ASSERT_TRUE(link.waitForData(5000));
  cycle(link);
  // The 2T packets name the queue row and the 2J packets name the job number. After the whole
  // batch the row's status has moved from X to A.
  EXPECT_EQ(text("SELECT CONCAT(MSG_STATUS, MSG_STATUS_DESCR) FROM mdtxout WHERE REC_ID = ?", {jobRow}),
            "AWaiting for Delivery");
  const std::string today = Date::today().toSql();
  EXPECT_EQ(text("SELECT DATE_ACCEPTED FROM inv WHERE JOB_NO = 1003"), today)
      << "the acceptance has its date";
  EXPECT_EQ(text("SELECT DATE_PICKED_UP FROM inv WHERE JOB_NO = 1003"), today) << "the pick-up has its date";
  // Job 1003 and AtPos=2 make the name 1003_002.gif, the stop padded to three digits. Comparing
  // with the raw bytes shows that the Base64 content was decoded before it was written.
  EXPECT_EQ(fileText(dir.path / "signatures" / "0" / "1" / "1003_002.gif"), kGifBytes);

  // The field after the job number is the stop, and the one after that the receiver's name. Once
  // both stops are delivered the job has no rows left on the device queue.
  fleet.send("UNIT7,2J,04,,,1003,3,LEG PERSON\\l\r\nUNIT7,2J,04,,,1003,2,J SMITH\\l\r\n");
  ASSERT_TRUE(link.waitForData(5000));
  cycle(link);
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', POD_NAME, TO_DATE) FROM inv_foj WHERE JOB_NO = 1003 AND POSITION = 3"),
      "LEG PERSON|" + today);
  EXPECT_EQ(text("SELECT CONCAT_WS('|', POD_NAME, DATE_DELIVERED, TO_DATE) FROM inv WHERE JOB_NO = 1003"),
            "J SMITH|" + today + "|" + today);
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = 1003"), 0);

  // The fleet system closes the link: the next cycle reconnects and logs in again.
  fleet.drop();
  // This single cycle has to notice the closed link, open a new one and log in; accept() then
  // takes the second connection.
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  EXPECT_TRUE(has(fleet.lines(), "FLEETUSER,s3cret-pass"));
}

// With a retry limit of 2 the row's count goes 0, 1, 2 while the job is sent again. The next cycle
// in which the row is due removes it and gives the job back.
TEST_F(TarnRoad, UnconfirmedJobsAreSentAgainThenGivenBack) {
  putDeviceDriver(7, "GPP");
  putTodaysJob(1004);
  putDriverLine(1004, 7, "100");
  // The job starts out despatched, so that the cleared date at the end shows it was really given
  // back.
  runOk("UPDATE inv SET DATE_DESPATCHED = CURDATE(), TIME_DESPATCHED = '08:00:00' WHERE JOB_NO = 1004");
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00')");
  // The driver's message for job 1004, left unconfirmed, and his confirmed one for another
  // job (a newer message of his for the same job would outdate the first).
  auto queue = [&](const char* status, long long job) {
    // The sent time lies on the day before, so the row is already due when the retry pass first
    // sees it. Only the status and the job differ between the two rows queued this way.
    runOk(
        "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, JOB_NO, "
        "MDT_ID, "
        "MSG_STATUS, MSG_STATUS_DESCR, MSG_SENT_DATE, MSG_SENT_TIME, RETRY_COUNT) VALUES ('Y', 'JOB', "
        "CURDATE(), "
        "'07:00:00', 7, ?, 'UNIT7', ?, 'Job sent to MDT', CURDATE() - INTERVAL 1 DAY, '23:59:00', 0)",
        {job, std::string(status)});
    return number("SELECT MAX(REC_ID) FROM mdtxout");
  };
  const long long unconfirmed = queue("X", 1004);
  const long long confirmed = queue("A", 1005);
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  server.delayBetweenJobs = 0;
  server.retryLimit = 2;
  FleetLink link(server, writeSettings(fleet.port()));
  // This cycle only connects and logs in: the first resend, with a count of 1, is expected from
  // the first cycle in the loop.
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  (void)fleet.lines();  // the login
  const std::string envelope = "20,UNIT7,2,T+" + std::to_string(unconfirmed) + "+2+MsgType=J|JobID=1004|";
  for (int retry = 1; retry <= 2; ++retry) {
    cycle(link);
    EXPECT_TRUE(has(fleet.lines(), envelope)) << "retry " << retry;
    EXPECT_EQ(number("SELECT RETRY_COUNT FROM mdtxout WHERE REC_ID = ?", {unconfirmed}), retry);
    // Run straight after a resend, when the row is not yet due again. The job must not go out a
    // second time.
    cycle(link);
    EXPECT_FALSE(has(fleet.lines(500), envelope)) << "not again before the delay";
    // Moving the sent date back a day makes the row due at once, so the test need not sit through
    // the real delay.
    runOk("UPDATE mdtxout SET MSG_SENT_DATE = CURDATE() - INTERVAL 1 DAY WHERE REC_ID = ?", {unconfirmed});
  }
  // The count now equals the limit, so this cycle gives up instead of sending a third time.
  cycle(link);
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {unconfirmed}), 0);
  // CONCAT_WS skips NULL values, so without IFNULL a cleared date would just vanish from the
  // result. The driver stays on the job as its pre-allocated one.
  EXPECT_EQ(text("SELECT CONCAT_WS('|', JOB_CLASS, PRE_ALLOCATED_DRIVER, IFNULL(DATE_DESPATCHED, '-')) FROM "
                 "inv WHERE "
                 "JOB_NO = 1004"),
            "Unreachable|7|-");
  EXPECT_EQ(number("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = 1004"), 0) << "the driver's line goes";
  EXPECT_EQ(number("SELECT RETRY_COUNT FROM mdtxout WHERE REC_ID = ?", {confirmed}), 0)
      << "a confirmed row waits";
}

// The retry pass sends a cancel again; a GPP device gets it twice, one second apart, any
// other device once.
TEST_F(TarnRoad, ARetriedCancelGoesTwiceASecondApartToAGppDevice) {
  // ABC stands for any device type other than GPP.
  struct Case {
    const char* type;
    std::size_t copies;
  } cases[] = {{"GPP", 2}, {"ABC", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Both cases run inside one test with the same driver and unit, so the rows of the first must
    // go before the second is set up.
    runOk("DELETE FROM mdtxout");
    runOk("DELETE FROM drivfile");
    runOk("DELETE FROM drivlog");
    putDeviceDriver(7, c.type);
    runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00')");
    runOk(
        "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, JOB_NO, "
        "MDT_ID, MSG_STATUS, MSG_STATUS_DESCR, MSG_SENT_DATE, MSG_SENT_TIME, RETRY_COUNT) VALUES ('Y', "
        "'UNALLOCATE', CURDATE(), '07:00:00', 7, 1004, 'UNIT7', 'X', 'Job Cancel sent', CURDATE() - INTERVAL "
        "1 DAY, '23:59:00', 0)");
    const long long cancel = number("SELECT MAX(REC_ID) FROM mdtxout");
    FakeFleetPeer fleet;
    DeviceServer server(Variant::Tarn);
    server.open();
    server.delayBetweenJobs = 0;
    FleetLink link(server, writeSettings(fleet.port()));
    // Connecting happens here, outside the measured time, so that only the cycle that resends the
    // cancel is timed.
    cycle(link);
    ASSERT_TRUE(fleet.accept());
    (void)fleet.lines();  // the login
    // A steady clock does not jump when the system time is set, which the one-second bounds below
    // depend on.
    const auto started = std::chrono::steady_clock::now();
    cycle(link);
    const auto took = std::chrono::steady_clock::now() - started;
    std::vector<std::string> sent = fleet.lines();
    // The keep-alive goes out in the same cycle and would be counted as a copy of the cancel.
    std::erase(sent, "19,,4");
    // Stops the test on a wrong count, because front() and back() below need at least one line.
    // With a single copy both name the same line.
    ASSERT_EQ(sent.size(), c.copies) << (sent.empty() ? "" : sent.front());
    EXPECT_EQ(sent.front(), sent.back());
    EXPECT_NE(sent.front().find("1004"), std::string::npos) << sent.front();
    if (c.copies == 2)
      EXPECT_GE(took, std::chrono::milliseconds(1000)) << "the second copy a second after the first";
    else
      EXPECT_LT(took, std::chrono::milliseconds(1000));
    // The two copies count as one retry, so a GPP device does not use up its retries twice as
    // fast.
    EXPECT_EQ(number("SELECT RETRY_COUNT FROM mdtxout WHERE REC_ID = ?", {cancel}), 1);
  }
}

// A packet whose work fails for good (its job's folder cannot be made) holds the later
// ones back only for the server's tries; then it is set aside on the device queue.
TEST_F(TarnRoad, APacketThatKeepsFailingIsSetAsideAndTheLaterOnesGoOn) {
  putDeviceDriver(7, "GPP");
  putTodaysJob(1003);
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  // Two tries are allowed: the first cycle fails and holds the queue, the second fails again and
  // sets the packet aside.
  server.replyTries = 2;
  // The temporary stream closes at the end of the statement, leaving a plain file. A folder below
  // it cannot be created, so storing the signature fails on every try.
  std::ofstream(dir.path / "blocked") << "a file where a folder should be";
  server.setFolders((dir.path / "blocked" / "signatures").string(), (dir.path / "images").string());
  FleetLink link(server, writeSettings(fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  // The failing packet stands first and the log-on behind it, in one write, so that the first
  // cycle has both and must keep their order.
  fleet.send("UNIT7,2MsgType=BINARY|JobID=1003|AtPos=2|FileType=SIGNATURE|FileExt=gif|Content=" + kGifBase64 +
             "\\l\r\nUNIT7,2S,01\\l\r\n");
  ASSERT_TRUE(link.waitForData(5000));
  auto loggedOn = [&] {
    return number("SELECT COUNT(*) FROM drivlog WHERE DRIVER_CODE = 7 AND MDT_LOG_ON IS NOT NULL");
  };
  cycle(link);
  EXPECT_EQ(loggedOn(), 0) << "the log-on waits behind the failed packet";
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'REPLY'"), 0);
  // Nothing new is sent before this cycle, so it works on the packets held back by the last one.
  // The log-on goes through in the same cycle that sets the first packet aside.
  cycle(link);
  EXPECT_EQ(loggedOn(), 1);
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', MSG_SENT_FLAG, MSG_STATUS_DESCR, XREF_NO) FROM mdtxout WHERE MSG_TYPE = "
           "'REPLY'"),
      "Y|Reply set aside|0");
  // The packet's text is kept in the row, so what was set aside can still be read.
  EXPECT_NE(text("SELECT MSG_DATA FROM mdtxout WHERE MSG_TYPE = 'REPLY'").find("MsgType=BINARY|JobID=1003"),
            std::string::npos);
}

TEST_F(TarnRoad, APasswordInAFileOthersCanReadIsNotUsed) {
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  // The mode is the only difference from the settings of the other tests, so the read permission
  // alone decides the outcome.
  FleetLink link(server, writeSettings(fleet.port(), 0644));
  cycle(link);
  EXPECT_FALSE(link.connected()) << "without a password the link is not opened";
  const std::string log = fileText(server.logFileName());
  EXPECT_NE(log.find("was not used: the file can be read by other users"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
}

// A billed job is closed to the fleet and to its driver's device: the fleet's job statuses
// and the device's delivery through the fleet are refused, logged and set aside with the
// reason, and nothing of the job changes, its queue rows included.
TEST_F(TarnRoad, PacketsOnABilledJobAreSetAsideAndChangeNothing) {
  putDeviceDriver(7, "GPP");
  putBilledJob(1013, 7);
  // Taken before any packet arrives and compared again after the cycle, so that any change to what
  // it covers shows up.
  const std::string before = progressOf(1013);
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  FleetLink link(server, writeSettings(fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  const std::string today = Date::today().toSql();
  // Three fleet job statuses and one device message make four packets. The checks below expect
  // four rows set aside, three fleet refusals in the log and one refused reply.
  fleet.send(
      "UNIT7,2J,01,,,1013\\l\r\nUNIT7,2J,02,,,1013\\l\r\nUNIT7,2J,04,,,1013,2,LATE POD\\l\r\n"
      "UNIT7,2MsgType=D|JobID=1013|UID=7|AtPos=2|Date=" +
      today + "|Time=12:30:00|POD=late pod\\l\r\n");
  ASSERT_TRUE(link.waitForData(5000));
  cycle(link);
  EXPECT_EQ(progressOf(1013), before);
  EXPECT_EQ(setAside(refusedFor(jobrules::kBilledText)), 4);
  const std::string log = fileText(server.logFileName());
  const std::string billed(jobrules::kBilledText);
  std::size_t fleetRefusals = 0;
  // Stepping one character past each match keeps the search from finding the same entry for ever;
  // the loop ends when none is left.
  for (std::size_t at = 0; (at = log.find("Fleet job status refused: " + billed, at)) != std::string::npos;
       ++at)
    ++fleetRefusals;
  EXPECT_EQ(fleetRefusals, 3u) << log;
  EXPECT_NE(log.find("Reply D refused: " + billed), std::string::npos) << log;
}

}  // namespace

namespace {

// The server undoes the send step's work on two cycles (the job row's sent mark raises
// the deadlock error, standing in for real deadlocks): the row stays unsent and the
// fleet system has nothing from those tries; the cycle whose mark commits sends the job
// once.
TEST_F(TarnRoad, AJobIsSentOnceByTheCycleWhoseMarkCommits) {
  putDeviceDriver(7, "GPP");
  putTodaysJob(1005);
  loadJob(1005);
  ASSERT_TRUE(despatch::allocateJobToDriver(1005, 7, Date::today(), Time::now()));
  const long long jobRow = number("SELECT REC_ID FROM mdtxout WHERE JOB_NO = 1005 AND MSG_TYPE = 'JOB'");
  // Clears what a run that stopped halfway may have left behind; otherwise the CREATE statements
  // would fail.
  runOk("DROP TABLE IF EXISTS undo_left");
  // MyISAM has no transactions, so the count stays lowered when the failed update is rolled back.
  // In a transactional table it would return to 2 each time and the job would never be sent.
  runOk("CREATE TABLE undo_left (n INT) ENGINE=MyISAM");  // kept by the undone tries
  runOk("INSERT INTO undo_left VALUES (2)");
  runOk("DROP TRIGGER IF EXISTS job_row_undone");
  // Acts only when a JOB row is being marked as sent, and only while n is above 0: it lowers n and
  // raises MySQL's deadlock error 1213. After two marks n is 0 and the third passes.
  runOk(
      "CREATE TRIGGER job_row_undone BEFORE UPDATE ON mdtxout FOR EACH ROW BEGIN IF OLD.MSG_TYPE = 'JOB' AND "
      "NEW.MSG_SENT_FLAG = 'Y' AND (SELECT n FROM undo_left) > 0 THEN UPDATE undo_left SET n = n - 1; SIGNAL "
      "SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock'; END "
      "IF; END");

  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  server.delayBetweenJobs = 0;
  FleetLink link(server, writeSettings(fleet.port()));
  cycle(link);
  ASSERT_TRUE(link.connected());
  ASSERT_TRUE(fleet.accept());
  (void)fleet.lines();
  fleet.send("UNIT7,2S,01\\l\r\n");
  ASSERT_TRUE(link.waitForData(5000));
  const std::string jobPrefix = "20,UNIT7,2,T+" + std::to_string(jobRow) + "+2+MsgType=J|JobID=1005|";
  std::vector<int> sentPerCycle;
  // Lines are counted for each cycle and not in total, so a job sent before its mark committed
  // would show in the cycle that was undone.
  for (int i = 0; i < 3; ++i) {
    cycle(link);
    const auto lines = fleet.lines(500);
    sentPerCycle.push_back(static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(jobPrefix, 0) == 0; })));
  }
  // Read before the table is dropped. Trigger and table go ahead of the checks, so a failed check
  // does not leave them in the database.
  const long long left = number("SELECT n FROM undo_left");
  runOk("DROP TRIGGER job_row_undone");
  runOk("DROP TABLE undo_left");
  EXPECT_EQ(left, 0) << "two tries were undone";
  EXPECT_EQ(sentPerCycle, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(text("SELECT CONCAT(MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR) FROM mdtxout WHERE REC_ID = ?",
                 {jobRow}),
            "YXJob sent to MDT");
}

}  // namespace
