// What the operator does from a server's status window, carried out by the server: a
// message typed for one driver (checked, queued, then sent by the cycle like any other)
// and tarnCon's socket buttons against a fleet system of our own on loopback.
#include "devices/server/operator_panel.h"

#include <sys/stat.h>

#include <fstream>

#include "devices/fleet/fleet_server.h"
#include "platform/service/stop_signal.h"
#include "tests/service/device_fixture.h"
#include "tests/service/fake_fleet_peer.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

static auto* const operatorPanelTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices_panel"));

namespace {

class OperatorPanelTest : public DeviceServerTest {
 protected:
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
    EXPECT_EQ(problem.empty(), c.queued) << c.driver;
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout"), 1) << "only the good request wrote a row";
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', DRIVER, MSG_TYPE, SENT_BY, MSG_SENT_FLAG, MSG_DATA, MSG_DATE_CREATED) "
           "FROM mdtxout"),
      "12|MESSAGE|MSGSX|N|Call the office|" + Date::today().toSql());
  std::string problem;
  ASSERT_TRUE(queueManualMessage("12", std::string(600, 'x'), problem));
  EXPECT_EQ(number("SELECT MAX(CHAR_LENGTH(MSG_DATA)) FROM mdtxout"), 500)
      << "the field holds 500 characters";

  // Through the panel: a good request empties the fields, a bad one keeps them and says why.
  runOk("DELETE FROM mdtxout");
  putDeviceDriver(12);
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (12, CURDATE(), '06:00:00')");
  DeviceServer server(Variant::Msglane);
  server.open();
  service::ServiceStatus status;
  carryOut({command("SENDMSG", {{"SEND_TO_DRIVER", "x12"}, {"SEND_TO_DRIVER_MSG", "Hello"}})}, server,
           nullptr, status);
  EXPECT_TRUE(status.panelValues.empty());
  EXPECT_NE(server.displayText().find("is not a driver number"), std::string::npos);
  carryOut({command("SENDMSG", {{"SEND_TO_DRIVER", "12"}, {"SEND_TO_DRIVER_MSG", "Back to base"}})}, server,
           nullptr, status);
  EXPECT_EQ(status.panelValues,
            (std::map<std::string, std::string>{{"SEND_TO_DRIVER", ""}, {"SEND_TO_DRIVER_MSG", ""}}));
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
  EXPECT_EQ(status.disabledButtons, (std::set<std::string>{"DISCONNECT", "ABORT", "SEND"}));

  carryOut({command("CONNECT", {{"NORECEIVESTR", "0"}})}, server, &link, status);
  ASSERT_TRUE(link.connected());
  ASSERT_TRUE(fleet.accept());
  EXPECT_EQ(status.disabledButtons, std::set<std::string>{"CONNECT"});
  carryOut({command("SEND", {{"SENDSTR", "21,UNIT7,hello  "}, {"NORECEIVESTR", "0"}})}, server, &link,
           status);
  EXPECT_EQ(fleet.lines(), (std::vector<std::string>{"FLEETUSER,pw-1", "21,UNIT7,hello"}));
  EXPECT_NE(server.displayText().find("==> \r\n21,UNIT7,hello"), std::string::npos);

  // Received text kept off the display is still applied: no reply is lost.
  carryOut({command("NORECEIVESTR", {{"NORECEIVESTR", "1"}})}, server, &link, status);
  putDeviceDriver(7, "GPP");
  fleet.send("UNIT7,2S,01\\l\r\n");
  ASSERT_TRUE(link.waitForData(5000));
  service::CycleSteps steps;
  link.cycle(steps);
  EXPECT_EQ(server.displayText().find("<=="), std::string::npos);
  EXPECT_EQ(number("SELECT COUNT(*) FROM drivlog WHERE DRIVER_CODE = 7 AND MDT_LOG_ON IS NOT NULL"), 1);

  carryOut({command("DISCONNECT")}, server, &link, status);
  EXPECT_FALSE(link.connected());
  EXPECT_EQ(status.disabledButtons, (std::set<std::string>{"DISCONNECT", "ABORT", "SEND"}));
  carryOut({command("CONNECT")}, server, &link, status);
  ASSERT_TRUE(fleet.accept());
  carryOut({command("ABORT")}, server, &link, status);
  EXPECT_FALSE(link.connected());
}

}  // namespace
