// The older client XML job import (xjobgate): a file of job records books one job per
// record, with its one extra leg and a mail each, all in one transaction; a file with a
// record of another client or a bad value books none of them and goes to the error
// folder; a file is never deleted without its copy in processed or error.
#include "integration/library/older_xml_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/integration/integration_fixture.h"
#include "tests/integration/shipment_value_cases.h"
#include "tests/support/killed_after_commit.h"

using namespace vok;
using namespace vok::test;
using vok::integration::OlderXmlImport;

// The tests drop client files into a temporary folder, run the import by single cycle() calls, and
// check the result in up to four places: the folders, the booking tables, the mails at the
// loopback server, and the log. Each test starts with the job counter at 70000, so the numbers it
// expects follow from how many records were booked before. The FileClaim tests at the end need
// none of this and call the claiming functions directly on bare files. The environment is
// registered by this static's initialiser, before main runs, and GoogleTest owns and deletes it.
static auto* const olderXmlImportTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("integration"));

namespace {

// Two clients exist, each with its own folder, but files are dropped into ACME's alone. BETA is
// there so that a record naming it names a real client and is refused for arriving in the wrong
// folder. As a member of the derived class, the importer is destroyed before the tree it works in.
class OlderXmlImportTest : public IntegrationTest {
 protected:
  // The base set-up must come first: it empties the import tables, points the mail settings at the
  // loopback server and sets the log folder. The clients' folders are stored before open(), so the
  // importer never runs without them.
  void SetUp() override {
    IntegrationTest::SetUp();
    acmeDir = tree.path / "acme";
    putClient("ACME", [&](auto& c) { c.QGT_DIRECTORY = acmeDir.string(); });
    putClient("BETA", [&](auto& c) { c.QGT_DIRECTORY = (tree.path / "beta").string(); });
    // dropFile dates a file 60 seconds back, beyond these 30, so a dropped file counts as settled
    // and the first cycle() takes it without any waiting in the test.
    importer.intake.setQuietSeconds(30);
    importer.intake.setGraceSeconds(30);
    importer.open();
  }
  // Counts the whole table, whatever the client, so a job a test puts there itself is included in
  // the number.
  long long jobs() { return count("SELECT COUNT(*) FROM inv"); }
  fs::path acmeDir;
  OlderXmlImport importer;
};

TEST_F(OlderXmlImportTest, ThreeRecordsMakeThreeJobsAndTwoMails) {
  dropFile(acmeDir, "batch.xml", sample("older_three_jobs.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"batch.xml"});
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
  // One string holds all rows of the table, so a job too many fails as surely as a wrong value.
  // The numbers run on from the counter's 70000. CONCAT_WS leaves out a NULL column with its
  // separator, so a NULL would show as a missing field.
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
  // The two notes share one field, each behind its label with a line break between them. Where a
  // record has only one, as job 70002 below, neither the other label nor an empty line is left.
  EXPECT_EQ(INV.DRIVER_INSTR.clip(), "Pickup Info: Rear dock\r\nDelivery Info: Back door");
  EXPECT_EQ(INV.CLIENT_EMAIL_ADDR.clip(), "orders@acme.test");
  loadJob(70002);
  EXPECT_EQ(INV.DRIVER_INSTR.clip(), "Delivery Info: Call first") << "delivery notes alone";
  EXPECT_EQ(INV.TIME_READY, Time()) << "no ready time given";
  // No WHERE clause here: the single row expected also shows that jobs 70002 and 70003 got no leg.
  // The service is written "exp" in the sample and booked as EXP.
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(CONCAT_WS('|', JOB_NO, POSITION, SERVICE, TO_LOC, TO_DET1, TO_DET2, TO_DET3, "
           "WEIGHT, CUBIC, ITEMS, DRIVER_INSTR)) FROM inv_foj"),
      "70001|3|EXP|MANLY|SHOP TWO|2 BEACH RD|KIOSK|5.0|0.010|1|Leave at kiosk");
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 2u) << "the third record has no address";
  EXPECT_EQ(mails[0].header("subject"), "Job received in XML file for account ACME");
  EXPECT_NE(mails[0].header("from").find("jobs@firm.test"), std::string::npos);
  // The log is read in binary, so the pieces below must match its \r\n line ends exactly, empty
  // lines included.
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

// Each case spoils one value of a file that is otherwise good, apart from the malformed one. In
// other-client.xml the fault is in the last record, so the two good ones before it must come to
// nothing as well.
TEST_F(OlderXmlImportTest, AFileWithOneBadRecordBooksNoneOfIt) {
  const std::string good = sample("older_three_jobs.xml");
  // The logged piece is searched for as it stands, so a case may give the whole message or just
  // the tag it must name.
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
      {"malformed.xml", "<jobs><job><CLIENT_CODE>ACME</job>", "not well-formed"},
      {"negative-weight.xml", replaced(good, "<WEIGHT>30.55</WEIGHT>", "<WEIGHT>-30.55</WEIGHT>"),
       "Value \"-30.55\" in TAG \"WEIGHT\" is invalid: it cannot be negative."},
      {"negative-cubic.xml", replaced(good, "<CUBIC>0.12</CUBIC>", "<CUBIC>-0.12</CUBIC>"),
       "Value \"-0.12\" in TAG \"CUBIC\" is invalid: it cannot be negative."},
      {"negative-cod.xml", replaced(good, "<COD_AMOUNT>45.5</COD_AMOUNT>", "<COD_AMOUNT>-45.5</COD_AMOUNT>"),
       "Value \"-45.5\" in TAG \"COD_AMOUNT\" is invalid: it cannot be negative."},
      {"negative-leg.xml", replaced(good, "<EL_WEIGHT>5</EL_WEIGHT>", "<EL_WEIGHT>-5</EL_WEIGHT>"),
       "Value \"-5\" in TAG \"EL_WEIGHT\" is invalid: it cannot be negative."},
      // A number is read whole: never cut to its field ("100000" is no 10000), never
      // closed up over a blank ("1 5" is no 15), never a whole one with a fraction.
      {"long-items.xml", replaced(good, "<ITEMS>2</ITEMS>", "<ITEMS>100000</ITEMS>"),
       "Value \"100000\" in TAG \"ITEMS\" is invalid."},
      {"fraction-items.xml", replaced(good, "<ITEMS>2</ITEMS>", "<ITEMS>1,500.5</ITEMS>"),
       "Value \"1,500.5\" in TAG \"ITEMS\" is invalid."},
      {"blank-items.xml", replaced(good, "<ITEMS>2</ITEMS>", "<ITEMS>1 5</ITEMS>"),
       "Value \"1 5\" in TAG \"ITEMS\" is invalid."},
      {"blank-leg-weight.xml", replaced(good, "<EL_WEIGHT>5</EL_WEIGHT>", "<EL_WEIGHT>1 5</EL_WEIGHT>"),
       "Value \"1 5\" in TAG \"EL_WEIGHT\" is invalid."},
  };
  // The cases share one importer and one log, which is not emptied between them. A loose piece
  // such as TAG "ITEMS" therefore has to stand before the cases that log the same words, as
  // sql-items.xml does; placed later, it would be found in an older entry.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dropFile(acmeDir, c.name, c.bytes);
    ASSERT_TRUE(importer.cycle());
    // Comparing bytes, not just names, shows the sender's file reaches the error folder unchanged.
    EXPECT_EQ(fileBytes(acmeDir / "error" / c.name), c.bytes);
    EXPECT_NE(fileBytes(importer.log.pathFor()).find(c.logged), std::string::npos);
  }
  EXPECT_EQ(jobs(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 0);
  // Refused files use up no job numbers: after all these cases the next good file would still
  // start at 70001.
  EXPECT_EQ(count("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"), 70000);
  // Each refusal is mailed to the file's (first record's) address, the one record that
  // cannot be read excepted.
  const auto mails = smtp().received();
  // The server is not cleared inside the loop, so this counts the mails of the whole test: 13
  // cases, less malformed.xml, make 12. The first mail belongs to the first case, so moving that
  // case means changing the subject expected below.
  ASSERT_EQ(mails.size(), std::size(cases) - 1);
  EXPECT_EQ(mails[0].header("subject"), "XML file \"other-client.xml\" contains invalid data");
  EXPECT_EQ(mails[0].header("to"), "orders@acme.test");
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
}

// What the fields can hold is booked as written: a number read whole, its group marks
// (a comma or a blank between groups of three digits) and places of 0 taken, more places
// rounded; a date and a time read from their fields' widths.
TEST_F(OlderXmlImportTest, NumbersAreReadWholeAndDatesAndTimesByTheirFieldsWidths) {
  const std::string good = sample("older_three_jobs.xml");
  // The stored value is compared as the database prints it, so it carries the column's places: "1
  // 500" comes back as 1500.0, and 0.456700000 as 0.457.
  struct Case {
    const char* name;
    std::string bytes;
    const char* column;
    const char* stored;
  } cases[] = {
      {"comma-items.xml", replaced(good, "<ITEMS>2</ITEMS>", "<ITEMS>10,000</ITEMS>"), "ITEMS", "10000"},
      {"places-items.xml", replaced(good, "<ITEMS>2</ITEMS>", "<ITEMS>12345.0</ITEMS>"), "ITEMS", "12345"},
      {"places-cubic.xml", replaced(good, "<CUBIC>0.12</CUBIC>", "<CUBIC>0.456700000</CUBIC>"), "CUBIC",
       "0.457"},
      {"blank-weight.xml", replaced(good, "<WEIGHT>30.55</WEIGHT>", "<WEIGHT>1 500</WEIGHT>"), "WEIGHT",
       "1500.0"},
      {"date-time.xml",
       replaced(good, "<JOB_DATE>2024-03-05</JOB_DATE>", "<JOB_DATE>2024-04-07T09:00:00</JOB_DATE>"),
       "JOB_DATE", "2024-04-07"},
      {"time-millis.xml",
       replaced(good, "<TIME_READY>08:30:00</TIME_READY>", "<TIME_READY>09:15:00.000</TIME_READY>"),
       "TIME_READY", "09:15:00.00"},
  };
  // The number of the current file's first job, which is the record the cases change. Each file
  // books three, so it goes 70001, 70004, 70007 and so on.
  long long first = 70001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // replaced() returns the text untouched when it does not find the value, so an edit to the
    // sample would otherwise leave a case testing nothing.
    ASSERT_NE(c.bytes, good) << "the sample holds the value the case changes";
    dropFile(acmeDir, c.name, c.bytes);
    ASSERT_TRUE(importer.cycle());
    EXPECT_TRUE(fs::exists(acmeDir / "processed" / c.name));
    // The last job number less the counter's start is the total so far: 70001 + 2 - 70000 = 3
    // after the first file, 70004 + 2 - 70000 = 6 after the second.
    EXPECT_EQ(jobs(), first + 2 - 70000) << "the file's three records booked";
    // A placeholder cannot stand for a column name, so the column is joined into the SQL text and
    // only the job number is bound.
    EXPECT_EQ(text(std::string("SELECT ") + c.column + " FROM inv WHERE JOB_NO = ?", {first}), c.stored);
    first += 3;
  }
}

// A ready time on the 12-hour clock is the time it names, its mark read beyond the
// field's 8 characters; an hour the 12-hour clock has not refuses the file.
TEST_F(OlderXmlImportTest, AReadyTimeOnTheTwelveHourClockIsTheTimeItNames) {
  const std::string good = sample("older_three_jobs.xml");
  long long first = 70001;
  // An empty expected time marks a clock value that must be refused; any other is the time that
  // must be stored.
  for (const TwelveHourCase& c : twelveHourTimes()) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, because a refusal must bring exactly one mail and accepted files send
    // mails of their own.
    smtp().clear();
    const std::string name = c.name + ".xml";
    const std::string file =
        replaced(good, "<TIME_READY>08:30:00</TIME_READY>", "<TIME_READY>" + c.clock + "</TIME_READY>");
    ASSERT_NE(file, good);
    dropFile(acmeDir, name, file);
    ASSERT_TRUE(importer.cycle());
    if (c.expected.empty()) {
      EXPECT_TRUE(fs::exists(acmeDir / "error" / name));
      // Jobs booked by earlier cases stay: with two files accepted, first is 70007 and 6 jobs must
      // still stand.
      EXPECT_EQ(jobs(), first - 70001) << "none of the file's records booked";
      const auto mails = smtp().received();
      ASSERT_EQ(mails.size(), 1u);
      const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
      EXPECT_NE(body.find("Value \"" + c.clock + "\" in TAG \"TIME_READY\" is invalid."), std::string::npos)
          << body;
      // Leaves first as it is: a refused file takes no numbers, so the next accepted one starts
      // where this would have.
      continue;
    }
    EXPECT_TRUE(fs::exists(acmeDir / "processed" / name));
    ASSERT_EQ(jobs(), first + 2 - 70000) << "the file's three records booked";
    EXPECT_EQ(text("SELECT TIME_READY FROM inv WHERE JOB_NO = ?", {first}), c.expected);
    first += 3;
  }
}

// A refused file's name may hold a comma or a double quote: its mail carries it whole. A
// name with a line break is taken, refused and mailed like any other, the break a blank
// in the mail and escaped in the log.
TEST_F(OlderXmlImportTest, ARefusedFileIsMailedWholeWhateverItsName) {
  const std::string bad = replaced(sample("older_three_jobs.xml"), "<ITEMS>2</ITEMS>", "<ITEMS>x</ITEMS>");
  // The same name in three forms: as it stands on disk, as the mail's subject and attachment show
  // it, and as the log writes it. They differ only for the line break, which would otherwise split
  // a header or a log line.
  struct Named {
    std::string name, arrives, logged;
  } named[] = {
      {"batch,1.xml", "batch,1.xml", "batch,1.xml"},
      {"batch \"2\".xml", "batch \"2\".xml", "batch \"2\".xml"},
      {"batch\n3.xml", "batch 3.xml", "batch\\n3.xml"},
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
    EXPECT_EQ(mails[0].header("subject"), "XML file \"" + n.arrives + "\" contains invalid data");
    const MailPart* attached = mails[0].attachment(n.arrives);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->body, bad);
    const std::string log = fileBytes(importer.log.pathFor());
    EXPECT_NE(log.find("File " + n.logged + " moved to "), std::string::npos) << log;
  }
  // The log covers all three files, so one notice for each makes 3; a mail noted twice or not at
  // all changes the count.
  const std::string log = fileBytes(importer.log.pathFor());
  std::size_t sent = 0;
  for (auto at = log.find("Sent email for notifying error."); at != std::string::npos;
       at = log.find("Sent email for notifying error.", at + 1))
    ++sent;
  EXPECT_EQ(sent, std::size(named)) << log;
  EXPECT_EQ(jobs(), 0);
}

// A file whose name is longer than the import books is refused like any refused file:
// moved to the error folder, logged, and its sender told with the file attached.
TEST_F(OlderXmlImportTest, AFileWithANameTooLongToBookIsRefused) {
  // The batch itself is the good sample, so its name, 251 letters and ".xml", is the only ground
  // for refusing it.
  const std::string batch = sample("older_three_jobs.xml");
  // The helper drops the file twice and hands back the mails of both rounds; the checks below are
  // those particular to this import.
  const auto mails =
      refusedForItsLongName(acmeDir, acmeDir / "error", batch, [&] { return importer.cycle(); });
  for (const ReceivedMail& m : mails) {
    EXPECT_EQ(m.header("x-rcptto"), "orders@acme.test");
    // Only the start is compared, which leaves open how much of so long a name the subject
    // carries.
    EXPECT_TRUE(m.header("subject").starts_with("XML file \"nnnn")) << m.header("subject");
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[1].body, batch);
  }
  const std::string log = fileBytes(importer.log.pathFor());
  EXPECT_NE(log.find("File " + std::string(251, 'n') + ".xml moved to "), std::string::npos) << log;
  EXPECT_EQ(jobs(), 0);
}

// The import stopped right after the file's commit: the import started again sends each
// job's mail, once, and books nothing again.
TEST_F(OlderXmlImportTest, AStopAfterTheCommitLosesNoMailAndBooksNothingAgain) {
  dropFile(acmeDir, "batch.xml", sample("older_three_jobs.xml"));
  // The second function tells when the commit has happened. Since a file is booked in one
  // transaction, its three jobs appear together, and a count of 3 can only mean the commit is
  // done.
  ASSERT_TRUE(killedAfterCommit([&] { (void)importer.cycle(); }, [&] { return jobs() == 3; }));
  EXPECT_TRUE(smtp().received().empty()) << "stopped before its mails";
  // A new object stands for the restarted program: it has nothing in memory of the first run and
  // can learn of the unsent mails only from what that run stored.
  OlderXmlImport again;
  again.intake.setQuietSeconds(30);
  again.open();
  ASSERT_TRUE(again.cycle());
  // The first cycle sends what was owed; the second shows that it is not sent again.
  ASSERT_TRUE(again.cycle());
  EXPECT_EQ(jobs(), 3);
  EXPECT_EQ(namesIn(acmeDir / "processed"), std::vector<std::string>{"batch.xml"});
  std::vector<std::string> bodies;
  for (const auto& m : smtp().received()) {
    EXPECT_EQ(m.header("subject"), "Job received in XML file for account ACME");
    // The start of the body is enough to tell one job's mail from another's. Sorting and comparing
    // the two then proves they are for different jobs, not one mail sent twice, without relying on
    // the order of sending.
    bodies.push_back(m.parts.empty() ? "" : m.parts[0].body.substr(0, 40));
  }
  std::sort(bodies.begin(), bodies.end());
  ASSERT_EQ(bodies.size(), 2u) << "the two records with an address, once each";
  EXPECT_NE(bodies[0], bodies[1]);
}

// The repeat has the same name and the same bytes. It is not treated as an error: it leaves the
// import folder, books nothing, and processed still lists one file.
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

namespace {

// Both imports watch the client's folder: each takes only the layout it knows, so the
// client import's update changes the job and is never booked as a new one.
TEST_F(OlderXmlImportTest, BesideTheClientImportEachTakesOnlyItsOwnLayout) {
  // The job the update file is meant for. Its reference, OLD, shows later whether the update has
  // been applied yet.
  putJob(5000, [](auto& j) {
    j.CLIENT_CODE = "ACME";
    j.REFERENCE = "OLD";
  });
  vok::integration::ClientXmlImport client;
  client.intake.setQuietSeconds(30);
  client.intake.setGraceSeconds(30);
  client.open();
  // Both files lie in the folder before either import runs, so each has the chance to take the
  // wrong one.
  dropFile(acmeDir, "change.xml", sample("xml1_update_job.xml"));
  dropFile(acmeDir, "batch.xml", sample("older_three_jobs.xml"));
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{"change.xml"}) << "the update is left for vokxml";
  EXPECT_EQ(jobs(), 4) << "job 5000 and the three records";
  // INV holds the job as last loaded, so it must be loaded again after each cycle before its
  // fields are checked.
  loadJob(5000);
  EXPECT_EQ(INV.REFERENCE.clip(), "OLD");
  ASSERT_TRUE(client.cycle());
  loadJob(5000);
  EXPECT_EQ(INV.REFERENCE.clip(), "PO-4471-B");
  EXPECT_EQ(jobs(), 4) << "the update booked no job";
  EXPECT_EQ(namesIn(acmeDir / "processed"), (std::vector<std::string>{"batch.xml", "change.xml"}));

  // The other way round: the client import looks first and leaves the older file.
  dropFile(acmeDir, "batch-2.xml", replaced(sample("older_three_jobs.xml"), "inv 10", "inv 20"));
  // A new reference tells this second update from the first, which has already set the job to
  // PO-4471-B.
  dropFile(acmeDir, "change-2.xml", replaced(sample("xml1_update_job.xml"), "po-4471-b", "po-4471-c"));
  ASSERT_TRUE(client.cycle());
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{"batch-2.xml"});
  EXPECT_EQ(namesIn(acmeDir / "error"), std::vector<std::string>{});
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{});
  // The 4 jobs from before and the three records of batch-2.xml; the second update again adds
  // none.
  EXPECT_EQ(jobs(), 7);
  loadJob(5000);
  EXPECT_EQ(INV.REFERENCE.clip(), "PO-4471-C");
  EXPECT_EQ(namesIn(acmeDir / "error"), std::vector<std::string>{});
  EXPECT_NE(fileBytes(importer.log.pathFor()).find("change.xml is not in the older job layout"),
            std::string::npos);
  // Given back each cycle, told once.
  const std::string log = fileBytes(importer.log.pathFor());
  // The first and the last find meet only if the text stands there once. The check before it is
  // needed too, since both would also agree if the text were absent.
  EXPECT_EQ(log.find("change.xml is not in the older job layout"),
            log.rfind("change.xml is not in the older job layout"));
}

// The file is well-formed XML but holds no job record, so it is left alone, unlike the malformed
// file of the earlier test, which goes to the error folder. The second cycle shows that having
// been given back once does not change this.
TEST_F(OlderXmlImportTest, AFileOfNeitherLayoutIsLeftForTheClientImport) {
  dropFile(acmeDir, "orders.xml", "<jobs><order/></jobs>");
  ASSERT_TRUE(importer.cycle());
  ASSERT_TRUE(importer.cycle());
  EXPECT_EQ(namesIn(acmeDir), std::vector<std::string>{"orders.xml"});
  // The folder where this import holds the files it has taken. namesIn gives an empty list for a
  // folder that does not exist, so this holds whether or not it was created.
  EXPECT_EQ(namesIn(acmeDir / ".xjobgate"), std::vector<std::string>{}) << "given back, not kept";
  EXPECT_EQ(jobs(), 0);
}

// The list is cut at the semicolon for the booked job as well as for the mail, so a client's file
// cannot spread its mails to further addresses.
TEST_F(OlderXmlImportTest, AnAddressListInARecordMailsItsFirstAddressAlone) {
  dropFile(acmeDir, "batch.xml",
           replaced(sample("older_three_jobs.xml"), "<EMAIL_ADDRESS>orders@acme.test</EMAIL_ADDRESS>",
                    "<EMAIL_ADDRESS>orders@acme.test;all@lists.test</EMAIL_ADDRESS>"));
  ASSERT_TRUE(importer.cycle());
  loadJob(70001);
  EXPECT_EQ(INV.CLIENT_EMAIL_ADDR.clip(), "orders@acme.test");
  for (const auto& m : smtp().received()) EXPECT_EQ(m.header("to"), "orders@acme.test");
}

// A claim moves the file into a hidden folder named after the service, beside the files waiting,
// and a release moves it back. The path returned by the claim is where the file now lies.
TEST(FileClaim, OneServiceAloneTakesAFileAndGivesItBackUnderItsName) {
  using namespace vok::integration;
  TempTree t;
  dropFile(t.path, "a.xml", "first");
  // Both services are given this same entry, as if each had listed the folder before either took
  // the file. For the second one the entry is out of date, and its claim must fail without harm.
  const FoundFile found{"a.xml", t.path / "a.xml", 5, {}};
  const auto mine = claimFile(found, t.path, "vokxml");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->path, t.path / ".vokxml" / "a.xml");
  EXPECT_FALSE(claimFile(found, t.path, "xjobgate")) << "taken already";
  EXPECT_FALSE(fs::exists(t.path / "a.xml"));
  // A file of the same name came meanwhile: the give-back never replaces it.
  dropFile(t.path, "a.xml", "second");
  std::string problem;
  EXPECT_FALSE(releaseFile(*mine, t.path, &problem));
  EXPECT_NE(problem.find("cannot be given back"), std::string::npos);
  // The newcomer keeps the name, and the claimed file stays in .vokxml, from where releaseClaims
  // brings it back below once the name is free.
  EXPECT_EQ(fileBytes(t.path / "a.xml"), "second");
  fs::remove(t.path / "a.xml");
  // A stopped run's claims are given back at the next start.
  releaseClaims(t.path, "vokxml");
  EXPECT_EQ(fileBytes(t.path / "a.xml"), "first");
  EXPECT_EQ(namesIn(t.path / ".vokxml"), std::vector<std::string>{});
}

// Both threads go through the same 300 files in the same order, so they keep competing for the
// same names.
TEST(FileClaim, TwoServicesTakingTheSameFilesTakeEachExactlyOnce) {
  using namespace vok::integration;
  TempTree t;
  std::vector<FoundFile> files;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(i) + ".xml";
    dropFile(t.path, name, name);
    files.push_back({name, t.path / name, 0, {}});
  }
  std::atomic<int> taken[2] = {0, 0};
  // Captures by reference, so the files, the tree and the counters must outlive both threads; the
  // joins below see to that and also make the final counts complete before they are read.
  auto take = [&](int who, const char* service) {
    for (const FoundFile& f : files)
      if (claimFile(f, t.path, service)) ++taken[who];
  };
  std::thread a(take, 0, "vokxml"), b(take, 1, "xjobgate");
  a.join();
  b.join();
  // How the files divide depends on timing, so only the sum is checked: more than 300 would mean a
  // file taken twice, fewer a file that neither got.
  EXPECT_EQ(taken[0] + taken[1], 300);
  // The folders must agree with the counts, so that a claim reported as won also has its file on
  // disk.
  EXPECT_EQ(namesIn(t.path / ".vokxml").size() + namesIn(t.path / ".xjobgate").size(), 300u);
  EXPECT_EQ(namesIn(t.path), std::vector<std::string>{});
}

}  // namespace
