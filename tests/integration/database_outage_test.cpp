// A database server that goes away under a running import: the cycle gives up after
// the connection's own bounded retries, logs it and leaves the file where it is; once
// the server is back the next cycle imports the file, once. The server is the suite's
// own, killed with SIGKILL.
#include <gtest/gtest.h>

#include <chrono>

#include "integration/library/client_xml_import.h"
#include "platform/table/schema.h"
#include "tests/integration/integration_fixture.h"
#include "tests/support/private_database.h"

using namespace vok;
using namespace vok::test;

static auto* const databaseOutageTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("integration"));

namespace {

PrivateDatabase database;
PrivateServer* server = nullptr;

class DatabaseOutageTest : public IntegrationTest {
 protected:
  static void SetUpTestSuite() {
    database.open("vokoutage");
    server = database.server();
  }
  static void TearDownTestSuite() {
    database.close();
    server = nullptr;
  }
};

TEST_F(DatabaseOutageTest, CycleLogsAndTheNextCycleImportsTheFileOnce) {
  const fs::path acme = tree.path / "acme";
  putClient("ACME", [&](auto& c) { c.QGT_DIRECTORY = acme.string(); });
  integration::ClientXmlImport importer;
  importer.open();
  dropFile(acme, "order-1.xml", sample("xml1_new_job.xml"));

  server->kill();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(importer.cycle()) << "the database is away";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << "never hangs";
  EXPECT_EQ(namesIn(acme), std::vector<std::string>{"order-1.xml"}) << "the file waits";
  EXPECT_EQ(namesIn(acme / "error"), std::vector<std::string>{});
  EXPECT_NE(logText().find("waits for the next cycle"), std::string::npos);

  ASSERT_TRUE(server->start()) << server->problem();
  EXPECT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acme / "processed"), std::vector<std::string>{"order-1.xml"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 1);
  EXPECT_TRUE(importer.cycle());
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 1);
}

}  // namespace
