// The built msglane program run as systemd runs it: SIGTERM ends it after the step
// under way, a second copy is refused by the lock, the unit switches write and remove
// its unit in a temporary unit folder, and a server killed in the middle of a cycle
// and started again loses nothing and sends nothing twice, as do two copies at once.
#include "tests/service/server_process.h"

#include <fstream>

#include "platform/base/picture.h"
#include "platform/service/systemd_unit.h"
#include "tests/service/device_fixture.h"

using namespace vok;
using namespace vok::test;

// GoogleTest takes ownership of the environment and deletes it, so nothing here may delete the
// pointer. Registering it in a static initialiser gets it in place before main can start the
// tests.
static auto* const serverProcessTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace {

// ServerProcess starts this with posix_spawn, which does not search PATH, so the macro has to hold
// a real path and not a bare program name.
const std::string kMsglane = VOK_MSGLANE_PROGRAM;

// A file that does not exist yet gives an empty list, which lets the tests poll the trace before
// the server has made it. A poll can also catch a line half written, so callers compare whole
// lines.
std::vector<std::string> lines(const std::filesystem::path& p) {
  std::vector<std::string> out;
  std::ifstream f(p);
  for (std::string l; std::getline(f, l);) out.push_back(l);
  return out;
}

class ServerProcessTest : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    putDeviceDriver(7);
    // The log-on at 06:00:00 today comes before the 08:00:00 that queueWork puts on its messages,
    // so driver 7 is already on when they are dated.
    runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, ?, '06:00:00')",
          {Date::today().toSql()});
  }
  // `n` waiting text messages for driver 7 and `n` messages from the driver's device.
  void queueWork(int n) {
    // The running number makes each text different, "note 0", "note 1" and so on, and likewise for
    // the replies. expectAllDoneOnce relies on that when it counts distinct texts.
    for (int i = 0; i < n; ++i) {
      runOk(
          "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, "
          "SENT_BY, "
          "MSG_DATA, MSG_STATUS, MSG_STATUS_DESCR) VALUES ('N', 'MESSAGE', ?, '08:00:00', 7, 'TESTER', ?, "
          "'', '')",
          {Date::today().toSql(), "note " + std::to_string(i)});
      gateway.reply("MsgType=M\nUID=7\nDate=" + Date::today().toSql() + "\nTime=08:00:00\nMsg=reply " +
                    std::to_string(i));
    }
  }
  // The counts run over whole tables, so they hold only when queueWork made all the work of the
  // test and no server is still busy.
  void expectAllDoneOnce(int n) {
    EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_SENT_FLAG = 'N'"), 0);
    // Total and distinct count are needed together. With n = 600, one row lost and another sent
    // twice still gives a total of 600, but only 599 distinct REF_ID values.
    EXPECT_EQ(number("SELECT COUNT(*) FROM ws_message_out"), n) << "every row sent once";
    EXPECT_EQ(number("SELECT COUNT(DISTINCT REF_ID) FROM ws_message_out"), n);
    EXPECT_EQ(number("SELECT COUNT(*) FROM ws_message_in"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM drivmsghist"), n) << "every reply applied once";
    EXPECT_EQ(number("SELECT COUNT(DISTINCT MSG_TEXT) FROM drivmsghist"), n);
  }
};

TEST_F(ServerProcessTest, SigtermEndsTheProgramBetweenSteps) {
  // Declared before the server so that it is destroyed after it: the child is killed and reaped
  // while its folder object still exists.
  TempDir home;
  ServerProcess server(kMsglane, home.path, {"/exe", "/seconds=1"});
  ASSERT_TRUE(server.start());
  // Once a send step has ended, the first server is well past its start-up, so the second copy
  // below does not race it for the lock.
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& l : lines(home.path / "trace"))
      if (l == "end send") return true;
    return false;
  })) << fileText(home.path / "stdout");

  // The same home means the same lock folder. Both copies also append to the same stdout file,
  // which is where the refusal is looked for.
  ServerProcess second(kMsglane, home.path, {"/exe"});
  ASSERT_TRUE(second.start());
  EXPECT_EQ(second.wait(), 3) << "one instance per service name";
  EXPECT_NE(fileText(home.path / "stdout").find("is already running"), std::string::npos);

  server.signal(SIGTERM);
  // wait() gives -15 for a process that SIGTERM killed outright and 999 for one still running at
  // the limit, so 0 shows that the program took the signal and left by itself.
  EXPECT_EQ(server.wait(), 0);
  const auto trace = lines(home.path / "trace");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().rfind("end ", 0), 0u) << "stopped inside a step: " << trace.back();
  // The trace must be strict pairs: "begin send" is followed by "end send". The check of the
  // "begin " prefix is an ASSERT because substr(6) throws on a line shorter than six characters.
  for (std::size_t i = 0; i + 1 < trace.size(); i += 2) {
    ASSERT_EQ(trace[i].rfind("begin ", 0), 0u) << i;
    EXPECT_EQ(trace[i + 1], "end " + trace[i].substr(6)) << "a step began before the last ended";
  }
  const std::string heartbeat =
      text("SELECT PARAMETERVALUE FROM config WHERE PARAMETERNAME = 'MDTServer.LastCycle'");
  // Only the ten characters of the date are compared, as the test cannot know the time of the last
  // cycle.
  EXPECT_EQ(heartbeat.substr(0, 10), formatDate(Date::today(), "@D6")) << heartbeat;
  const std::string log = fileText(dir.path / "logs" / ("msglane_" + [] {
                                     std::string d = Date::today().toSql();
                                     return d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2);
                                   }() + ".log"));
  EXPECT_NE(log.find("VarnoMessageExchange stopped after the step"), std::string::npos) << log;
}

// By hand on a display the renderer takes the main thread and the server runs on its
// own; SIGTERM still ends it between two steps, with its window closed.
TEST_F(ServerProcessTest, ByHandOnADisplayTheWindowRunsBesideTheCycle) {
  TempDir home;
  // start() passes on just a few variables of the test's own environment and DISPLAY is not among
  // them, so a server gets a display only when it is named here. The offscreen platform lets Qt
  // run without a real one.
  ServerProcess server(kMsglane, home.path, {"/exe", "/seconds=1"},
                       {"DISPLAY=:0", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + home.path.string()});
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(waitUntil([&] {
    // Each poll reads the whole trace again, so the count starts from zero every time.
    int sends = 0;
    for (const auto& l : lines(home.path / "trace"))
      if (l == "end send") ++sends;
    return sends >= 2;  // cycles go on while the window is up
  })) << fileText(home.path / "stdout");
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0) << fileText(home.path / "stdout");
  const auto trace = lines(home.path / "trace");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().rfind("end ", 0), 0u) << "stopped inside a step: " << trace.back();
}

TEST_F(ServerProcessTest, UnitSwitchesInstallAndRemoveTheUnit) {
  TempDir home;
  // installUnit does not create a missing unit folder, so it has to exist first.
  std::filesystem::create_directories(home.path / "units");
  const std::vector<std::string> unitEnv = {"VOK_SYSTEMD_UNIT_DIR=" + (home.path / "units").string(),
                                            "VOK_SYSTEMCTL=none"};
  const auto unit = home.path / "units" / "VarnoMessageExchange.service";
  // Nothing is removed between the two rounds, so "/iss" also has to cope with the unit that "/is"
  // left behind.
  for (const char* install : {"/is", "/iss"}) {
    ServerProcess p(kMsglane, home.path, {install}, unitEnv);
    ASSERT_TRUE(p.start());
    EXPECT_EQ(p.wait(), 0) << fileText(home.path / "stdout");
    const std::string text = fileText(unit);
    EXPECT_NE(text.find("ExecStart=\"" + std::filesystem::canonical(kMsglane).string() + "\" /exe /silent"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Wants=mariadb.service"), std::string::npos);
  }
  ServerProcess remove(kMsglane, home.path, {"/rs"}, unitEnv);
  ASSERT_TRUE(remove.start());
  EXPECT_EQ(remove.wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(unit));
}

TEST_F(ServerProcessTest, ShippedUnitFilesAreWhatInstallWrites) {
  for (const auto v : {devices::Variant::Msglane, devices::Variant::Quillo, devices::Variant::Tarn}) {
    const auto& id = devices::traitsOf(v).identity;
    const std::string program = v == devices::Variant::Msglane  ? "msglane"
                                : v == devices::Variant::Quillo ? "QuilloCon"
                                                                : "tarnCon";
    // The comparison is of the full text, so a change to unitFileText needs the same change in the
    // shipped files.
    const std::string shipped =
        fileText(std::filesystem::path(VOK_SOURCE_DIR) / "devices" / "units" / service::unitFileName(id));
    EXPECT_EQ(shipped, service::unitFileText(id, "/opt/vok/bin/" + program, "/opt/vok/bin")) << program;
  }
}

TEST_F(ServerProcessTest, KilledInTheMiddleOfACycleAndRestartedLosesAndRepeatsNothing) {
  constexpr int kRows = 600;
  queueWork(kRows);
  TempDir home;
  {
    ServerProcess server(kMsglane, home.path, {"/exe", "/seconds=1"});
    ASSERT_TRUE(server.start());
    // The kill has to land after the first reply is applied and before the last. 600 rows leave
    // room for that between two looks 20 ms apart.
    ASSERT_TRUE(waitUntil([&] { return number("SELECT COUNT(*) FROM drivmsghist") > 0; }));
    server.signal(SIGKILL);
    EXPECT_EQ(server.wait(), -SIGKILL);
  }
  const long long applied = number("SELECT COUNT(*) FROM drivmsghist");
  const long long left = number("SELECT COUNT(*) FROM ws_message_in");
  // If applying a reply and removing it were not one unit, a kill between them would show here:
  // 601 when the history row came first, 599 when the removal did.
  EXPECT_EQ(applied + left, kRows) << "a reply applied is a reply gone, and only then";
  EXPECT_GT(left + number("SELECT COUNT(*) FROM mdtxout WHERE MSG_SENT_FLAG = 'N'"), 0)
      << "the kill came after the work: the test proves nothing";
  EXPECT_EQ(number("SELECT COUNT(*) FROM ws_message_out"),
            number("SELECT COUNT(*) FROM mdtxout WHERE MSG_SENT_FLAG = 'Y'"))
      << "a row is marked sent exactly when its gateway row exists";

  // The same lock folder is used again, so a lock left by a killed server must not keep the next
  // one out.
  ServerProcess again(kMsglane, home.path, {"/exe", "/seconds=1"});
  ASSERT_TRUE(again.start());
  ASSERT_TRUE(waitUntil([&] {
    return number("SELECT COUNT(*) FROM mdtxout WHERE MSG_SENT_FLAG = 'N'") == 0 &&
           number("SELECT COUNT(*) FROM ws_message_in") == 0;
  }));
  again.signal(SIGTERM);
  EXPECT_EQ(again.wait(), 0);
  expectAllDoneOnce(kRows);
}

TEST_F(ServerProcessTest, TwoCopiesAtOnceNeverSendOrApplyARowTwice) {
  constexpr int kRows = 600;
  queueWork(kRows);
  TempDir first, second;  // two machines: two lock folders
  // With separate lock folders the instance lock does not hold either copy back, so only the
  // handling of the rows in the database can keep them from being done twice.
  ServerProcess a(kMsglane, first.path, {"/exe", "/seconds=1"});
  ServerProcess b(kMsglane, second.path, {"/exe", "/seconds=1"});
  ASSERT_TRUE(a.start());
  ASSERT_TRUE(b.start());
  ASSERT_TRUE(waitUntil([&] {
    return number("SELECT COUNT(*) FROM mdtxout WHERE MSG_SENT_FLAG = 'N'") == 0 &&
           number("SELECT COUNT(*) FROM ws_message_in") == 0;
  }));
  // Empty queues do not mean idle servers. Both must have ended before the rows are counted, or a
  // late repeat could be missed.
  a.signal(SIGTERM);
  b.signal(SIGTERM);
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  expectAllDoneOnce(kRows);
}

}  // namespace
