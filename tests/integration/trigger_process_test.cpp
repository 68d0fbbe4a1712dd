// The built voktrigger program run as systemd runs it: its unit file is the one its
// switches write, it sends a delivery's notification within a cycle, and SIGTERM ends it.
#include <gtest/gtest.h>

#include "platform/service/systemd_unit.h"
#include "tests/integration/integration_fixture.h"
#include "tests/service/server_process.h"

using namespace vok;
using namespace vok::test;

static auto* const triggerProcessTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("integration"));

namespace {

const std::string kVoktrigger = VOK_VOKTRIGGER_PROGRAM;

TEST(TriggerUnit, ShippedUnitFileIsTheOneTheSwitchesWrite) {
  const service::ServiceIdentity id{"VOK_trigger_server", "VOK trigger server", "VOK trigger server"};
  EXPECT_EQ(fileBytes(fs::path(VOK_SOURCE_DIR) / "integration" / "units" / service::unitFileName(id)),
            service::unitFileText(id, "/opt/vok/bin/voktrigger", "/opt/vok/bin"));
}

class TriggerProcessTest : public IntegrationTest {};

TEST_F(TriggerProcessTest, SendsADeliveryNotificationAndStopsOnSigterm) {
  runOk("DELETE FROM notify");
  putControl([](auto& c) { c.COY_NAME = "Kalt Couriers"; });
  putSetting("Milestone Files Folder", (tree.path / "out").string());
  putSetting("Milestone Log Folder", (tree.path / "logs").string());
  runOk(
      "INSERT INTO notify (CLIENT_CODE, SERVICE, ACTION, ADDRESS, ADDRESS_TYPE, FORMAT, PARAMS) "
      "VALUES ('ACME', '', 'DELIVERY', 'edi@network.test', 'EM', 'BRQ', 'NET1')");
  putJob(90001, [](auto& j) { j.POD_NAME = "R SMITH"; });
  runOk("INSERT INTO inv_triggers (JOB_NO, ACTION) VALUES (90001, 'DELIVERY')");
  const fs::path home = tree.path / "home";
  fs::create_directories(home);
  ServerProcess trigger(kVoktrigger, home, {"/exe", "/seconds=1"});
  ASSERT_TRUE(trigger.start());
  ASSERT_TRUE(waitUntil([&] { return smtp().received().size() == 1; })) << fileBytes(home / "stdout");
  EXPECT_TRUE(waitUntil([&] { return count("SELECT COUNT(*) FROM inv_triggers") == 0; }));
  trigger.signal(SIGTERM);
  EXPECT_EQ(trigger.wait(), 0);
  EXPECT_EQ(smtp().received()[0].header("subject"), "DELIVERY: Job No. 90001 from Kalt Couriers");
  EXPECT_NE(logText().find("<Job No: 90001><Client: ACME><Action: DELIVERY>"), std::string::npos)
      << logText();
}

}  // namespace
