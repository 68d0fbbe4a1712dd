// The older client XML job import (xjobgate): a file of job records books one job per
// record, with its one extra leg and a mail each, all in one transaction; a file with a
// record of another client or a bad value books none of them and goes to the error
// folder; a file is never deleted without its copy in processed or error.
#include "integration/library/older_xml_import.h"

#include <gtest/gtest.h>

#include "tests/integration/integration_fixture.h"

using namespace vok;
using namespace vok::test;
using vok::integration::OlderXmlImport;

static auto* const olderXmlImportTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("integration"));

namespace {

class OlderXmlImportTest : public IntegrationTest {
 protected:
  void SetUp() override {
    IntegrationTest::SetUp();
    acmeDir = tree.path / "acme";
    putClient("ACME", [&](auto& c) { c.QGT_DIRECTORY = acmeDir.string(); });
    putClient("BETA", [&](auto& c) { c.QGT_DIRECTORY = (tree.path / "beta").string(); });
    importer.intake.setQuietSeconds(30);
    importer.open();
  }
  long long jobs() { return count("SELECT COUNT(*) FROM inv"); }
  fs::path acmeDir;
  OlderXmlImport importer;
};

TEST_F(OlderXmlImportTest, ThreeRecordsMakeThreeJobsAndTwoMails) {
  dropFile(acmeDir, "batch.xml", sample("older_three_jobs.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"batch.xml"});
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(CONCAT_WS('|', JOB_NO, CLIENT_CODE, JOB_DATE, REFERENCE, TO_LOC) ORDER BY "
           "JOB_NO SEPARATOR ';') FROM inv"),
      "70001|ACME|2024-03-05|INV 100|RYDE;70002|ACME|2024-03-06|INV 101|PENRITH;"
      "70003|ACME|2024-03-07|INV 102|PARRAMATTA");
  loadJob(70001);
  EXPECT_EQ(INV.BOOKED_VIA.clip(), "D");
  EXPECT_EQ(INV.BOOKED_BY.clip(), "QGT");
  EXPECT_EQ(INV.TIME_READY, Time::fromHms(8, 30, 0));
  EXPECT_EQ(INV.CONTACT.clip(), "SAM");
  EXPECT_EQ(INV.COD_AMT.value(), dec("45.50"));
  EXPECT_EQ(INV.FR_LOC.clip(), "BOTANY");
  EXPECT_EQ(INV.FR_DET1.clip(), "ACME DEPOT");
  EXPECT_EQ(INV.FR_DET2.clip(), "12 DOCK ROAD");
  EXPECT_EQ(INV.FR_DET3.clip(), "GATE 4");
  EXPECT_EQ(INV.SERVICE.clip(), "ROAD");
  EXPECT_EQ(INV.ITEMS, 2);
  EXPECT_EQ(INV.WEIGHT.value(), dec("30.6"));
  EXPECT_EQ(INV.CUBIC.value(), dec("0.120"));
  EXPECT_EQ(INV.TO_DET1.clip(), "SHOP ONE");
  EXPECT_EQ(INV.TO_ACTION.clip(), "") << "the older layout has no action";
  EXPECT_EQ(INV.BRANCH.clip(), "");
  EXPECT_EQ(INV.DRIVER_INSTR.clip(), "Pickup Info: Rear dock\r\nDelivery Info: Back door");
  EXPECT_EQ(INV.CLIENT_EMAIL_ADDR.clip(), "orders@acme.test");
  loadJob(70002);
  EXPECT_EQ(INV.DRIVER_INSTR.clip(), "Delivery Info: Call first") << "delivery notes alone";
  EXPECT_EQ(INV.TIME_READY, Time()) << "no ready time given";
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(CONCAT_WS('|', JOB_NO, POSITION, SERVICE, TO_LOC, TO_DET1, TO_DET2, TO_DET3, "
           "WEIGHT, CUBIC, ITEMS, DRIVER_INSTR)) FROM inv_foj"),
      "70001|3|EXP|MANLY|SHOP TWO|2 BEACH RD|KIOSK|5.0|0.010|1|Leave at kiosk");
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 2u) << "the third record has no address";
  EXPECT_EQ(mails[0].header("subject"), "Job received in XML file for account ACME");
  EXPECT_NE(mails[0].header("from").find("jobs@firm.test"), std::string::npos);
  const std::string log = fileBytes(importer.log.pathFor());
  for (const char* piece :
       {"Delivery Suburb: RYDE\r\nCompany Name ..: SHOP ONE\r\nAddress 1 .....: 1 MAIN ST\r\n        2 "
        ".....: \r\n"
        "\r\nExtra Leg\r\n---------\r\nService Code ..: EXP\r\nNumber of Items: 1\r\nWeight (Kgs)...: 5.0\r\n"
        "Cubic Metres...: 0.010\r\n\r\nSuburb/Town....: MANLY\r\n",
        "Our Job ID.....: 70003\r\n\r\nAccount .......: ACME\r\n", "Email address: orders@acme.test\r\n\r\n",
        "################################################################\r\n"})
    EXPECT_NE(log.find(piece), std::string::npos) << piece;
  EXPECT_EQ(log.find("Action"), std::string::npos);
}

TEST_F(OlderXmlImportTest, AFileWithOneBadRecordBooksNoneOfIt) {
  const std::string good = sample("older_three_jobs.xml");
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"other-client.xml",
       replaced(good, "<CLIENT_CODE>ACME</CLIENT_CODE>\n    <JOB_DATE>2024-03-07",
                "<CLIENT_CODE>BETA</CLIENT_CODE>\n    <JOB_DATE>2024-03-07"),
       "Value \"BETA\" in TAG \"CLIENT_CODE\" is invalid."},
      {"bad-date.xml", replaced(good, "2024-03-06", "2024-13-06"),
       "Value \"2024-13-06\" in TAG \"JOB_DATE\""},
      {"sql-items.xml", replaced(good, "<ITEMS>1</ITEMS>", "<ITEMS>1 OR 1=1</ITEMS>"), "TAG \"ITEMS\""},
      {"unknown-service.xml",
       replaced(good, "<SERVICE_CODE>exp</SERVICE_CODE>", "<SERVICE_CODE>xx'--</SERVICE_CODE>"),
       "TAG \"SERVICE_CODE\""},
      {"no-jobs.xml", "<jobs><order/></jobs>", "no job record"},
      {"malformed.xml", "<jobs><job><CLIENT_CODE>ACME</job>", "not well-formed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dropFile(acmeDir, c.name, c.bytes);
    ASSERT_TRUE(importer.cycle());
    EXPECT_EQ(fileBytes(acmeDir / "error" / c.name), c.bytes);
    EXPECT_NE(fileBytes(importer.log.pathFor()).find(c.logged), std::string::npos);
  }
  EXPECT_EQ(jobs(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 0);
  EXPECT_EQ(count("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"), 70000);
  EXPECT_TRUE(smtp().received().empty());
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
}

TEST_F(OlderXmlImportTest, TheSameFileSentTwiceBooksOnce) {
  dropFile(acmeDir, "batch.xml", sample("older_three_jobs.xml"));
  ASSERT_TRUE(importer.cycle());
  dropFile(acmeDir, "batch.xml", sample("older_three_jobs.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 3);
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"batch.xml"});
  EXPECT_EQ(namesIn(acmeDir / "error"), std::vector<std::string>{});
}

}  // namespace
