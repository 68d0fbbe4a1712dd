// What the operator does from a server's status window, carried out by the server: a
// message typed for one driver (checked, queued, then sent by the cycle like any other)
// and tarnCon's socket buttons against a fleet system of our own on loopback.
#include "devices/body/operator_panel.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "devices/fleet/fleet_panel.h"
#include "devices/fleet/fleet_server.h"
#include "devices/fleet/fleet_settings.h"
#include "platform/service/status_window.h"
#include "platform/service/stop_signal.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/window.h"
#include "tests/service/device_fixture.h"
#include "tests/service/fake_fleet_peer.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

// Passes operator commands to carryOut and checks what became of them in the mdtxout and drivlog
// tables, the server's display text, the ServiceStatus that carryOut fills, and what the fake
// gateway or fleet peer received. The Msglane test follows a typed message from its queue row to
// the gateway. The Tarn tests build a FleetLink on a settings file in the test folder, with the
// server opened first, and its cycle does the receiving and sending. The link writes that file
// back when it is destroyed, so the tests that read it do so after the link's scope has ended.
static auto* const operatorPanelTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices_panel"));

namespace {

class OperatorPanelTest : public DeviceServerTest {
 protected:
  // The stop signal is reset through a static call, so a stop left by an earlier test could
  // otherwise carry over into this one. Emptying mdtxout lets the tests count its rows without a
  // WHERE clause.
  void SetUp() override {
    DeviceServerTest::SetUp();
    service::StopSignal::reset();
    runOk("DELETE FROM mdtxout");
  }
  static service::OperatorCommand command(std::string action,
                                          std::map<std::string, std::string> values = {}) {
    return {std::move(action), std::move(values)};
  }
};

TEST_F(OperatorPanelTest, ManualMessageIsCheckedQueuedAndSent) {
  // Four cases fail on the driver text and one on a message of blanks only. The last is accepted
  // with spaces around the number, and the row read below shows they were dropped: DRIVER is 12.
  struct Case {
    const char* driver;
    const char* message;
    bool queued;
  } cases[] = {{"abc", "Call the office", false},
               {"0", "Call the office", false},
               {"1 OR 1=1", "Call the office", false},
               {"99999", "Call the office", false},
               {"12", "   ", false},
               {" 12 ", "Call the office", true}};
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(queueManualMessage(c.driver, c.message, problem), c.queued) << c.driver << " / " << problem;
    // The reason must be filled exactly when the request is refused. The string is new for each
    // case, so an earlier reason cannot satisfy this check.
    EXPECT_EQ(problem.empty(), c.queued) << c.driver;
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout"), 1) << "only the good request wrote a row";
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', DRIVER, MSG_TYPE, SENT_BY, MSG_SENT_FLAG, MSG_DATA, MSG_DATE_CREATED) "
           "FROM mdtxout"),
      "12|MESSAGE|MSGSX|N|Call the office|" + Date::today().toSql());
  std::string problem;
  // Text that is too long is cut, not refused: 600 characters go in and 500 are kept. MAX picks
  // this row, as the earlier message has only 15 characters.
  ASSERT_TRUE(queueManualMessage("12", std::string(600, 'x'), problem));
  EXPECT_EQ(number("SELECT MAX(CHAR_LENGTH(MSG_DATA)) FROM mdtxout"), 500)
      << "the field holds 500 characters";

  // Through the panel: a good request empties the fields, a bad one keeps them and says why.
  runOk("DELETE FROM mdtxout");
  putDeviceDriver(12);
  // Today's log-on is needed for the send below, since messages are held back from a device that
  // has not logged on today.
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (12, CURDATE(), '06:00:00')");
  DeviceServer server(Variant::Msglane);
  server.open();
  service::ServiceStatus status;
  carryOut({command("SENDMSG", {{"SEND_TO_DRIVER", "x12"}, {"SEND_TO_DRIVER_MSG", "Hello"}})}, server,
           nullptr, status);
  // A refusal leaves no entry at all, while the good request below returns both fields with empty
  // text. The two outcomes must stay distinct, or a refusal would wipe what the operator typed.
  EXPECT_TRUE(status.panelValues.empty());
  EXPECT_NE(server.displayText().find("is not a driver number"), std::string::npos);
  carryOut({command("SENDMSG", {{"SEND_TO_DRIVER", "12"}, {"SEND_TO_DRIVER_MSG", "Back to base"}})}, server,
           nullptr, status);
  EXPECT_EQ(status.panelValues,
            (std::map<std::string, std::string>{{"SEND_TO_DRIVER", ""}, {"SEND_TO_DRIVER_MSG", ""}}));
  // carryOut only queues the message; this call takes it to the gateway. Exactly one message also
  // proves that the refused "x12" request queued nothing.
  server.sendPending();
  const auto sent = gateway.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].driver, 12);
  EXPECT_NE(sent[0].msg.find("Back to base"), std::string::npos) << sent[0].msg;
  carryOut({command("CLEAR")}, server, nullptr, status);
  EXPECT_EQ(server.displayText(), "");
}

TEST_F(OperatorPanelTest, SocketButtonsFollowTheLink) {
  FakeFleetPeer fleet;
  const auto path = dir.path / "netdemo.ini";
  {
    // The inner scope closes the stream, so the text is on disk before the link reads the file.
    std::ofstream f(path);
    f << "[NetSimpleClient]\nServer=127.0.0.1\nPort=" << fleet.port()
      << "\nAutoAddCRLF=1\nLoginID=FLEETUSER\nLoginPassword=pw-1\n";
  }
  ::chmod(path.c_str(), 0600);
  DeviceServer server(Variant::Tarn);
  server.open();
  FleetLink link(server, path.string());
  service::ServiceStatus status;
  showSocketButtons(link, status);
  // The set names the buttons that are disabled, so without a connection only CONNECT is left to
  // press. Building the link does not open it.
  EXPECT_EQ(status.disabledButtons, (std::set<std::string>{"DISCONNECT", "ABORT", "SEND"}));

  carryOut({command("CONNECT", {{"NORECEIVESTR", "0"}})}, server, &link, status);
  // The link can be up before the peer calls accept(), because the system completes a TCP
  // connection while it waits in the listen queue.
  ASSERT_TRUE(link.connected());
  ASSERT_TRUE(fleet.accept());
  EXPECT_EQ(status.disabledButtons, std::set<std::string>{"CONNECT"});
  carryOut({command("SEND", {{"SENDSTR", "21,UNIT7,hello  "}, {"NORECEIVESTR", "0"}})}, server, &link,
           status);
  // The login line comes first, sent on connecting without a command of its own. The two spaces
  // typed after "hello" are gone from the line the peer receives.
  EXPECT_EQ(fleet.lines(), (std::vector<std::string>{"FLEETUSER,pw-1", "21,UNIT7,hello"}));
  EXPECT_NE(server.displayText().find("==> \r\n21,UNIT7,hello"), std::string::npos);

  // Received text kept off the display is still applied: no reply is lost.
  carryOut({command("NORECEIVESTR", {{"NORECEIVESTR", "1"}})}, server, &link, status);
  putDeviceDriver(7, "GPP");
  // The doubled backslash puts a literal backslash and an "l" in the packet. Its effect is a
  // log-on for driver 7, checked in drivlog below.
  fleet.send("UNIT7,2S,01\\l\r\n");
  // The packet crosses a real socket, so a cycle run without this wait could find nothing to read
  // yet.
  ASSERT_TRUE(link.waitForData(5000));
  service::CycleSteps steps;
  link.cycle(steps);
  EXPECT_EQ(server.displayText().find("<=="), std::string::npos);
  EXPECT_EQ(number("SELECT COUNT(*) FROM drivlog WHERE DRIVER_CODE = 7 AND MDT_LOG_ON IS NOT NULL"), 1);

  carryOut({command("DISCONNECT")}, server, &link, status);
  EXPECT_FALSE(link.connected());
  EXPECT_EQ(status.disabledButtons, (std::set<std::string>{"DISCONNECT", "ABORT", "SEND"}));
  // Connecting again after DISCONNECT opens a new connection, which the peer has to accept
  // separately. It also shows that CONNECT works without a NORECEIVESTR value.
  carryOut({command("CONNECT")}, server, &link, status);
  ASSERT_TRUE(fleet.accept());
  carryOut({command("ABORT")}, server, &link, status);
  EXPECT_FALSE(link.connected());
}

// tarnCon's window shows its connection settings (the password masked) and its send
// pacing; what the operator changes there is taken when accepted, a value out of range
// is refused, the retries can be switched off, and the settings are kept at the end.
TEST_F(OperatorPanelTest, TarnConsWindowShowsAndKeepsItsSettings) {
  FakeFleetPeer fleet;
  const auto path = dir.path / "netdemo.ini";
  {
    std::ofstream f(path);
    f << "[NetSimpleClient]\nServer=127.0.0.1\nPort=" << fleet.port()
      << "\nAutoAddCRLF=1\nInActiveTimeOut=9000\nLoginID=FLEETUSER\nLoginPassword=pw-1\n";
  }
  ::chmod(path.c_str(), 0600);
  putDeviceDriver(7, "GPP");
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00')");
  // A row sent but not confirmed, with no retries yet. Sent yesterday at 23:59, it is at least the
  // 60 seconds of the retry delay old even just after midnight, so only a retry limit of 0 keeps
  // it from being sent again.
  runOk(
      "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, JOB_NO, "
      "MDT_ID, MSG_STATUS, MSG_STATUS_DESCR, MSG_SENT_DATE, MSG_SENT_TIME, RETRY_COUNT) VALUES ('Y', "
      "'SYSTEM', CURDATE(), '07:00:00', 7, 0, 'UNIT7', 'X', 'Job sent to MDT', CURDATE() - INTERVAL 1 DAY, "
      "'23:59:00', 0)");
  DeviceServer server(Variant::Tarn);
  server.open();
  server.delayBetweenJobs = 0;
  std::vector<service::OperatorCommand> commands;
  {
    auto link = std::make_unique<FleetLink>(server, path.string());
    service::ServiceStatus shown;
    shown.caption = "tarnhold Interface started at 06:00:00";
    // The window works on a copy of these values. What the operator changes comes back as
    // commands, and nothing reaches the server or the link until carryOut applies them.
    shown.panelValues = fleetPanelValues(server, *link);
    ui::ScriptedEventSource script;
    // The steps run in order: the check sees the values before any edit, and hiding the window
    // comes last because it ends the wait below.
    script
        .check([](ui::Window& w) {
          // The values come from three places: the file (server, login, inactive time-out), the
          // defaults for keys the file leaves out (400 for the asynchronous time-out, SSL off),
          // and the server's own pacing fields (0, 3 and 60).
          const std::map<std::string, std::string> expected{{"SERVER", "127.0.0.1"},
                                                            {"LOGIN_ID", "FLEETUSER"},
                                                            {"AUTOADDCRLF", "1"},
                                                            {"ASYNCHRONOUSOPEN", "1"},
                                                            {"ASYNCHRONOUSTIMEOUT", "400"},
                                                            {"INACTIVETIMEOUT", "9000"},
                                                            {"USESSL", "0"},
                                                            {"DELAY_BETWEEN_JOBS", "0"},
                                                            {"NUMBER_OF_RETRIES", "3"},
                                                            {"DELAY_BETWEEN_RETRIES", "60"}};
          for (const auto& [field, value] : expected) EXPECT_EQ(w[field].value, value) << field;
          EXPECT_TRUE(w["LOGIN_PASSWORD"].password) << "the password is masked";
          EXPECT_TRUE(w["LOCALIP"].readOnly);
        })
        .type("NUMBER_OF_RETRIES", "0")
        .type("DELAY_BETWEEN_RETRIES", "300")
        .type("INACTIVETIMEOUT", "5000")
        .press("Use SSL")
        .press("Hide this window");
    service::StatusWindow window(shown, &script, operatorPanelOf(Variant::Tarn));
    // The deadline turns a script that gets stuck into a failed assertion instead of a test that
    // hangs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!window.closed() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_TRUE(window.closed());
    EXPECT_TRUE(script.problems().empty()) << script.problems().front();
    commands = window.takeCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().action, "NUMBER_OF_RETRIES") << "a setting is taken when accepted";
    service::ServiceStatus status;
    carryOut(commands, server, link.get(), status);
    // Zero is inside the range and is taken, so 3 becomes 0, while 300 is above 255 and leaves the
    // old 60 standing.
    EXPECT_EQ(server.retryLimit, 0);
    EXPECT_EQ(server.delayBetweenRetries, 60) << "300 does not fit";
    EXPECT_EQ(status.panelValues["DELAY_BETWEEN_RETRIES"], "60") << "the field shows the value in force";
    EXPECT_NE(
        server.displayText().find("Delay Between Retries (seconds) \"300\" is not a whole number from 0 "
                                  "to 255; it stays 60."),
        std::string::npos)
        << server.displayText();
    EXPECT_TRUE(link->settings().useSsl);
    EXPECT_EQ(link->settings().inActiveTimeOut, 5000);

    // The retry pass is off: the unconfirmed row is not sent again.
    link->setSettings([&] {
      FleetSettings plain = link->settings();
      plain.useSsl = false;  // the peer here speaks plain TCP
      return plain;
    }());
    service::CycleSteps steps;
    link->cycle(steps);
    ASSERT_TRUE(fleet.accept());
    EXPECT_EQ(fleet.lines(), std::vector<std::string>{"FLEETUSER,pw-1"});
    // The first cycle connected and logged in; this one has the open link to send on. A resend of
    // the old row would show here as an extra line and raise its RETRY_COUNT to 1.
    link->cycle(steps);
    EXPECT_EQ(fleet.lines(), std::vector<std::string>{"19,,4"}) << "only the keep-alive";
    EXPECT_EQ(number("SELECT RETRY_COUNT FROM mdtxout WHERE MSG_TYPE = 'SYSTEM'"), 0);
    // SSL is switched back on before the link is destroyed, because the file must keep the
    // operator's choice and not the test's detour.
    link->setSettings([&] {
      FleetSettings secure = link->settings();
      secure.useSsl = true;
      return secure;
    }());
  }
  // Written back at the end, owner-only, with the password.
  const std::string kept = fileText(path);
  for (const char* line : {"UseSSL=1", "InActiveTimeOut=5000", "LoginPassword=pw-1", "Server=127.0.0.1"})
    EXPECT_NE(kept.find(line), std::string::npos) << line << " in " << kept;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask 077 covers the group and other permission bits: 0600 leaves 0, while 0644 would leave
  // 044.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

// A first start without the settings file: nothing is tried, and the file then holds
// the nine settings with their defaults.
TEST_F(OperatorPanelTest, AFirstStartWritesTheNineSettingsWithTheirDefaults) {
  const auto path = dir.path / "netdemo.ini";
  DeviceServer server(Variant::Tarn);
  server.open();
  {
    // The scope ends the link before the file is read, as its destruction is what writes the
    // settings.
    FleetLink link(server, path.string());
    service::CycleSteps steps;
    link.cycle(steps);
    EXPECT_FALSE(link.connected());
  }
  const std::string kept = fileText(path);
  for (const char* line :
       {"Server=", "Port=0", "AutoAddCRLF=1", "AsynchronousOpen=1", "AsynchronousTimeOut=400",
        "InActiveTimeOut=9000", "UseSSL=0", "LoginID=", "LoginPassword="})
    EXPECT_NE(kept.find(line), std::string::npos) << line << " in " << kept;
}

}  // namespace
