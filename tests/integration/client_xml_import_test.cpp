// The client XML job import (vokxml) on the real database, real folders and a loopback
// SMTP server: both layouts book the jobs derived by hand from the samples, an update
// replaces what the file gives and keeps the rest, and every hostile file (malformed,
// oversized, entity bomb, another client's job, SQL text, duplicate, still being
// written) goes to the error folder or waits, with a log line and nothing half-written.
#include "integration/library/client_xml_import.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "dictionary/tables/inv_cont.h"
#include "integration/library/field_values.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/rules/device_stamps.h"
#include "tests/integration/integration_fixture.h"
#include "tests/integration/shipment_value_cases.h"
#include "tests/jobs_rules/stage_rows.h"
#include "tests/support/killed_after_commit.h"

using namespace vok;
using namespace vok::test;
using vok::integration::ClientXmlImport;
using vok::integration::FileOutcome;

static auto* const clientXmlImportTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("integration"));

namespace {

class ClientXmlImportTest : public IntegrationTest {
 protected:
  void SetUp() override {
    IntegrationTest::SetUp();
    acmeDir = tree.path / "acme";
    betaDir = tree.path / "beta";
    putClient("ACME", [&](auto& c) {
      c.NAME = "Acme Pty";
      c.BRANCH = "SYD";
      c.QGT_DIRECTORY = acmeDir.string() + "/";
    });
    putClient("BETA", [&](auto& c) {
      c.NAME = "Beta Ltd";
      c.BRANCH = "MEL";
      c.QGT_DIRECTORY = betaDir.string();
    });
    importer.intake.setQuietSeconds(30);
    importer.intake.setGraceSeconds(30);
    importer.open();
  }

  long long jobs() { return count("SELECT COUNT(*) FROM inv"); }
  void expectRefused(const fs::path& dir, const std::string& name) {
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{}) << name << " left in the import folder";
    EXPECT_EQ(namesIn(dir / "error"), std::vector<std::string>{name});
    EXPECT_EQ(namesIn(dir / "processed"), std::vector<std::string>{});
  }

  fs::path acmeDir, betaDir;
  ClientXmlImport importer;
};

TEST_F(ClientXmlImportTest, OpeningRemovesPartialCopiesOfAStoppedRun) {
  dropFile(acmeDir / "processed", ".order-1.xml.part4242", "<job>");
  dropFile(acmeDir / "processed", "kept.xml", "<job/>");
  dropFile(acmeDir / "error", ".x.xml.part7", "<");
  ClientXmlImport again;
  again.open();
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"kept.xml"});
  EXPECT_EQ(namesIn(acmeDir / "error"), std::vector<std::string>{});
}

TEST_F(ClientXmlImportTest, OpeningMakesEachClientsFoldersAndLogs) {
  ASSERT_EQ(importer.folders.size(), 2u);
  EXPECT_EQ(importer.folders[0].clientCode, "ACME");
  EXPECT_EQ(importer.folders[0].jobDir, acmeDir) << "one trailing separator dropped";
  for (const auto& d : {acmeDir, acmeDir / "processed", acmeDir / "error", betaDir / "error"})
    EXPECT_TRUE(fs::is_directory(d)) << d;
  EXPECT_NE(logText().find("vokxml Started"), std::string::npos);
  EXPECT_EQ(importer.screen.logFileName,
            (tree.path / "logs" / ("XML_Jobs_" + Date::today().toSql() + ".log")).string());
}

TEST_F(ClientXmlImportTest, Xml1FileBooksTheJobItsLegsAndContainers) {
  dropFile(acmeDir, "order-1.xml", sample("xml1_new_job.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"order-1.xml"});
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
  ASSERT_EQ(jobs(), 1);
  loadJob(70001);
  EXPECT_EQ(INV.CLIENT_CODE.clip(), "ACME");
  EXPECT_EQ(INV.BRANCH.clip(), "SYD");
  EXPECT_EQ(INV.BOOKED_VIA.clip(), "D");
  EXPECT_EQ(INV.BOOKED_BY.clip(), "QGT");
  EXPECT_EQ(INV.DATE_CREATED, Date::today());
  EXPECT_EQ(INV.JOB_DATE, day(2024, 3, 5));
  EXPECT_EQ(INV.TIME_READY, Time::fromHms(9, 15, 0));
  EXPECT_EQ(INV.CLIENT_EMAIL_ADDR.clip(), "dispatch@acme.test");
  EXPECT_EQ(INV.REFERENCE.clip(), "PO-4471");
  EXPECT_EQ(INV.ORDER_NO.clip(), "ORD 88");
  EXPECT_EQ(INV.CONTACT.clip(), "JAN SMIT");
  EXPECT_EQ(INV.OS_DESTINATION.clip(), "AUCKLAND");
  EXPECT_EQ(INV.COD_AMT.value(), dec("1250.50"));
  EXPECT_EQ(INV.FR_LOC.clip(), "BOTANY");
  EXPECT_EQ(INV.FR_DET1.clip(), "ACME DEPOT");
  EXPECT_EQ(INV.FR_DET2.clip(), "12 DOCK ROAD");
  EXPECT_EQ(INV.FR_DET3.clip(), "GATE 4");
  EXPECT_EQ(INV.FR_DET4.clip(), "BAY 2");
  EXPECT_EQ(INV.SERVICE.clip(), "ROAD");
  EXPECT_EQ(INV.ITEMS, 3);
  EXPECT_EQ(INV.WEIGHT.value(), dec("125.3")) << "one place, half away from zero";
  EXPECT_EQ(INV.CUBIC.value(), dec("0.457"));
  EXPECT_EQ(INV.TO_ACTION.clip(), "D");
  EXPECT_EQ(INV.TO_LOC.clip(), "PARRAMATTA");
  EXPECT_EQ(INV.TO_DET1.clip(), "WIDGET SHOP");
  EXPECT_EQ(INV.TO_DET2.clip(), "5 CHURCH STREET");
  EXPECT_EQ(INV.TO_DET3.clip(), "LEVEL 1");
  EXPECT_EQ(INV.TO_DET4.clip(), "");
  EXPECT_EQ(INV.NOTES.clip(), "Fragile: glass & ceramics");
  EXPECT_EQ(INV.COMMENT.clip(), "Booked by the warehouse system");
  EXPECT_EQ(INV.DRIVER_INSTR.clip(),
            "Ring on arrival\r\nPickup Info: Use the rear dock\r\nDelivery Info: Ask for Mia");
  EXPECT_EQ(INV.INV_CHG.value(), dec("0")) << "the file names no charge and the import sets none";

  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT_WS('|', POSITION, SERVICE, TO_ACTION, TO_LOC, TO_DET1, TO_DET2, "
                 "WEIGHT, CUBIC, ITEMS, DRIVER_INSTR) ORDER BY POSITION SEPARATOR ';') FROM inv_foj "
                 "WHERE JOB_NO = 70001"),
            "3|EXP|P|RYDE|SECOND STOP|1 FIRST AVE|10.0|0.100|1|Side door;"
            "4|ROAD|D|MANLY|THIRD STOP|9 BEACH ROAD|20.5|0.250|2|");
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(CONCAT_WS('|', POSITION, CONTAINER_NO, SEAL_NO, WEIGHT) ORDER BY POSITION "
           "SEPARATOR ';') FROM inv_cont WHERE JOB_NO = 70001"),
      "1|MSCU1234567|SL-1|18000;2|TGHU7654321|SL-2|21500");
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM xml_imports WHERE FILE_NAME = 'order-1.xml' AND FIRST_JOB_NO = 70001"), 1);

  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "Job received in XML file for account ACME");
  EXPECT_NE(mails[0].header("to").find("dispatch@acme.test"), std::string::npos);
  const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
  EXPECT_NE(body.find("Weight (Kgs)...: 125.3"), std::string::npos) << body;
  // The whole text as sent, in the log: empty lines between the blocks, cut at 1,024.
  const std::string log = logText();
  for (const char* line :
       {"Our Job ID.....: 70001\r\n\r\nAccount .......: ACME\r\nJob Date.......: 05/03/2024\r\n"
        "Time ready ....: 09:15\r\nReference .....: PO-4471\r\nContact .......: JAN SMIT\r\n\r\n"
        "Pickup Suburb..: BOTANY\r\n",
        "Cubic Metres...: 0.457\r\n\r\nAction.........: d\r\nDelivery Suburb: PARRAMATTA\r\n",
        "        3 .....: \r\n\r\nExtra Leg 1\r\n-----------\r\nService Code ..: EXP\r\n",
        "Extra Leg 2\r\n-----------\r\nService Code ..: ROAD\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_NE(logText().find("Email sent for notifying job creation/update"), std::string::npos);
}

TEST_F(ClientXmlImportTest, Xml2FileBooksOneNewJob) {
  dropFile(acmeDir, "vestrum.XML", sample("xml2_new_job.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"vestrum.XML"});
  loadJob(70001);
  EXPECT_EQ(INV.SERVICE.clip(), "OVN");
  EXPECT_EQ(INV.REFERENCE.clip(), "CR-2024-000981-A-VER") << "first 20 characters";
  EXPECT_EQ(INV.ORDER_NO.clip(), "CLIENT REF 77");
  EXPECT_EQ(INV.CLIENT_EMAIL_ADDR.clip(), "bookings@acme.test");
  EXPECT_EQ(INV.FR_LOC.clip(), "SYDNEY");
  EXPECT_EQ(INV.FR_DET1.clip(), "ACME HEAD OFFICE");
  EXPECT_EQ(INV.FR_DET2.clip(), "100 GEORGE STREET");
  EXPECT_EQ(INV.FR_DET3.clip(), "SUITE 9");
  EXPECT_EQ(INV.JOB_DATE, day(2024, 3, 5)) << "05/03/2024 is day/month/year";
  EXPECT_EQ(INV.TIME_READY, Time::fromHms(14, 30, 0));
  EXPECT_EQ(INV.CONTACT.clip(), "LEE CHAN");
  EXPECT_EQ(INV.TO_LOC.clip(), "CHATSWOOD");
  EXPECT_EQ(INV.TO_DET1.clip(), "NORTH STORE");
  EXPECT_EQ(INV.TO_DET2.clip(), "7 PACIFIC HWY");
  EXPECT_EQ(INV.TO_ACTION.clip(), "D");
  EXPECT_EQ(INV.DRIVER_INSTR.clip(), "Call before delivery");
  EXPECT_EQ(INV.COMMENT.clip(), "Repeat order");
  EXPECT_EQ(INV.ITEMS, 12);
  EXPECT_EQ(INV.WEIGHT.value(), dec("1200.0"));
  EXPECT_EQ(INV.CUBIC.value(), dec("2.500"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 0);
}

TEST_F(ClientXmlImportTest, Xml2FileWithMissingFieldsIsRefusedWithTheList) {
  std::string file = sample("xml2_new_job.xml");
  file = replaced(file, "<qty>12</qty>", "<qty></qty>");
  file = replaced(file, "<address_suburb>chatswood</address_suburb>", "");
  dropFile(acmeDir, "short.xml", file);
  ASSERT_TRUE(importer.cycle());
  expectRefused(acmeDir, "short.xml");
  EXPECT_EQ(jobs(), 0);
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "XML file \"short.xml\" contains invalid data");
  EXPECT_NE(mails[0].header("to").find("bookings@acme.test"), std::string::npos);
  const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
  EXPECT_NE(body.find("Items is missing."), std::string::npos) << body;
  EXPECT_NE(body.find("Delivery Suburb is missing."), std::string::npos) << body;
  EXPECT_NE(mails[0].attachment("short.xml"), nullptr) << "the refused file goes with the mail";
}

TEST_F(ClientXmlImportTest, UpdateReplacesGivenValuesLegsAndContainersAndKeepsTheDate) {
  putJob(5000, [](auto& j) {
    j.CLIENT_CODE = "ACME";
    j.JOB_DATE = day(2024, 2, 1);
    j.FR_LOC = "BOTANY";
    j.TO_LOC = "RYDE";
    j.REFERENCE = "OLD";
    j.ITEMS = 1;
  });
  putLeg(5000, 3, [](auto& l) { l.TO_LOC = "OLD LEG"; });
  putLeg(5000, 4, [](auto& l) { l.TO_LOC = "OLD LEG 2"; });
  runOk("INSERT INTO inv_cont (JOB_NO, POSITION, CONTAINER_NO, IMP_EXP) VALUES (5000, 1, 'OLD', 'IMP')");
  dropFile(acmeDir, "change.xml", sample("xml1_update_job.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"change.xml"});
  loadJob(5000);
  EXPECT_EQ(INV.JOB_DATE, day(2024, 2, 1)) << "a blank date keeps the job's date";
  EXPECT_EQ(INV.TIME_READY, Time::fromHms(16, 45, 0));
  EXPECT_EQ(INV.REFERENCE.clip(), "PO-4471-B");
  EXPECT_EQ(INV.FR_LOC.clip(), "BOTANY") << "a blank value keeps the stored one";
  EXPECT_EQ(INV.TO_LOC.clip(), "PENRITH");
  EXPECT_EQ(INV.ITEMS, 4);
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(POSITION, ' ', TO_LOC)) FROM inv_foj WHERE JOB_NO = 5000"),
            "3 BLACKTOWN");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_cont WHERE JOB_NO = 5000"), 0) << "no containers in the file";
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "Job updated in XML file for account ACME");
}

// Files that must change nothing: each goes to the error folder, with a log line.
TEST_F(ClientXmlImportTest, UpdatesOfJobsTheFolderDoesNotOwnOrCannotChangeAreRefused) {
  putJob(5000, [](auto& j) { j.CLIENT_CODE = "ACME"; });
  putJob(5001, [](auto& j) {
    j.CLIENT_CODE = "BETA";
    j.REFERENCE = "BETA OWN";
  });
  putJob(5002, [](auto& j) {
    j.CLIENT_CODE = "ACME";
    j.TIME_DESPATCHED = Time::fromHms(8, 0, 0);
    j.REFERENCE = "DESPATCHED";
  });
  const std::string update = sample("xml1_update_job.xml");
  struct Case {
    const char* name;
    std::string file;
    const char* mailText;
  } cases[] = {
      {"other-client-job.xml", replaced(update, "<job_no>5000</job_no>", "<job_no>5001</job_no>"),
       "Value \"5001\" not found for updating."},
      {"despatched.xml", replaced(update, "<job_no>5000</job_no>", "<job_no>5002</job_no>"),
       "Job (JobNo: 5002) has already been despatched, update refused."},
      {"injected-number.xml", replaced(update, "<job_no>5000</job_no>", "<job_no>1 OR 1=1</job_no>"),
       "Value \"1 OR 1=1\" in TAG \"job_no\" is invalid."},
      {"missing-job.xml", replaced(update, "<job_no>5000</job_no>", "<job_no>99999</job_no>"),
       "Value \"99999\" not found for updating."},
      {"other-client-code.xml",
       replaced(update, "<client_code>ACME</client_code>", "<client_code>BETA</client_code>"),
       "Value \"BETA\" in TAG \"client_code\" is invalid."},
      {"bad-date.xml", replaced(update, "<job_date></job_date>", "<job_date>2024-02-30</job_date>"),
       "Value \"2024-02-30\" in TAG \"job_date\" is invalid."},
      {"unknown-service.xml", replaced(update, "<items>4</items>", "<service_code>NOPE</service_code>"),
       "Value \"NOPE\" in TAG \"service_code\" is invalid."},
  };
  const std::string before = text(
      "SELECT GROUP_CONCAT(CONCAT_WS('|', JOB_NO, CLIENT_CODE, REFERENCE, TO_LOC, ITEMS) ORDER BY JOB_NO) "
      "FROM inv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smtp().clear();
    dropFile(acmeDir, c.name, c.file);
    ASSERT_TRUE(importer.cycle());
    EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(acmeDir / "error" / c.name));
    const auto mails = smtp().received();
    ASSERT_EQ(mails.size(), 1u);
    const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
    EXPECT_NE(body.find(c.mailText), std::string::npos) << body;
    EXPECT_EQ(
        text("SELECT GROUP_CONCAT(CONCAT_WS('|', JOB_NO, CLIENT_CODE, REFERENCE, TO_LOC, ITEMS) ORDER BY "
             "JOB_NO) FROM inv"),
        before);
  }
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{});
  EXPECT_NE(logText().find("moved to"), std::string::npos);
}

// An update rewrites a job, its legs and its containers only while the job is booked
// (a job given back as unreachable is booked again: below): at every later stage (also
// billed or delivered without a despatch stamp, or held by a driver line) the file is
// refused with the stage in the mail, and the job, its legs and its containers stay as
// they were. A quote is updated until its despatch is stamped.
TEST_F(ClientXmlImportTest, UpdatesRewriteOnlyBookedJobs) {
  struct Case {
    const char* name;
    void (*fill)(dict::INV_Record&);
    const char* mailText;     // empty: updated
    bool driverLine = false;  // a driver line on the job
    bool allocated = false;   // allocated to driver 7 by the despatcher
  };
  const Case cases[] = {
      {"booked", [](auto& j) { reachStage(j, Stage::Booked); }, ""},
      {"held by a driver line, no despatch stamp", [](auto&) {}, "has already been despatched", true},
      {"despatched", [](auto& j) { reachStage(j, Stage::Despatched); }, "has already been despatched"},
      {"picked up", [](auto& j) { reachStage(j, Stage::PickedUp); }, "has already been picked up"},
      {"delivered", [](auto& j) { reachStage(j, Stage::Delivered); }, "has already been delivered"},
      {"delivered by an agent", [](auto& j) { j.DATE_DELIVERED = Date::today(); },
       "has already been delivered"},
      {"in accounts", [](auto& j) { reachStage(j, Stage::InAccounts); }, "has been moved to accounts"},
      {"billed", [](auto& j) { reachStage(j, Stage::Billed); }, "has been billed"},
      {"billed, never despatched",
       [](auto& j) {
         j.DATE_BILLED = Date::today();
         j.INVOICE_BILLED = 77;
       },
       "has been billed"},
      // A quote takes an update until it is despatched: the despatch stamp decides,
      // whatever the stage.
      {"quote", [](auto& j) { reachStage(j, Stage::Quote); }, ""},
      {"quote allocated to a driver", [](auto& j) { reachStage(j, Stage::Quote); },
       "has already been despatched", false, true},
  };
  const std::string update = sample("xml1_update_job.xml");
  std::uint32_t no = 5100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++no;
    putJob(no, [&](auto& j) {
      j.CLIENT_CODE = "ACME";
      j.REFERENCE = "OLD";
      j.TO_LOC = "RYDE";
      c.fill(j);
    });
    if (c.driverLine) putDriverLine(no, 7);
    if (c.allocated) {
      ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
      ASSERT_EQ(text("SELECT CONCAT_WS('/', STATUS, TIME_DESPATCHED) FROM inv WHERE JOB_NO = ?",
                     {static_cast<long long>(no)}),
                "Q/08:00:00.00");
    }
    putLeg(no, 3, [](auto& l) { l.TO_LOC = "OLD LEG"; });
    runOk("INSERT INTO inv_cont (JOB_NO, POSITION, CONTAINER_NO, IMP_EXP) VALUES (?, 1, 'OLD', 'IMP')",
          {static_cast<long long>(no)});
    const std::string job = std::to_string(no);
    auto state = [&] {
      return text(
          "SELECT CONCAT_WS('|', REFERENCE, TO_LOC, (SELECT GROUP_CONCAT(TO_LOC) FROM inv_foj f WHERE "
          "f.JOB_NO = i.JOB_NO), (SELECT COUNT(*) FROM inv_cont c WHERE c.JOB_NO = i.JOB_NO)) FROM inv i "
          "WHERE JOB_NO = ?",
          {static_cast<long long>(no)});
    };
    const std::string before = state();
    smtp().clear();
    const std::string name = "update-" + job + ".xml";
    dropFile(acmeDir, name, replaced(update, "<job_no>5000</job_no>", "<job_no>" + job + "</job_no>"));
    ASSERT_TRUE(importer.cycle());
    const auto mails = smtp().received();
    ASSERT_EQ(mails.size(), 1u);
    if (std::string(c.mailText).empty()) {
      EXPECT_TRUE(fs::exists(acmeDir / "processed" / name));
      EXPECT_EQ(state(), "PO-4471-B|PENRITH|BLACKTOWN|0");
      EXPECT_EQ(mails[0].header("subject"), "Job updated in XML file for account ACME");
      continue;
    }
    EXPECT_TRUE(fs::exists(acmeDir / "error" / name));
    EXPECT_EQ(state(), before) << "the job, its legs and its containers stay";
    const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
    EXPECT_NE(body.find("Job (JobNo: " + job + ") " + c.mailText + ", update refused."), std::string::npos)
        << body;
  }
}

// A job allocated at the despatch desk and then given back because its driver's device
// could not be reached is booked again, pre-allocated to that driver, class "Unreachable",
// with no driver line: the client's update rewrites it as a job never despatched.
TEST_F(ClientXmlImportTest, AnUpdateOfAJobGivenBackAsUnreachableIsTaken) {
  putCurrentDriver(7);
  putJob(5201, [](auto& j) {
    j.CLIENT_CODE = "ACME";
    j.REFERENCE = "OLD";
    j.TO_LOC = "RYDE";
    j.INV_CHG = dec("90.00");
  });
  putLeg(5201, 3, [](auto& l) { l.TO_LOC = "OLD LEG"; });
  ASSERT_TRUE(despatch::allocateJobToDriver(5201, 7, Date::today(), Time::fromHms(8, 0, 0)));
  {
    db::Work work;
    std::string_view why;
    ASSERT_EQ(jobrules::giveBackUnreachable(work, 5201, 7, why), jobrules::GiveBack::GivenBack) << why;
    ASSERT_TRUE(work.finish());
  }
  ASSERT_EQ(
      text("SELECT CONCAT_WS('|', JOB_CLASS, PRE_ALLOCATED_DRIVER, IFNULL(TIME_DESPATCHED, '-'), (SELECT "
           "COUNT(*) FROM inv_driv d WHERE d.JOB_NO = i.JOB_NO)) FROM inv i WHERE JOB_NO = 5201"),
      "Unreachable|7|-|0");
  dropFile(acmeDir, "update-5201.xml",
           replaced(sample("xml1_update_job.xml"), "<job_no>5000</job_no>", "<job_no>5201</job_no>"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_TRUE(fs::exists(acmeDir / "processed" / "update-5201.xml"));
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "Job updated in XML file for account ACME");
  EXPECT_EQ(text("SELECT CONCAT_WS('|', REFERENCE, TO_LOC, (SELECT GROUP_CONCAT(TO_LOC) FROM inv_foj f WHERE "
                 "f.JOB_NO = i.JOB_NO)) FROM inv i WHERE JOB_NO = 5201"),
            "PO-4471-B|PENRITH|BLACKTOWN");
}

TEST_F(ClientXmlImportTest, NewJobNamingAnotherClientIsNotBookedForEither) {
  dropFile(acmeDir, "for-beta.xml",
           replaced(sample("xml1_new_job.xml"), "<CLIENT_CODE>acme</CLIENT_CODE>",
                    "<CLIENT_CODE>beta</CLIENT_CODE>"));
  ASSERT_TRUE(importer.cycle());
  expectRefused(acmeDir, "for-beta.xml");
  EXPECT_EQ(jobs(), 0);
  EXPECT_NE(logText().find("does not belong to the folder of ACME"), std::string::npos);
}

TEST_F(ClientXmlImportTest, HostileFilesGoToTheErrorFolderAndWriteNothing) {
  std::string sqlEverywhere = "<job>";
  for (const char* tag : {"job_type", "job_no", "email_address", "client_code", "job_date", "time_ready",
                          "reference", "cod_amount"})
    sqlEverywhere += std::string("<") + tag + ">1'); DELETE FROM inv; --</" + tag + ">";
  sqlEverywhere += "</job>";
  std::string sqlInNumbers = sample("xml1_new_job.xml");
  sqlInNumbers = replaced(sqlInNumbers, "<items>3</items>", "<items>3; DROP TABLE inv</items>");
  sqlInNumbers =
      replaced(sqlInNumbers, "<cod_amount>1,250.5</cod_amount>", "<cod_amount>0 OR 1=1</cod_amount>");
  const std::string bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE job [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
      "\"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c "
      "\"&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<job><client_code>ACME</client_code><job_type>NEW</job_type>"
      "<reference>&c;</reference></job>";
  const std::string tooDeep = std::string(200000, '<') + "job>";
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<job>";
  for (int i = 0; i < 100000; ++i) nested += "</job>";
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"malformed.xml", "<job><client_code>ACME</client_code><job_type>NEW", "not well-formed"},
      {"empty.xml", "", "not well-formed"},
      {"entity-bomb.xml", bomb, "declares a document type"},
      {"sql-everywhere.xml", sqlEverywhere, "Invalid data found"},
      {"sql-in-numbers.xml", sqlInNumbers, "Invalid data found"},
      {"not-xml.xml", tooDeep, "not well-formed"},
      {"nested.xml", nested, "nested more than 32 deep"},
      {"binary.xml", std::string("\x00\xff\xfe\x01garbage", 12), "Invalid file"},
  };
  putJob(5000, [](auto&) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dropFile(acmeDir, c.name, c.bytes);
    ASSERT_TRUE(importer.cycle());
    EXPECT_TRUE(fs::exists(acmeDir / "error" / c.name));
    EXPECT_EQ(fileBytes(acmeDir / "error" / c.name), c.bytes) << "moved whole";
    EXPECT_NE(logText().find(c.logged), std::string::npos);
  }
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
  EXPECT_EQ(jobs(), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_cont"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM xml_imports"), 0);
}

TEST_F(ClientXmlImportTest, SqlTextInTextFieldsIsStoredAsText) {
  const std::string evil = "x'); DELETE FROM inv; --";
  std::string file = sample("xml1_new_job.xml");
  file = replaced(file, "<job_comments>Booked by the warehouse system</job_comments>",
                  "<job_comments>" + evil + "</job_comments>");
  file = replaced(file, "<contact>jan smit</contact>", "<contact>' OR '1'='1</contact>");
  putJob(5000, [](auto&) {});
  dropFile(acmeDir, "quoted.xml", file);
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 2);
  loadJob(70001);
  EXPECT_EQ(INV.COMMENT.clip(), evil);
  EXPECT_EQ(INV.CONTACT.clip(), "' OR '1'='1");
}

TEST_F(ClientXmlImportTest, OversizedFileIsRefusedUnread) {
  {
    std::ofstream f(acmeDir / "huge.xml", std::ios::binary);
    f << "<job>";
  }
  fs::resize_file(acmeDir / "huge.xml", 100u * 1024u * 1024u);  // 100 MB, sparse
  fs::last_write_time(acmeDir / "huge.xml", fs::file_time_type::clock::now() - std::chrono::minutes(1));
  ASSERT_TRUE(importer.cycle());
  expectRefused(acmeDir, "huge.xml");
  EXPECT_EQ(fs::file_size(acmeDir / "error" / "huge.xml"), 100u * 1024u * 1024u);
  EXPECT_EQ(jobs(), 0);
  EXPECT_NE(logText().find("larger than the import takes"), std::string::npos);
}

TEST_F(ClientXmlImportTest, SameFileSentAgainIsNotBookedTwice) {
  dropFile(acmeDir, "order-1.xml", sample("xml1_new_job.xml"));
  ASSERT_TRUE(importer.cycle());
  dropFile(acmeDir, "order-1.xml", sample("xml1_new_job.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 1);
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{}) << "its identical copy is in processed";
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"order-1.xml"});
  EXPECT_EQ(namesIn(acmeDir / "error"), std::vector<std::string>{});
  EXPECT_NE(logText().find("was imported before (job 70001); not booked again"), std::string::npos);
  // The same content under another name is another booking.
  dropFile(acmeDir, "order-2.xml", sample("xml1_new_job.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 2);
}

TEST_F(ClientXmlImportTest, MoveCutShortAfterTheCopyIsFinishedWithoutBookingAgain) {
  dropFile(acmeDir, "order-1.xml", sample("xml1_new_job.xml"));
  ASSERT_TRUE(importer.cycle());
  // As after a stop between the copy into processed and the removal of the source.
  dropFile(acmeDir, "order-1.xml", sample("xml1_new_job.xml"));
  smtp().clear();
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 1);
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"order-1.xml"});
  EXPECT_TRUE(smtp().received().empty());
}

TEST_F(ClientXmlImportTest, FileBookedButNotMovedIsMovedWithoutBookingAgain) {
  dropFile(acmeDir, "order-1.xml", sample("xml1_new_job.xml"));
  ASSERT_TRUE(importer.cycle());
  // As after a stop between the commit and the move: the file is back, processed is empty.
  fs::rename(acmeDir / "processed" / "order-1.xml", acmeDir / "order-1.xml");
  fs::last_write_time(acmeDir / "order-1.xml", fs::file_time_type::clock::now() - std::chrono::minutes(1));
  smtp().clear();
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 1);
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"order-1.xml"});
  EXPECT_EQ(namesIn(acmeDir / "error"), std::vector<std::string>{});
  EXPECT_TRUE(smtp().received().empty()) << "the client heard of the job once";
}

// The import stopped right after the job's commit: the import started again sends the
// client's mail, once, and books nothing again.
TEST_F(ClientXmlImportTest, AStopAfterTheCommitLosesNoMailAndBooksNothingAgain) {
  dropFile(acmeDir, "order-1.xml", sample("xml1_new_job.xml"));
  ASSERT_TRUE(killedAfterCommit([&] { (void)importer.cycle(); }, [&] { return jobs() == 1; }));
  EXPECT_TRUE(smtp().received().empty()) << "stopped before its mail";
  ClientXmlImport again;
  again.intake.setQuietSeconds(30);
  again.open();
  ASSERT_TRUE(again.cycle());
  ASSERT_TRUE(again.cycle());
  EXPECT_EQ(jobs(), 1);
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"order-1.xml"});
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "Job received in XML file for account ACME");
  EXPECT_NE(mails[0].header("to").find("dispatch@acme.test"), std::string::npos);
  EXPECT_NE((mails[0].parts.empty() ? "" : mails[0].parts[0].body).find("Our Job ID.....: 70001"),
            std::string::npos);
}

TEST_F(ClientXmlImportTest, FileStillBeingWrittenWaitsUntilItSettles) {
  const fs::path path = acmeDir / "growing.xml";
  const std::string whole = sample("xml1_new_job.xml");
  {
    std::ofstream f(path, std::ios::binary);
    f << whole.substr(0, 100);
  }
  ASSERT_TRUE(importer.cycle());
  EXPECT_TRUE(fs::exists(path)) << "a fresh file waits";
  EXPECT_NE(logText().find("Waiting for growing.xml to be written completely"), std::string::npos);
  {
    std::ofstream f(path, std::ios::binary | std::ios::app);
    f << whole.substr(100);
  }
  ASSERT_TRUE(importer.cycle());
  EXPECT_TRUE(fs::exists(path)) << "it grew since the last look";
  EXPECT_EQ(jobs(), 0);
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"growing.xml"});
  EXPECT_EQ(jobs(), 1);
}

TEST_F(ClientXmlImportTest, UnknownJobTypeDoesNothingAndFilesTheFile) {
  dropFile(acmeDir, "cancel.xml",
           replaced(sample("xml1_new_job.xml"), "<job_type>new</job_type>", "<job_type>cancel</job_type>"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"cancel.xml"});
  EXPECT_EQ(jobs(), 0);
}

TEST_F(ClientXmlImportTest, EachClientsFolderIsServedInOneCycle) {
  dropFile(acmeDir, "a.xml", sample("xml1_new_job.xml"));
  dropFile(betaDir, "b.xml",
           replaced(sample("xml1_new_job.xml"), "<CLIENT_CODE>acme</CLIENT_CODE>",
                    "<CLIENT_CODE>beta</CLIENT_CODE>"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(CONCAT(JOB_NO, ' ', CLIENT_CODE, ' ', BRANCH) ORDER BY JOB_NO) FROM inv"),
      "70001 ACME SYD,70002 BETA MEL");
}

}  // namespace

namespace {

TEST_F(ClientXmlImportTest, AFileThatCannotBeMovedWaitsAndTheOthersGoOn) {
  fs::remove_all(acmeDir / "error");
  { std::ofstream blocker(acmeDir / "error"); }  // the error folder cannot be made
  dropFile(acmeDir, "a-malformed.xml", "<job>");
  dropFile(acmeDir, "b-order.xml", sample("xml1_new_job.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir), (std::vector<std::string>{"a-malformed.xml", "error"})) << "kept, nothing lost";
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"b-order.xml"});
  EXPECT_EQ(jobs(), 1);
  EXPECT_NE(logText().find("could not be moved to the error folder"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ClientXmlImportTest, AnUploadThatPausedWaitsThenIsRefusedAfterTheGraceAndTheSenderTold) {
  importer.intake.setGraceSeconds(600);
  const std::string whole = sample("xml1_new_job.xml");
  const std::size_t cut = whole.find("</reference>");
  ASSERT_NE(cut, std::string::npos);
  // Unchanged for a minute (settled), not well-formed: an upload that paused.
  dropFile(acmeDir, "paused.xml", whole.substr(0, cut));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{"paused.xml"}) << "it waits for the rest";
  EXPECT_EQ(namesIn(acmeDir / "error"), std::vector<std::string>{});
  EXPECT_EQ(fileBytes(acmeDir / "paused.xml"), whole.substr(0, cut)) << "given back untouched";
  EXPECT_TRUE(smtp().received().empty());
  EXPECT_NE(logText().find("The file paused.xml is not complete yet"), std::string::npos);

  // The rest arrives: the whole file is booked.
  dropFile(acmeDir, "paused.xml", whole);
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"paused.xml"});
  EXPECT_EQ(jobs(), 1);

  // One that never ends is refused once the grace is over, and its sender is told.
  smtp().clear();
  dropFile(acmeDir, "stuck.xml", whole.substr(0, cut));
  fs::last_write_time(acmeDir / "stuck.xml", fs::file_time_type::clock::now() - std::chrono::minutes(11));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
  EXPECT_EQ(namesIn(acmeDir / "error"), std::vector<std::string>{"stuck.xml"});
  EXPECT_EQ(jobs(), 1);
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "XML file \"stuck.xml\" contains invalid data");
  EXPECT_NE(mails[0].header("to").find("dispatch@acme.test"), std::string::npos);
  const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
  EXPECT_NE(body.find("The file cannot be read: the file is not well-formed XML"), std::string::npos) << body;
}

// A number the file cannot mean is refused, never booked as another: negative quantities
// and amounts, and a comma anywhere but between groups of three digits ("1,5" kg is no
// 15 kg, "0,050" m3 no 50 m3).
TEST_F(ClientXmlImportTest, NegativeOrMisgroupedNumbersAreRefusedWithTheReason) {
  const std::string good = sample("xml1_new_job.xml");
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"weight.xml", replaced(good, "<weight>125.25</weight>", "<weight>-125.25</weight>"),
       "Value \"-125.25\" in TAG \"weight\" is invalid: it cannot be negative."},
      {"cubic.xml", replaced(good, "<cubic>0.4567</cubic>", "<cubic>-0.4567</cubic>"),
       "Value \"-0.4567\" in TAG \"cubic\" is invalid: it cannot be negative."},
      {"cod.xml", replaced(good, "<cod_amount>1,250.5</cod_amount>", "<cod_amount>-1,250.5</cod_amount>"),
       "Value \"-1,250.5\" in TAG \"cod_amount\" is invalid: it cannot be negative."},
      {"leg.xml", replaced(good, "<el_weight>10</el_weight>", "<el_weight>-10</el_weight>"),
       "Value \"-10\" in TAG \"el_weight\" is invalid: it cannot be negative."},
      {"comma.xml", replaced(good, "<weight>125.25</weight>", "<weight>1,5</weight>"),
       "Value \"1,5\" in TAG \"weight\" is invalid."},
      {"decimalcomma.xml", replaced(good, "<cubic>0.4567</cubic>", "<cubic>0,050</cubic>"),
       "Value \"0,050\" in TAG \"cubic\" is invalid."},
      {"groups.xml", replaced(good, "<el_weight>10</el_weight>", "<el_weight>12,34,5</el_weight>"),
       "Value \"12,34,5\" in TAG \"el_weight\" is invalid."},
      {"items.xml", replaced(good, "<items>3</items>", "<items>1,0</items>"),
       "Value \"1,0\" in TAG \"items\" is invalid."},
      {"container.xml", replaced(good, "<weight>21,500</weight>", "<weight>2,15</weight>"),
       "Value \"2,15\" in TAG \"weight\" is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.file, good) << "the sample holds the value the case changes";
    smtp().clear();
    dropFile(acmeDir, c.name, c.file);
    ASSERT_TRUE(importer.cycle());
    EXPECT_TRUE(fs::exists(acmeDir / "error" / c.name));
    const auto mails = smtp().received();
    ASSERT_EQ(mails.size(), 1u);
    const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
    EXPECT_NE(body.find(c.reason), std::string::npos) << body;
  }
  EXPECT_EQ(jobs(), 0);
  dropFile(acmeDir, "zero.xml",
           replaced(good, "<cod_amount>1,250.5</cod_amount>", "<cod_amount>-0.001</cod_amount>"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 1) << "an amount that rounds to nothing is no negative amount";
}

// A number is read from the whole of its text, never from its first characters, and is
// refused only when it is no number or its column cannot hold it: "100000" items is no
// 10000, "1 5" no 15; a comma or a blank between groups of three digits is a group mark,
// places of 0 make no fraction, more places are rounded. Dates and times are read from
// their fields' widths, so a date or a time with seconds is the date or time it names.
TEST_F(ClientXmlImportTest, NumbersAreReadWholeAndDatesAndTimesByTheirFieldsWidths) {
  const std::string xml1 = sample("xml1_new_job.xml");
  const std::string xml2 = sample("xml2_new_job.xml");
  struct Booked {
    const char* name;
    std::string file;
    const char* column;
    const char* stored;
  } booked[] = {
      {"items-comma.xml", replaced(xml1, "<items>3</items>", "<items>10,000</items>"), "ITEMS", "10000"},
      {"items-places.xml", replaced(xml1, "<items>3</items>", "<items>12345.0</items>"), "ITEMS", "12345"},
      {"cubic-places.xml", replaced(xml1, "<cubic>0.4567</cubic>", "<cubic>0.456700000</cubic>"), "CUBIC",
       "0.457"},
      {"weight-blank.xml", replaced(xml1, "<weight>125.25</weight>", "<weight>1 500</weight>"), "WEIGHT",
       "1500.0"},
      {"date-time.xml",
       replaced(xml1, "<job_date>2024-03-05</job_date>", "<job_date>2024-04-07T09:00:00</job_date>"),
       "JOB_DATE", "2024-04-07"},
      {"time-millis.xml",
       replaced(xml1, "<time_ready>09:15:00</time_ready>", "<time_ready>10:20:30.000</time_ready>"),
       "TIME_READY", "10:20:30.00"},
      {"leg-items.xml", replaced(xml1, "<el_items>1</el_items>", "<el_items>1 000</el_items>"), "", "1000"},
      {"qty-comma.xml", replaced(xml2, "<qty>12</qty>", "<qty>10,000</qty>"), "ITEMS", "10000"},
      {"volume-places.xml", replaced(xml2, "<volume>2.5</volume>", "<volume>0.456700000</volume>"), "CUBIC",
       "0.457"},
      {"xml2-weight-blank.xml", replaced(xml2, "<weight>1,200.04</weight>", "<weight>1 500</weight>"),
       "WEIGHT", "1500.0"},
      {"date-ready-time.xml",
       replaced(xml2, "<date_ready>05/03/2024</date_ready>", "<date_ready>06/03/2024 09:00</date_ready>"),
       "JOB_DATE", "2024-03-06"},
  };
  long long job = 70000;
  for (const Booked& c : booked) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.file != xml1 && c.file != xml2) << "the sample holds the value the case changes";
    dropFile(acmeDir, c.name, c.file);
    ASSERT_TRUE(importer.cycle());
    EXPECT_TRUE(fs::exists(acmeDir / "processed" / c.name));
    ASSERT_EQ(jobs(), ++job - 70000) << "booked";
    if (*c.column)
      EXPECT_EQ(text(std::string("SELECT ") + c.column + " FROM inv WHERE JOB_NO = ?", {job}), c.stored);
    else
      EXPECT_EQ(text("SELECT ITEMS FROM inv_foj WHERE JOB_NO = ? AND POSITION = 3", {job}), c.stored);
  }

  struct Refused {
    const char* name;
    std::string file;
    const char* reason;
  } refused[] = {
      {"items-long.xml", replaced(xml1, "<items>3</items>", "<items>100000</items>"),
       "Value \"100000\" in TAG \"items\" is invalid."},
      {"items-fraction.xml", replaced(xml1, "<items>3</items>", "<items>1,500.5</items>"),
       "Value \"1,500.5\" in TAG \"items\" is invalid."},
      {"items-blank.xml", replaced(xml1, "<items>3</items>", "<items>1 5</items>"),
       "Value \"1 5\" in TAG \"items\" is invalid."},
      {"weight-short-group.xml", replaced(xml1, "<weight>125.25</weight>", "<weight>1 5</weight>"),
       "Value \"1 5\" in TAG \"weight\" is invalid."},
      {"leg-blank.xml", replaced(xml1, "<el_items>1</el_items>", "<el_items>1 5</el_items>"),
       "Value \"1 5\" in TAG \"el_items\" is invalid."},
      {"qty-long.xml", replaced(xml2, "<qty>12</qty>", "<qty>100000</qty>"),
       "Value \"100000\" in TAG \"qty\" is invalid."},
      {"volume-blank.xml", replaced(xml2, "<volume>2.5</volume>", "<volume>2 5</volume>"),
       "Value \"2 5\" in TAG \"volume\" is invalid."},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.file != xml1 && c.file != xml2) << "the sample holds the value the case changes";
    smtp().clear();
    dropFile(acmeDir, c.name, c.file);
    ASSERT_TRUE(importer.cycle());
    EXPECT_EQ(fileBytes(acmeDir / "error" / c.name), c.file);
    const auto mails = smtp().received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].header("subject"), std::string("XML file \"") + c.name + "\" contains invalid data");
    const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
    EXPECT_NE(body.find(c.reason), std::string::npos) << body;
  }
  EXPECT_EQ(jobs(), static_cast<long long>(std::size(booked)));
}

// A ready time on the 12-hour clock is the time it names, its mark read beyond the
// field's 8 characters: "9:15:00 PM" is 21:15, never 09:15. An hour the 12-hour clock has
// not is refused; other text beyond the width is dropped.
TEST_F(ClientXmlImportTest, AReadyTimeOnTheTwelveHourClockIsTheTimeItNames) {
  const std::string xml1 = sample("xml1_new_job.xml");
  long long job = 70000;
  for (const TwelveHourCase& c : twelveHourTimes()) {
    SCOPED_TRACE(c.name);
    smtp().clear();
    const std::string name = c.name + ".xml";
    const std::string file =
        replaced(xml1, "<time_ready>09:15:00</time_ready>", "<time_ready>" + c.clock + "</time_ready>");
    ASSERT_NE(file, xml1);
    dropFile(acmeDir, name, file);
    ASSERT_TRUE(importer.cycle());
    if (c.expected.empty()) {
      EXPECT_TRUE(fs::exists(acmeDir / "error" / name));
      const auto mails = smtp().received();
      ASSERT_EQ(mails.size(), 1u);
      const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
      EXPECT_NE(body.find("Value \"" + c.clock + "\" in TAG \"time_ready\" is invalid."), std::string::npos)
          << body;
      continue;
    }
    EXPECT_TRUE(fs::exists(acmeDir / "processed" / name));
    ASSERT_EQ(jobs(), ++job - 70000) << logText();
    EXPECT_EQ(text("SELECT TIME_READY FROM inv WHERE JOB_NO = ?", {job}), c.expected);
  }
}

// A refused file's name may hold a comma, a semicolon or a double quote: its mail carries
// it whole. A name with a line break is taken, refused and mailed like any other, the break
// a blank in the mail and escaped in the log, never a header or a log line of its own.
// The log says what the sending did: a mail the server refuses is never logged as sent.
TEST_F(ClientXmlImportTest, ARefusedFileIsMailedWholeWhateverItsName) {
  const std::string bad = replaced(sample("xml1_new_job.xml"), "<items>3</items>", "<items>x</items>");
  auto sentLines = [&] {
    const std::string log = logText(), line = "Sent email for notifying error.";
    std::size_t n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  dropFile(acmeDir, "refused.xml", replaced(bad, "dispatch@acme.test", "nobody@refused.test"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_TRUE(fs::exists(acmeDir / "error" / "refused.xml"));
  EXPECT_TRUE(smtp().received().empty());
  EXPECT_NE(logText().find("The e-mail to nobody@refused.test could not be sent"), std::string::npos);
  EXPECT_EQ(sentLines(), 0u) << logText();

  struct Named {
    std::string name;     // on disk
    std::string arrives;  // the attachment's name
    std::string titled;   // in the subject
    std::string logged;   // in the log
  } named[] = {
      {"order,1.xml", "order,1.xml", "order,1.xml", "order,1.xml"},
      {"order;2.xml", "order;2.xml", "order;2.xml", "order;2.xml"},
      {"order \"3\".xml", "order \"3\".xml", "order \"3\".xml", "order \"3\".xml"},
      {"order\n4.xml", "order 4.xml", "order 4.xml", "order\\n4.xml"},
      {"order\r\nBcc: all@lists.test\r\n5.xml", "order  Bcc: all@lists.test  5.xml",
       "order Bcc: all@lists.test 5.xml", "order\\r\\nBcc: all@lists.test\\r\\n5.xml"},
  };
  for (const Named& n : named) {
    SCOPED_TRACE(n.arrives);
    smtp().clear();
    dropFile(acmeDir, n.name, bad);
    ASSERT_TRUE(importer.cycle());
    EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{}) << "nothing left in the import folder";
    EXPECT_EQ(fileBytes(acmeDir / "error" / n.name), bad);
    const auto mails = smtp().received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].header("subject"), "XML file \"" + n.titled + "\" contains invalid data");
    EXPECT_EQ(mails[0].header("x-rcptto"), "dispatch@acme.test");
    EXPECT_EQ(mails[0].header("bcc"), "");
    const MailPart* attached = mails[0].attachment(n.arrives);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->body, bad);
    EXPECT_NE(logText().find("File " + n.logged + " moved to "), std::string::npos) << logText();
  }
  EXPECT_EQ(sentLines(), std::size(named)) << logText();
  EXPECT_EQ(logText().find("\nBcc:"), std::string::npos) << "no log line of the name's own";
}

// A file whose name is longer than the import books is refused like any refused file:
// moved to the error folder, logged, and its sender told with the file attached.
TEST_F(ClientXmlImportTest, AFileWithANameTooLongToBookIsRefused) {
  const std::string job = sample("xml1_new_job.xml");
  const auto mails = refusedForItsLongName(acmeDir, acmeDir / "error", job, [&] { return importer.cycle(); });
  for (const ReceivedMail& m : mails) {
    EXPECT_EQ(m.header("x-rcptto"), "dispatch@acme.test");
    EXPECT_TRUE(m.header("subject").starts_with("XML file \"nnnn")) << m.header("subject");
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[1].body, job);
  }
  EXPECT_NE(logText().find("File " + std::string(251, 'n') + ".xml moved to "), std::string::npos)
      << logText();
  EXPECT_EQ(jobs(), 0);
}

// The job's mail is logged as sent only when the server took it.
TEST_F(ClientXmlImportTest, AJobMailTheServerRefusesIsLoggedAsNotSent) {
  const std::string job = sample("xml1_new_job.xml");
  dropFile(acmeDir, "refused.xml", replaced(job, "dispatch@acme.test", "nobody@refused.test"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 1);
  EXPECT_NE(logText().find("The e-mail to nobody@refused.test could not be sent"), std::string::npos);
  EXPECT_EQ(logText().find("Email sent for notifying job creation/update"), std::string::npos) << logText();
  dropFile(acmeDir, "taken.xml", replaced(job, "<reference>", "<reference>2"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 2);
  EXPECT_EQ(smtp().received().size(), 1u);
  EXPECT_NE(logText().find("Email sent for notifying job creation/update"), std::string::npos) << logText();
}

TEST_F(ClientXmlImportTest, AnAddressListInTheFileMailsItsFirstAddressAlone) {
  struct Case {
    const char* name;
    const char* address;
    const char* stored;
  } cases[] = {
      {"list.xml", "dispatch@acme.test; boss@elsewhere.test, all@lists.test", "dispatch@acme.test"},
      {"named.xml", "Dispatch &lt;dispatch@acme.test&gt;", "dispatch@acme.test"},
      {"broken.xml", "not an address", ""},
      {"header.xml", "dispatch@acme.test&#13;&#10;Bcc: all@lists.test", ""},
  };
  std::uint32_t job = 70000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smtp().clear();
    dropFile(acmeDir, c.name,
             replaced(sample("xml1_new_job.xml"), "<email_address>dispatch@acme.test</email_address>",
                      std::string("<email_address>") + c.address + "</email_address>"));
    ASSERT_TRUE(importer.cycle());
    loadJob(++job);
    EXPECT_EQ(INV.CLIENT_EMAIL_ADDR.clip(), c.stored);
    const auto mails = smtp().received();
    ASSERT_EQ(mails.size(), std::string(c.stored).empty() ? 0u : 1u);
    if (mails.empty()) continue;
    EXPECT_EQ(mails[0].header("to"), "dispatch@acme.test");
  }
}

TEST_F(ClientXmlImportTest, ABlankReadyTimeInAnUpdateKeepsTheJobsReadyTimeAndDate) {
  putJob(5000, [](auto& j) {
    j.CLIENT_CODE = "ACME";
    j.JOB_DATE = day(2024, 2, 1);
    j.TIME_READY = Time::fromHms(7, 30, 0);
  });
  dropFile(acmeDir, "change.xml",
           replaced(sample("xml1_update_job.xml"), "<time_ready>16:45:00</time_ready>",
                    "<time_ready></time_ready>"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"change.xml"});
  loadJob(5000);
  EXPECT_EQ(INV.JOB_DATE, day(2024, 2, 1));
  EXPECT_EQ(INV.TIME_READY, Time::fromHms(7, 30, 0));
  EXPECT_EQ(INV.REFERENCE.clip(), "PO-4471-B") << "the values given are taken";
}

// A client in a branch 600 minutes ahead: its new job is created and ready ten hours
// after the server's clock, wrapped past midnight; the dates stay the server's.
TEST_F(ClientXmlImportTest, TheClientsTimeZoneOffsetMovesTheCreationAndReadyTime) {
  runOk("DELETE FROM timezone");
  runOk("INSERT INTO timezone (BRANCH, `OFFSET`) VALUES ('SYD', 600)");
  dropFile(
      acmeDir, "now.xml",
      replaced(sample("xml1_new_job.xml"), "<time_ready>09:15:00</time_ready>", "<time_ready></time_ready>"));
  const Time before = Time::now();
  ASSERT_TRUE(importer.cycle());
  const Time after = Time::now();
  loadJob(70001);
  const Time low = integration::offsetClockTime(before, 600), high = integration::offsetClockTime(after, 600);
  const bool within = low <= high ? INV.TIME_CREATED >= low && INV.TIME_CREATED <= high
                                  : INV.TIME_CREATED >= low || INV.TIME_CREATED <= high;
  EXPECT_TRUE(within) << INV.TIME_CREATED << " not between " << low << " and " << high;
  EXPECT_EQ(INV.TIME_READY, INV.TIME_CREATED);
  EXPECT_EQ(INV.DATE_CREATED, Date::today());
  EXPECT_NE(logText().find("CLIENT: ACME TIMEZONE OFFSET: 600"), std::string::npos);
}

TEST(ClientTimeZone, OffsetsOfAnySizeGiveARealTimeOfDay) {
  using vok::integration::offsetClockTime;
  struct Case {
    Time now;
    std::int32_t minutes;
    Time expected;
  } cases[] = {
      {Time::fromHms(9, 0, 0), 600, Time::fromHms(19, 0, 0)},
      {Time::fromHms(20, 0, 0), 600, Time::fromHms(6, 0, 0)},   // past midnight
      {Time::fromHms(2, 0, 0), -180, Time::fromHms(23, 0, 0)},  // before midnight
      {Time::fromHms(0, 0, 0), 0, Time::fromHms(0, 0, 0)},      // midnight stays a real time
      {Time::fromHms(23, 0, 0), 60, Time::fromHms(0, 0, 0)},    // exactly midnight
      {Time::fromHms(9, 0, 0), 3000, Time::fromHms(11, 0, 0)},  // more than a day ahead
      {Time::fromHms(9, 0, 0), -3000, Time::fromHms(7, 0, 0)},  // more than a day behind
      {Time::fromHms(9, 0, 0), 32767, Time::fromHms(3, 7, 0)},  // the column's largest: 22 days 18:07
      {Time::fromHms(9, 0, 0), -32768, Time::fromHms(14, 52, 0)},
  };
  for (const Case& c : cases) {
    const Time t = offsetClockTime(c.now, c.minutes);
    EXPECT_EQ(t, c.expected) << c.minutes;
    EXPECT_GE(t.value(), 1);
    EXPECT_LE(t.value(), 8640000);
  }
}

}  // namespace

namespace {

// A value holding a line break is written into the log with the break escaped: it can
// never make a line that looks like one of the log's own.
TEST_F(ClientXmlImportTest, ValuesWithLineBreaksNeverForgeLogLines) {
  dropFile(acmeDir, "a.xml",
           replaced(sample("xml1_new_job.xml"), "<reference>po-4471</reference>",
                    "<reference>po&#13;&#10;09:00:00  FORGED</reference>"));
  dropFile(acmeDir, "b.xml",
           replaced(sample("xml1_new_job.xml"), "<job_date>2024-03-05</job_date>",
                    "<job_date>x&#10;09:00:00</job_date>"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(jobs(), 1);
  const std::string log = logText();
  EXPECT_NE(log.find("Reference .....: PO\\r\\n09:00:00  FORGED\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\n09:00:00  FORGED"), std::string::npos) << "no line of the file's making";
  EXPECT_NE(log.find("Value \"x\\n09:00:00\" in TAG \"job_date\" is invalid."), std::string::npos) << log;
  EXPECT_EQ(log.find("\n09:00:00\""), std::string::npos);
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 2u);
}

}  // namespace
