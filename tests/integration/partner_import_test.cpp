// The partner XML service (halvikxml): the start-up checks of its settings, the
// shipment files booked as jobs with their packs, partner data and events in one
// transaction, the files refused with a mail to the right address, and the milestone
// files of queued job events, byte for byte against hand-made files.
#include "integration/library/partner_import.h"

#include <gtest/gtest.h>

#include <thread>

#include "dictionary/tables/inv_driv.h"
#include "integration/library/milestone_files.h"
#include "integration/trigger/trigger_service.h"
#include "platform/db/work.h"
#include "tests/integration/integration_fixture.h"
#include "tests/integration/shipment_value_cases.h"
#include "tests/support/killed_after_commit.h"

using namespace vok;
using namespace vok::test;
using vok::integration::FileOutcome;
using vok::integration::PartnerImport;

// Runs the partner import against a real test database, folders under a temporary tree and a mail
// server that keeps what it receives. A test puts its settings in place, calls start(), drops
// files or queues events and then calls cycle() by hand. One cycle takes the waiting files and
// then handles queued job events, so a booked shipment's own events may already be gone when
// cycle() returns. Results are read from the folders, tables, log and mails. MilestoneTest builds
// on the shipment fixture with a job of known values. Settings that start() checks must be changed
// before it is called.
static auto* const partnerImportTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("integration"));

namespace {

class PartnerImportTest : public IntegrationTest {
 protected:
  // Leaves the service unstarted, because some tests spoil a setting first and then look at what
  // start() says. The base class's SetUp has to run first: the rows and folders below build on it.
  void SetUp() override {
    IntegrationTest::SetUp();
    putClient("HALV", [](auto& c) {
      c.NAME = "Halvik Forwarding";
      c.PU_LOC = "Botany";
      c.OP_ADDR1 = "1 Port Rd";
    });
    putClient("DEPOT", [](auto& c) { c.NAME = "Default Depot"; });
    // These two towns are the whole locality table as far as the tests count it; the unknown-town
    // test expects exactly 2 rows afterwards, so another town added here changes that number.
    runOk(
        "INSERT INTO locfile (LOC, PCODE, COUNTRY, IATA_CODE) VALUES ('BOTANY', '2019', 'AUSTRALIA', 'SYD'), "
        "('MELBOURNE', '3000', 'AUSTRALIA', 'MEL')");
    runOk("INSERT INTO countries (COUNTRY, COUNTRY_CODE) VALUES ('AUSTRALIA', 'AU')");
    in = tree.path / "in";
    out = tree.path / "out";
    done = tree.path / "done";
    bad = tree.path / "bad";
    putSetting("QDEX-XML Default Pickup Account", "DEPOT");
    putSetting("QDEX-XML Default Pickup City/Town", "BOTANY");
    putSetting("QDEX-XML Default Pickup Detail Line 1", "Depot dock");
    putSetting("QDEX-XML Default Pickup Detail Line 2", "2 Quay St");
    putSetting("QDEX-XML Default Pickup Detail Line 3", "");
    // The default address and HALV's own address differ on purpose: the recipient of a mail shows
    // whether the service knew the client when it wrote it.
    putSetting("QDEX-XML Default Email Address for Notification", "imports@firm.test");
    putSetting("QDEX-XML Email Notification For Account HALV", "ops@halvik.test");
    putSetting("QDEX-XML Default IMPORT Directory", in.string());
    putSetting("QDEX-XML Default EXPORT Directory", out.string());
    putSetting("QDEX-XML Default PROCESSED Directory", done.string());
    putSetting("QDEX-XML Default ERROR Directory", bad.string());
    // Both waits belong to this one service object, so a test that creates a second PartnerImport
    // sets what it needs again. With a grace of 30 a malformed file is refused in its first cycle;
    // the broken-off file test raises it to 600 to see the file wait.
    service.intake.setQuietSeconds(30);
    service.intake.setGraceSeconds(30);
  }
  // Reads the whole log each time, including what earlier cycles of the same test wrote. A text
  // found here was logged at some point in the test, not necessarily by the last cycle, so
  // repeated cases need texts that differ.
  std::string serverLog() { return fileBytes(service.jobLog.pathFor()); }
  // A mail without parts gives an empty text, so a search in it fails the expectation and does not
  // read past the end of the parts.
  std::string body(const ReceivedMail& m) { return m.parts.empty() ? "" : m.parts[0].body; }

  fs::path in, out, done, bad;
  // Constructed with the fixture, before SetUp has written any setting. It works because the
  // settings are read from start() on, not in the constructor.
  PartnerImport service;
};

// Two settings are spoiled in different ways, an account that is no client and a blank folder.
// Both must be reported: start() goes on checking after the first error and refuses only at the
// end.
TEST_F(PartnerImportTest, StartCountsEachWrongSettingAndStops) {
  runOk(
      "UPDATE systable SET VARIABLEVALUE = 'NOBODY' WHERE VARIABLENAME = 'QDEX-XML Default Pickup Account'");
  runOk("UPDATE systable SET VARIABLEVALUE = '' WHERE VARIABLENAME = 'QDEX-XML Default ERROR Directory'");
  EXPECT_FALSE(service.start());
  ASSERT_EQ(service.startErrors.size(), 2u);
  const std::string log = serverLog();
  EXPECT_NE(
      log.find("Error: Default Pickup account for QDEX XML job import is not valid. You must enter a valid "
               "client code in the System Parameters table for the parameter \"QDEX-XML Default Pickup "
               "Account\""),
      std::string::npos);
  EXPECT_NE(
      log.find(
          "Error: You must specify the directory where QDEX XML files containing errors will be placed."),
      std::string::npos);
  // The two blanks before the 2 are part of the expected text and must be kept.
  EXPECT_NE(log.find("Warning: There are  2 critical errors. Please fix System variables and try again."),
            std::string::npos);
}

TEST_F(PartnerImportTest, StartMakesMissingFoldersAndWantsASender) {
  ASSERT_TRUE(service.start()) << serverLog();
  for (const auto& d : {in, out, done, bad}) EXPECT_TRUE(fs::is_directory(d)) << d;
  EXPECT_EQ(service.screen.status, "Waiting for time loop ...");
  runOk("UPDATE systable SET VARIABLEVALUE = '' WHERE VARIABLENAME = 'SmtpSenderAddress'");
  // A fresh object is started because the first one has already passed its checks. Its message is
  // looked for through the first service's log path, so both objects have to log to the same file.
  PartnerImport again;
  EXPECT_FALSE(again.start());
  EXPECT_NE(serverLog().find(
                "The System Parameter \"SmtpSenderAddress\" must contain the email address emails will "
                "be send by"),
            std::string::npos);
}

// Follows one sample shipment through everything a booking leaves behind: the moved file, the job
// row, packs, partner data, settled events, the mail and the log text.
TEST_F(PartnerImportTest, ShipmentBooksTheJobPacksPartnerDataAndEvents) {
  ASSERT_TRUE(service.start());
  dropFile(in, "HW-55501.xml", sample("qdex_shipment.xml"));
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(namesIn(done), std::vector<std::string>{"HW-55501.xml"});
  EXPECT_EQ(namesIn(in), std::vector<std::string>{});
  // The job counter stands at 70000 in a new test, so the first booking is job 70001 and the next
  // one 70002.
  loadJob(70001);
  EXPECT_EQ(INV.BOOKED_VIA.clip(), "X");
  EXPECT_EQ(INV.BOOKED_BY.clip(), "QDEX");
  // The file names the client "halv" and the service "road"; both are stored in capitals, as the
  // tables hold them.
  EXPECT_EQ(INV.CLIENT_CODE.clip(), "HALV");
  EXPECT_EQ(INV.TO_ACTION.clip(), "D");
  EXPECT_EQ(INV.SERVICE.clip(), "ROAD");
  EXPECT_EQ(INV.REFERENCE.clip(), "CR-9001");
  EXPECT_EQ(INV.DRIVER_INSTR.clip(), "Tail lift needed");
  EXPECT_EQ(INV.SERVICE_TYPE.clip(), "DAP");
  EXPECT_EQ(INV.JOB_DATE, Date::today());
  // The file's "202401311730" is split into a date and a time: 2024-01-31 and 17:30. The log
  // further down shows the same date as 31/01/2024.
  EXPECT_EQ(INV.PUP_REQ_DATE, day(2024, 1, 31));
  EXPECT_EQ(INV.PUP_REQ_TIME, hm(17, 30));
  EXPECT_EQ(INV.DEL_REQ_DATE, day(2024, 2, 1));
  EXPECT_EQ(INV.DEL_REQ_TIME, hm(9, 0));
  EXPECT_EQ(INV.FR_LOC.clip(), "BOTANY");
  EXPECT_EQ(INV.FR_DET1.clip(), "PORT BOTANY TERMINAL");
  // The line is held to 30 characters: the name's first 26 and then " [+]", 4 more, to show that
  // something was left out. "Building 4", the third name, is in none of the four pick-up lines,
  // but the QDEX-SH row below keeps it together with the longer second name.
  EXPECT_EQ(INV.FR_DET2.clip(), "ACME TRADING COMPANY LIMIT [+]");
  EXPECT_EQ(INV.FR_DET3.clip(), "1 FORESHORE RD");
  EXPECT_EQ(INV.FR_DET4.clip(), "GATE B");
  EXPECT_EQ(INV.TO_LOC.clip(), "MELBOURNE");
  EXPECT_EQ(INV.TO_DET1.clip(), "WIDGET CO");
  EXPECT_EQ(INV.TO_DET2.clip(), "RECEIVING") << "name 3 takes the empty second line";
  EXPECT_EQ(INV.TO_DET3.clip(), "5 COLLINS ST");
  EXPECT_EQ(INV.CONTACT.clip(), "MIA LEE") << "from the last address";
  EXPECT_EQ(INV.CLIENT_EMAIL_ADDR.clip(), "mia@widget.test");
  EXPECT_EQ(INV.CUSTOM_CLEARED_BY.clip(), "VTL");
  // The totals agree with the three pack rows below: items 3 + 2 + 0 = 5, weight 100.3 + 20.0 +
  // 0.0 = 120.3 and cubic 0.500 + 0.750 + 0.000 = 1.250.
  EXPECT_EQ(INV.ITEMS, 5);
  EXPECT_EQ(INV.WEIGHT.value(), dec("120.3"));
  EXPECT_EQ(INV.CUBIC.value(), dec("1.250"));
  EXPECT_EQ(INV.INV_CHG.value(), dec("0")) << "no charges are set";
  // CONCAT_WS leaves out a NULL together with its separator, but keeps an empty text as "||". The
  // blank LENGTH_UOM of P2 and P3 is therefore proved to be an empty text and not NULL.
  EXPECT_EQ(
      text(
          "SELECT GROUP_CONCAT(CONCAT_WS('|', PACK_ID, EDI, ITEMS, WEIGHT, CUBIC, LENGTH, LENGTH_UOM, WIDTH, "
          "HEIGHT) ORDER BY ID SEPARATOR ';') FROM inv_packid WHERE JOB_NO = 70001"),
      "P1|EDI-AAA|3|100.3|0.500|120.00|CMT|80.00|95.50;P2|EDI-BBB|2|20.0|0.750|0.00||0.00|0.00;"
      "P3|EDI-CCC|0|0.0|0.000|0.00||0.00|0.00");
  // Each DATA column holds a "key=value" text. An empty value keeps its key, as "AddressName2="
  // shows for the delivery address, so the columns after it do not move up.
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(CONCAT_WS('|', RECORD_TYPE, DATA1, DATA2, DATA3, DATA4, DATA5) ORDER BY ID "
           "SEPARATOR ';') FROM inv_misc WHERE JOB_NO = 70001"),
      "QDEX|IncoTerm=DAP|IncoTermPlace=Melbourne|DeliveryDateTime=202402010900|ReqNumberTrucks=2|"
      "SpecialInstructions=Tail lift needed;"
      "QDEX-SH|AddressId=SH-77|AddressName1=Port Botany Terminal|AddressName2=ACME TRADING COMPANY LIMITED X|"
      "AddressName3=Building 4|AddressLine1=1 Foreshore Rd;"
      "QDEX-ST|AddressId=ST-12|AddressName1=Widget Co|AddressName2=|AddressName3=Receiving|"
      "AddressLine1=5 Collins St");
  EXPECT_EQ(text("SELECT DATA13 FROM inv_misc WHERE JOB_NO = 70001 AND RECORD_TYPE = 'QDEX-ST'"),
            "AddressEmail=mia@widget.test");
  // The job's two events, settled by the milestone pass of the same cycle: the client has
  // no milestone format.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
  const std::string settledLog = serverLog();
  const auto booking = settledLog.find(" (Booking) of job 70001 is removed"),
             etd = settledLog.find(" (ETD) of job 70001 is removed");
  EXPECT_NE(booking, std::string::npos) << settledLog;
  EXPECT_NE(etd, std::string::npos) << settledLog;
  EXPECT_LT(booking, etd) << "queued in this order";
  EXPECT_EQ(count("SELECT COUNT(*) FROM servtype WHERE DESCRIPTION = 'DAP'"), 1);
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "KALT Job received in XML file \"HW-55501.xml\"");
  EXPECT_NE(mails[0].header("to").find("ops@halvik.test"), std::string::npos);
  const std::string log = serverLog();
  // The log entry is compared in pieces because the time of receipt stands between the first two
  // and changes with each run. Within a piece the line ends and blank lines have to match exactly.
  for (const char* piece :
       {"################################################################\r\n\r\nReceived at: ",
        "  ---  Email address in file: mia@widget.test\r\n\r\nQDEX xml file: HW-55501.xml\r\n\r\n"
        "KALT Job Number: 70001\r\n\r\nAccount .......: HALV\r\nPickup Date....: 31/01/2024\r\n"
        "Pickup Time....: 17:30\r\n\r\nDelivery Date  : 01/02/2024\r\nDelivery Time  : 09:00\r\n\r\n"
        "Contact .......: MIA LEE\r\n\r\nPickup Suburb..: BOTANY\r\n",
        "Service Code ..: ROAD\r\nNumber of Items: 5\r\nWeight (Kgs)...: 120.3\r\nCubic Metres...: "
        "1.250\r\n\r\n"
        "Delivery Suburb: MELBOURNE\r\n",
        "\r\nSpecial Instructions:\r\nTail lift needed\r\n"})
    EXPECT_NE(log.find(piece), std::string::npos) << piece;
}

// The service stopped right after the job's commit: the service started again sends the
// job's mail, once, and books nothing again.
TEST_F(PartnerImportTest, AStopAfterTheCommitLosesNoMailAndBooksNothingAgain) {
  ASSERT_TRUE(service.start());
  dropFile(in, "HW-55501.xml", sample("qdex_shipment.xml"));
  // The second lambda picks the commit to stop at: the one after which the job's row can be seen.
  // Any earlier commit of the cycle does not satisfy it.
  ASSERT_TRUE(killedAfterCommit([&] { (void)service.cycle(); },
                                [&] { return count("SELECT COUNT(*) FROM inv") == 1; }));
  EXPECT_TRUE(smtp().received().empty()) << "stopped before its mail";
  // A new object plays the restarted service, so what it knows of the owed mail can only come from
  // what was stored. The second cycle is there to show that the mail is not sent again.
  PartnerImport again;
  again.intake.setQuietSeconds(30);
  ASSERT_TRUE(again.start());
  ASSERT_TRUE(again.cycle());
  ASSERT_TRUE(again.cycle());
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 1);
  EXPECT_EQ(namesIn(done), std::vector<std::string>{"HW-55501.xml"});
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "KALT Job received in XML file \"HW-55501.xml\"");
  EXPECT_NE(mails[0].header("to").find("ops@halvik.test"), std::string::npos);
  EXPECT_NE(body(mails[0]).find("KALT Job Number: 70001"), std::string::npos) << body(mails[0]);
}

TEST_F(PartnerImportTest, AddressVariantsFillPickUpAndDeliveryAsTheFileSays) {
  ASSERT_TRUE(service.start());
  const std::string file = sample("qdex_shipment.xml");
  // Cuts out everything from the delivery address up to the first pack, which leaves the shipper's
  // address alone. Both searches must succeed: with no "<Pack>" found, substr would throw. The
  // waybill number is changed too, because a waybill booked before is refused.
  const auto st = file.find("    <Address>\n      <AddressType>ST</AddressType>");
  const auto packs = file.find("    <Pack>");
  const std::string onlyShipper = replaced(file.substr(0, st) + file.substr(packs), "HW-55501", "HW-55502");
  dropFile(in, "one-sh.xml", onlyShipper);
  dropFile(in, "no-client.xml", replaced(file, "<Client>halv</Client>", "<Client></Client>"));
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(namesIn(done), (std::vector<std::string>{"no-client.xml", "one-sh.xml"}));
  // Files are taken by name: no-client.xml first.
  loadJob(70001);
  EXPECT_EQ(INV.CLIENT_CODE.clip(), "DEPOT");
  EXPECT_EQ(INV.FR_LOC.clip(), "BOTANY") << "the shipper address still overrides the defaults";
  loadJob(70002);
  EXPECT_EQ(INV.FR_DET1.clip(), "PORT BOTANY TERMINAL");
  EXPECT_EQ(INV.TO_LOC.clip(), "") << "one shipper address: no delivery lines";
  // The delivery address was cut from the file, yet the one address row kept is of type QDEX-ST
  // and there is no QDEX-SH row, although the pick-up lines above come from the shipper.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(RECORD_TYPE ORDER BY ID) FROM inv_misc WHERE JOB_NO = 70002"),
            "QDEX,QDEX-ST");
  const auto mails = smtp().received();
  // The mails come in the order of the files, so mails[0] belongs to no-client.xml and goes to the
  // default address.
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_NE(mails[0].header("to").find("imports@firm.test"), std::string::npos)
      << "no client: default address";
}

TEST_F(PartnerImportTest, NumbersAreReadWholeAndDateTimesByTheirFieldsWidth) {
  ASSERT_TRUE(service.start());
  // Serves as the expected job number and, less 70000, as the expected number of jobs. After the
  // first booked case it is 70001 and the count must be 1.
  long long job = 70000;
  for (const ShipmentValueCase& c : bookedShipmentValues()) {
    SCOPED_TRACE(c.name);
    dropFile(in, c.name, c.bytes);
    ASSERT_TRUE(service.cycle());
    EXPECT_TRUE(fs::exists(done / c.name));
    // The macro evaluates its arguments once, so the job number goes up by one for each booked
    // file. The query that follows then asks for exactly the job just made.
    ASSERT_EQ(count("SELECT COUNT(*) FROM inv"), ++job - 70000) << serverLog();
    EXPECT_EQ(text(c.query, {job}), c.expected);
  }
  // Refused files leave the job number alone; the count after the loop must still be that of the
  // booked cases.
  for (const ShipmentValueCase& c : refusedShipmentValues()) {
    SCOPED_TRACE(c.name);
    // Emptied before each case so that "one mail" below means the mail of this file.
    smtp().clear();
    dropFile(in, c.name, c.bytes);
    ASSERT_TRUE(service.cycle());
    EXPECT_EQ(fileBytes(bad / c.name), c.bytes);
    const auto mails = smtp().received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(body(mails[0]).find(c.expected), std::string::npos) << body(mails[0]);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), job - 70000);
}

// A pick-up time on the 12-hour clock is the time it names, its mark read beyond the
// date-time's 12 characters; an hour the 12-hour clock has not is refused.
TEST_F(PartnerImportTest, APickUpTimeOnTheTwelveHourClockIsTheTimeItNames) {
  ASSERT_TRUE(service.start());
  long long job = 70000;
  for (const TwelveHourCase& t : twelveHourTimes()) {
    // Puts the case's stamp in place of the sample's 17:30 pick-up. An empty t.expected marks a
    // stamp to be refused; c.expected is then only a date and is not used.
    const ShipmentValueCase c =
        shipmentValueCase("HW-" + t.name, "<PickupDateTime>202401311730</PickupDateTime>",
                          "<PickupDateTime>" + t.stamp + "</PickupDateTime>",
                          "SELECT CONCAT(PUP_REQ_DATE, ' ', PUP_REQ_TIME) FROM inv WHERE JOB_NO = ?",
                          "2024-01-31 " + t.expected);
    SCOPED_TRACE(c.name);
    smtp().clear();
    dropFile(in, c.name, c.bytes);
    ASSERT_TRUE(service.cycle());
    if (t.expected.empty()) {
      EXPECT_EQ(fileBytes(bad / c.name), c.bytes);
      const auto mails = smtp().received();
      ASSERT_EQ(mails.size(), 1u);
      EXPECT_NE(body(mails[0]).find("Value \"" + t.stamp + "\" in TAG \"PickupDateTime\" is invalid."),
                std::string::npos)
          << body(mails[0]);
      // Skips the increment below. Booked and refused stamps may be mixed in the list only because
      // a refused file uses up no job number; if it did, the next booked case would look for the
      // wrong job.
      continue;
    }
    EXPECT_TRUE(fs::exists(done / c.name));
    ASSERT_EQ(count("SELECT COUNT(*) FROM inv"), ++job - 70000) << serverLog();
    EXPECT_EQ(text(c.query, {job}), c.expected);
  }
}

// A file whose name holds a line break is taken and refused like any other refused file:
// moved to the error folder, logged with the break escaped, and the default address told.
TEST_F(PartnerImportTest, AFileNamedWithALineBreakIsRefusedAndTheDefaultAddressTold) {
  ASSERT_TRUE(service.start());
  const std::string bytes = sample("qdex_shipment.xml");
  dropFile(in, "ship\nment.xml", bytes);
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(namesIn(in), std::vector<std::string>{});
  EXPECT_EQ(fileBytes(bad / "ship\nment.xml"), bytes);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  // The bytes are the whole sample, whose client HALV has an address of its own, yet the default
  // address is the one told. The name appears in three forms: unchanged in the error folder, with
  // a blank in the subject and with "\n" spelled out in the log.
  EXPECT_EQ(mails[0].header("x-rcptto"), "imports@firm.test");
  EXPECT_EQ(mails[0].header("subject"), "QDEX XML file \"ship ment.xml\" contains invalid data");
  EXPECT_NE(body(mails[0]).find("The file's name holds a line break"), std::string::npos) << body(mails[0]);
  EXPECT_NE(serverLog().find("File ship\\nment.xml moved to "), std::string::npos) << serverLog();
}

// A file whose name is longer than the import books is refused like any refused file:
// moved to the error folder, logged, and the default address told.
TEST_F(PartnerImportTest, AFileWithANameTooLongToBookIsRefusedAndTheDefaultAddressTold) {
  ASSERT_TRUE(service.start());
  const auto mails =
      refusedForItsLongName(in, bad, sample("qdex_shipment.xml"), [&] { return service.cycle(); });
  for (const ReceivedMail& m : mails) {
    EXPECT_EQ(m.header("x-rcptto"), "imports@firm.test");
    EXPECT_TRUE(m.header("subject").starts_with("QDEX XML file \"nnnn")) << m.header("subject");
  }
  // 251 letters and ".xml" make 255 characters, the longest file name that common Linux file
  // systems take, so the case tests the longest name that can turn up in the folder.
  EXPECT_NE(serverLog().find("File " + std::string(251, 'n') + ".xml moved to "), std::string::npos)
      << serverLog();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
}

// Both sources of a pick-up address are taken away: the client is blanked and the shipper's
// address gets a type that is not SH.
TEST_F(PartnerImportTest, NoClientAndNoShipperTakesTheDefaultPickUp) {
  ASSERT_TRUE(service.start());
  std::string file = replaced(sample("qdex_shipment.xml"), "<Client>halv</Client>", "<Client></Client>");
  file = replaced(file, "<AddressType>SH</AddressType>", "<AddressType>XX</AddressType>");
  dropFile(in, "defaults.xml", file);
  ASSERT_TRUE(service.cycle());
  loadJob(70001);
  EXPECT_EQ(INV.CLIENT_CODE.clip(), "DEPOT");
  EXPECT_EQ(INV.FR_LOC.clip(), "BOTANY");
  // The town is BOTANY in the sample as well as in the defaults, so it is the detail lines that
  // show the default pick-up was used. They come from the settings "Depot dock" and "2 Quay St",
  // stored in capitals.
  EXPECT_EQ(INV.FR_DET1.clip(), "DEPOT DOCK");
  EXPECT_EQ(INV.FR_DET2.clip(), "2 QUAY ST");
  EXPECT_EQ(text("SELECT GROUP_CONCAT(RECORD_TYPE ORDER BY ID) FROM inv_misc WHERE JOB_NO = 70001"),
            "QDEX,QDEX-ST");
}

TEST_F(PartnerImportTest, BadFilesGoToTheErrorFolderAndMailTheirOwnAddress) {
  ASSERT_TRUE(service.start());
  const std::string good = sample("qdex_shipment.xml");
  // First a good file of HALV, whose notification address must not reach the next file.
  dropFile(in, "a-good.xml", good);
  ASSERT_TRUE(service.cycle());
  smtp().clear();
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"b-unknown-client.xml",
       replaced(replaced(good, "<Client>halv</Client>", "<Client>ghost</Client>"), "HW-55501", "HW-1"),
       "Value \"ghost\" in TAG \"Client\" is invalid."},
      {"c-service.xml",
       replaced(replaced(good, "<ServiceCode>road</ServiceCode>", "<ServiceCode>x' OR '1'='1</ServiceCode>"),
                "HW-55501", "HW-2"),
       "Value \"x' OR '1'=\" in TAG \"ServiceCode\" is invalid."},  // cut to the field's 10
      {"d-date.xml", replaced(replaced(good, "202401311730", "202402301730"), "HW-55501", "HW-3"),
       "Value \"202402301730\" in TAG \"PickupDateTime\" is invalid."},
      {"e-weight.xml",
       replaced(replaced(good, "<TotalGrossWeight>20</TotalGrossWeight>",
                         "<TotalGrossWeight>20; DROP TABLE inv</TotalGrossWeight>"),
                "HW-55501", "HW-4"),
       "in TAG \"TotalGrossWeight\" is invalid."},
      {"f-same-waybill.xml", replaced(good, "CR-9001", "CR-9002"),
       "Waybill \"HW-55501\" was imported before (job 70001)"},
      {"g-malformed.xml", "<NrvShipmentMessage><Message><Header>", "not well-formed"},
      {"h-negative.xml",
       replaced(replaced(good, "<TotalGrossWeight>20</TotalGrossWeight>",
                         "<TotalGrossWeight>-20</TotalGrossWeight>"),
                "HW-55501", "HW-5"),
       "Value \"-20\" in TAG \"TotalGrossWeight\" is invalid: it cannot be negative."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smtp().clear();
    dropFile(in, c.name, c.bytes);
    ASSERT_TRUE(service.cycle());
    EXPECT_EQ(fileBytes(bad / c.name), c.bytes);
    // The log grows over all the cases, so each case is told apart by its own error text. The file
    // in the error folder must have the same bytes as the one dropped.
    EXPECT_NE(serverLog().find(c.error), std::string::npos);
    const auto mails = smtp().received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].header("subject"),
              std::string("QDEX XML file \"") + c.name + "\" contains invalid data");
    if (std::string(c.name) == "b-unknown-client.xml") {
      EXPECT_NE(mails[0].header("to").find("imports@firm.test"), std::string::npos)
          << "never the previous client's address";
    }
    EXPECT_NE(body(mails[0]).find("This file has been moved to"), std::string::npos);
  }
  // What remains is the good file's alone: one job, three packs and three partner data rows (QDEX,
  // QDEX-SH and QDEX-ST). The refused files added nothing, whichever step refused them.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_packid"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_misc"), 3);
  // The good file's two events, settled at once (no milestone format): only its own.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
  const std::string log = serverLog();
  std::size_t settled = 0;
  // Counts every occurrence by starting each search one character after the last hit; the loop
  // ends when find returns npos.
  for (auto at = log.find("has no milestone format"); at != std::string::npos;
       at = log.find("has no milestone format", at + 1))
    ++settled;
  EXPECT_EQ(settled, 2u) << log;
  EXPECT_EQ(namesIn(in), std::vector<std::string>{});
}

TEST_F(PartnerImportTest, UnknownTownIsLoggedAndNeverAddedToTheLocalities) {
  ASSERT_TRUE(service.start());
  dropFile(in, "new-town.xml",
           replaced(sample("qdex_shipment.xml"), "<AddressCity>Melbourne</AddressCity>",
                    "<AddressCity>Wodonga'); DELETE FROM locfile; --</AddressCity>"));
  // The town is stored as plain text and the shipment is still booked: an unknown town brings a
  // log entry, not a refusal. Two localities before and two after show that the text was neither
  // added nor run as SQL.
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(namesIn(done), std::vector<std::string>{"new-town.xml"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM locfile"), 2);
  loadJob(70001);
  EXPECT_EQ(INV.TO_LOC.clip(), "WODONGA'); DELETE FROM LOCFILE") << "as written, cut to 30";
  EXPECT_NE(serverLog().find("is not in the localities"), std::string::npos);
}

TEST_F(PartnerImportTest, DuplicatePackIdsBookNothing) {
  ASSERT_TRUE(service.start());
  // Giving the second pack the first one's id must undo the booking as a whole, not just drop the
  // pack.
  dropFile(in, "twice.xml",
           replaced(sample("qdex_shipment.xml"), "<Pack_Id>P2</Pack_Id>", "<Pack_Id>P1</Pack_Id>"));
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(namesIn(bad), std::vector<std::string>{"twice.xml"});
  for (const char* t : {"inv", "inv_packid", "inv_misc", "inv_triggers", "xml_imports"})
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
  // The number is drawn inside the booking's transaction. Were it drawn outside, the counter would
  // stand at 70001 here and a refused file would leave a gap in the job numbers.
  EXPECT_EQ(count("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"), 70000)
      << "the number too";
}

// Milestone files of a job put in by hand, so that every value is known.
class MilestoneTest : public PartnerImportTest {
 protected:
  // Starts the service here, so the tests below go straight to cycle(). Formats and folders set
  // after this point still count, because a cycle looks them up as it handles an event.
  void SetUp() override {
    PartnerImportTest::SetUp();
    ASSERT_TRUE(service.start());
    putJob(80001, [](auto& j) {
      j.CLIENT_CODE = "HALV";
      // The reference, the name in POD_NAME and the "&" in the address below hold characters that
      // XML must escape, so the byte-for-byte comparisons cover the escaping too.
      j.REFERENCE = "REF<&>1";
      j.JOB_TYPE = "IMP";
      j.DATE_CREATED = day(2024, 1, 30);
      j.TIME_CREATED = Time::fromHms(10, 20, 30);
      j.PUP_REQ_DATE = day(2024, 1, 31);
      j.PUP_REQ_TIME = hm(17, 30);
      j.DEL_REQ_DATE = day(2024, 2, 1);
      j.DEL_REQ_TIME = hm(9, 0);
      j.FR_LOC = "BOTANY";
      j.FR_DET1 = "HALVIK FORWARDING";
      j.FR_DET2 = "1 PORT RD";
      j.TO_LOC = "MELBOURNE";
      j.ITEMS = 5;
      j.WEIGHT = dec("120.5");
      j.CUBIC = dec("1.25");
      j.POD_NAME = "J O'NEIL";
      j.DATE_DELIVERED = day(2024, 2, 1);
      j.TIME_DELIVERED = hm(11, 45);
      j.CUSTOM_CLEARED_BY = "VTL";
    });
    runOk(
        "INSERT INTO inv_misc (JOB_NO, RECORD_TYPE, DATA1, DATA2) VALUES (80001, 'QDEX', 'IncoTerm=DAP', "
        "'IncoTermPlace=Melbourne')");
    // DATA4 and DATA6 are left unset, so the files are also made from an address row with gaps. In
    // the imported rows DATA4 holds the third name.
    runOk(
        "INSERT INTO inv_misc (JOB_NO, RECORD_TYPE, DATA1, DATA2, DATA3, DATA5, DATA7, DATA8, DATA9) VALUES "
        "(80001, 'QDEX-ST', 'AddressId=ST1', 'AddressName1=Widget & Co', 'AddressName2=', "
        "'AddressLine1=5 Collins St', 'AddressCity=MELBOURNE', 'AddressZip=3000', 'AddressCountry=AU')");
    runOk(
        "INSERT INTO inv_packid (JOB_NO, PACK_ID, EDI) VALUES (80001, 'P1', 'EDI-1'), (80001, 'P2', "
        "'EDI-2')");
    putDriverLine(80001, 12);
    runOk("UPDATE inv_driv SET TRUCK_REG = 'ABC123' WHERE JOB_NO = 80001");
  }
  // The action is stored exactly as given, and its case matters: "Delivery" is an event for the
  // milestone files, while "DELIVERY" belongs to the notification service and is left in the
  // queue.
  void queue(const char* action, std::uint32_t job = 80001) {
    runOk(
        "INSERT INTO inv_triggers (JOB_NO, ACTION, DATE_CREATED, TIME_CREATED) VALUES (?, ?, CURDATE(), "
        "CURTIME())",
        {static_cast<long long>(job), action});
  }
  // The format is a setting per client, here always HALV's. Its case does not matter: "jx" and
  // "JX" both give the JX files.
  void format(const char* f) { putSetting("QDEX_Milestone_Format_For_Client_HALV", f); }
  // The one file written for the job and code; empty when none.
  std::string written(const std::string& code, const char* ext) {
    std::string found;
    // The fixed start has 20 characters, followed by the code, "_", 14 more characters and the 4
    // of the extension: an EPD file's name has 20 + 3 + 1 + 14 + 4 = 42. The length is tested
    // before substr, so a short name never makes the start position wrap round. The extension is
    // passed with its dot.
    for (const auto& n : namesIn(out))
      if (n.rfind("KALT_Shipment_80001_" + code + "_", 0) == 0 && n.size() == 20 + code.size() + 1 + 14 + 4 &&
          n.substr(n.size() - 4) == ext) {
        EXPECT_TRUE(found.empty()) << "two files for " << code;
        found = fileBytes(out / n);
      }
    return found;
  }
};

TEST_F(MilestoneTest, JxEtdFileIsTheHandMadeOne) {
  format("jx");
  queue("ETD");
  ASSERT_TRUE(service.cycle());
  // The code in the file's name is not the queued action: ETD becomes EPD for JX. Likewise
  // Delivery becomes POD for QB, and Booking becomes BF for TARVEN.
  EXPECT_EQ(written("EPD", ".xml"), sample("milestones/jx_etd.xml"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
}

TEST_F(MilestoneTest, QbDeliveryFileIsTheHandMadeOne) {
  format("QB");
  queue("Delivery");
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(written("POD", ".xml"), sample("milestones/qb_pod.xml"));
}

TEST_F(MilestoneTest, TarvenBookingFileIsTheHandMadeOne) {
  format("TARVEN");
  queue("Booking");
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(written("BF", ".txt"), sample("milestones/tarven_booking.txt"));
}

TEST_F(MilestoneTest, WhichRowsMakeFilesAndWhichAreConsumed) {
  struct Case {
    const char* format;
    const char* action;
    // Only whether this is empty is looked at: a code that is not empty asks for exactly one file,
    // and its name is not compared.
    const char* code;  // "" when no file
    bool consumed;
  } cases[] = {
      {"JX", "Booking", "", true},
      {"JX", "CustomsIn", "", true},  // no arrival date yet
      {"JX", "DELIVERY", "", false},  // the notification service's event
      {"TARVEN", "CustomsIn", "", true},
      {"TARVEN", "ETD", "", true},
      {"QB", "PickUp", "", true},  // not picked up yet
      // No milestone format: nothing is ever made of it, so it is settled, not left queued.
      {"", "Delivery", "", true},
      {"OTHER", "ETD", "", true},
      {"JX", "CustomsOut", "", true},
      {"TARVEN", "Delivery", "X1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.action);
    // Events, format settings and files of the case before are removed, so both counts below
    // belong to this case. One started service runs all the cases, which also shows that a changed
    // format needs no restart.
    runOk("DELETE FROM inv_triggers");
    runOk("DELETE FROM systable WHERE VARIABLENAME LIKE 'QDEX_Milestone_Format%'");
    for (const auto& n : namesIn(out)) fs::remove(out / n);
    // With an empty format no setting row is written at all, which is different from a row with a
    // blank value.
    if (*c.format) format(c.format);
    queue(c.action);
    ASSERT_TRUE(service.cycle());
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), c.consumed ? 0 : 1);
    EXPECT_EQ(namesIn(out).size(), *c.code ? 1u : 0u);
  }
  // Removes the format left by the last case, so that the next cycle meets a client with no row
  // and has to add one.
  runOk("DELETE FROM systable WHERE VARIABLENAME LIKE 'QDEX_Milestone_Format%'");
  runOk("DELETE FROM inv_triggers");
  queue("ETD");
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(settingRow("QDEX_Milestone_Format_For_Client_HALV"), "") << "a blank setting row is added";
  EXPECT_NE(serverLog().find(" (ETD) of job 80001 is removed: its client HALV has no milestone format"),
            std::string::npos)
      << serverLog();
}

TEST_F(MilestoneTest, CustomsInNamesTheBrokerAndPickUpTheFixedLocation) {
  format("JX");
  // The same CustomsIn event gives a TBN file while another party is named in CUSTOM_CLEARED_BY,
  // and a DOV file once it is VTL. The arrival and pick-up dates are needed as well: without them
  // these events are used up and make no file.
  runOk(
      "UPDATE inv SET CUSTOM_ARRIVAL_DATE = '2024-01-31', CUSTOM_ARRIVAL_TIME = '08:00:00', "
      "CUSTOM_CLEARED_BY = "
      "'AGENT', DATE_PICKED_UP = '2024-01-31', TIME_PICKED_UP = '18:00:00' WHERE JOB_NO = 80001");
  queue("CustomsIn");
  queue("PickUp");
  ASSERT_TRUE(service.cycle());
  const std::string tbn = written("TBN", ".xml");
  EXPECT_NE(tbn.find("<EventCode>TBN</EventCode>\r\n  <DateTime>2024-01-31 08:00:00</DateTime>"),
            std::string::npos);
  const std::string erdl = written("ERDL", ".xml");
  EXPECT_NE(erdl.find("  <LocationCode>ZJF</LocationCode>\r\n"), std::string::npos);
  runOk("UPDATE inv SET CUSTOM_CLEARED_BY = 'VTL' WHERE JOB_NO = 80001");
  queue("CustomsIn");
  ASSERT_TRUE(service.cycle());
  // The TBN file of the earlier cycle is still in the folder; written() passes over it because it
  // looks for one code at a time.
  EXPECT_NE(written("DOV", ".xml").find("<MessageTrigger>DOV</MessageTrigger>"), std::string::npos);
}

TEST_F(MilestoneTest, EventOfAJobGoneIsDroppedAndAMissingFolderKeepsTheEvent) {
  format("JX");
  // No job 99999 exists, so the event could never make a file; keeping it would block nothing but
  // be tried again in each cycle.
  queue("ETD", 99999);
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
  // A setting for one client goes before the default folder. start() makes the default folders,
  // but this one is missing when the event is handled, and the cycle does not make it; the event
  // waits until the folder is there.
  putSetting("QDEX-XML Default EXPORT Directory for HALV", (tree.path / "gone" / "deeper").string());
  queue("ETD");
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 1) << "kept for the next cycle";
  EXPECT_NE(serverLog().find("could not be written; the event stays queued"), std::string::npos);
  fs::create_directories(tree.path / "gone" / "deeper");
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
  EXPECT_EQ(namesIn(tree.path / "gone" / "deeper").size(), 1u);
}

// The server undoes the event's work after its file was written (the event's removal
// raises the deadlock error, standing in for a deadlock): the event stays queued and the
// undone try's file goes with it, so the cycle whose removal commits leaves the one file.
TEST_F(MilestoneTest, AnEventWhoseRemovalTheServerUndidLeavesOneFile) {
  format("JX");
  queue("ETD");
  // Clears a trigger left over from a run that ended before its own clean-up, since creating it a
  // second time would fail.
  runOk("DROP TRIGGER IF EXISTS inv_triggers_undone");
  // Error 1213 with SQLSTATE 40001 is what MySQL reports for a real deadlock, so the service takes
  // the same path as it would for one. The trigger fires on the delete, the step that removes the
  // event from the queue.
  runOk(
      "CREATE TRIGGER inv_triggers_undone BEFORE DELETE ON inv_triggers FOR EACH ROW SIGNAL SQLSTATE '40001' "
      "SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock'");
  (void)service.cycle();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 1);
  EXPECT_EQ(namesIn(out), std::vector<std::string>{}) << "the undone try's file is gone";
  // Must go before the next cycle, and before any other test: while it exists, no row can be
  // deleted from inv_triggers.
  runOk("DROP TRIGGER inv_triggers_undone");
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
  EXPECT_EQ(namesIn(out).size(), 1u);
  EXPECT_FALSE(written("EPD", ".xml").empty());
}

// The database server drops the answer to the commit of an event's removal that it made:
// the work is found landed and its file stays, so the milestone goes once.
TEST_F(MilestoneTest, AnEventWhoseRemovalsAnswerWasLostKeepsItsFile) {
  format("JX");
  queue("ETD");
  bool dropped = false;  // the one commit whose answer is lost
  db::setCommitWatchForTests([&](db::Connection&, bool sent) {
    // Picks the first commit already sent to the server after which the queue is empty, which is
    // the event's removal. The flag is tested before the query, so later commits pass without
    // another count.
    if (!sent || dropped || count("SELECT COUNT(*) FROM inv_triggers") != 0) return false;
    // Sets the flag and returns true in one step; true makes the answer to this commit get lost.
    return dropped = true;
  });
  (void)service.cycle();
  // The watch refers to local variables and is called for every commit, so it is taken off before
  // the checks and the second cycle.
  db::setCommitWatchForTests(nullptr);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
  EXPECT_EQ(namesIn(out).size(), 1u) << "the file of the work that landed stays";
  // A second cycle finds no event and must neither add a file nor take the first one away.
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(namesIn(out).size(), 1u);
}

TEST_F(MilestoneTest, ImportedShipmentReachesItsClientsMilestoneFolder) {
  // Job 80001 and its rows go first, so the one file found later can only come from the imported
  // shipment.
  runOk("DELETE FROM inv");
  runOk("DELETE FROM inv_misc");
  runOk("DELETE FROM inv_packid");
  format("TARVEN");
  dropFile(in, "HW-55501.xml", sample("qdex_shipment.xml"));
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0) << "Booking and ETD both consumed";
  const auto names = namesIn(out);
  ASSERT_EQ(names.size(), 1u) << "TARVEN has a booking code and no ETD code";
  const std::string text = fileBytes(out / names[0]);
  // The prefix has 25 characters, 21 up to the last tab and 4 for the year. The comparison stops
  // there because the rest of the date and time depends on when the test runs.
  EXPECT_EQ(text.substr(0, 25), "70001\tEDI-AAA\tDAP\tBF\t" + Date::today().toSql().substr(0, 4));
  // One line for each of the shipment's three packs; the first is that of P1, whose EDI number is
  // EDI-AAA.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// Needs no fixture, as both functions work on their arguments alone. "IncoTermPlace" stands first
// in the list to show that a key must match up to the "=" and not just at its start.
TEST(MilestoneValues, MiscValuesAreFoundByKey) {
  const std::vector<std::string> items = {"IncoTermPlace=Paris", "IncoTerm=", "IncoTerm=FOB", "X=1"};
  EXPECT_EQ(vok::integration::GetMiscValue(items, "IncoTerm"), "FOB")
      << "a blank value and a longer key skipped";
  EXPECT_EQ(vok::integration::GetMiscValue(items, "IncoTermPlace"), "Paris");
  EXPECT_EQ(vok::integration::GetMiscValue(items, "Missing"), "");
  // The control character becomes a blank, because XML 1.0 does not allow it even in escaped form.
  EXPECT_EQ(vok::integration::xmlEscaped("a<b>&\"c'\x01"), "a&lt;b&gt;&amp;&quot;c&apos; ");
}

}  // namespace

namespace {

// The milestone files and the notification service running at once over one queue:
// each takes exactly its own events, every one of them, and no event is handled twice.
// The milestone events of a client without a milestone format are settled by the
// milestone files, each once, and none is left queued.
TEST_F(MilestoneTest, RunningBesideTheNotificationServiceEachTakesOnlyItsOwn) {
  format("JX");
  putSetting("Milestone Files Folder", (tree.path / "notifications").string());
  putSetting("Milestone Log Folder", (tree.path / "logs").string());
  putJob(80002, [](auto& j) { j.CLIENT_CODE = "PLAIN"; });  // no milestone format
  // With just the two rows below, each DELIVERY event matches one row and gives one mail, so mails
  // can be counted as events.
  runOk("DELETE FROM notify");
  runOk(
      "INSERT INTO notify (CLIENT_CODE, SERVICE, ACTION, ADDRESS, ADDRESS_TYPE, FORMAT, PARAMS) "
      "VALUES ('HALV', '', 'DELIVERY', 'edi@network.test', 'EM', 'BRQ', 'NET1'), "
      "('PLAIN', '', 'DELIVERY', 'pod@plain.test', 'EM', 'BRQ', 'NET2')");
  constexpr int kEach = 25;
  // Queues 4 x 25 = 100 events, mixed so that both services meet each other's rows all the way: 25
  // that make JX files, 50 DELIVERY events for the notifications and 25 of job 80002 that are only
  // settled.
  for (int i = 0; i < kEach; ++i) {
    queue("Delivery");
    queue("DELIVERY");
    queue(i % 2 ? "Delivery" : "PickUp", 80002);
    queue("DELIVERY", 80002);
  }
  bool notified = false;
  // The second service is created, started and run wholly inside its thread. Its result is read
  // only after join(), so the plain bool needs no lock.
  std::thread notifications([&] {
    integration::TriggerService trigger;
    notified = trigger.start() && trigger.cycle();
  });
  const bool milestones = service.cycle();
  notifications.join();
  EXPECT_TRUE(milestones);
  EXPECT_TRUE(notified);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0)
      << "no event lost: " << text("SELECT GROUP_CONCAT(ACTION) FROM inv_triggers") << serverLog();
  EXPECT_EQ(smtp().received().size(), static_cast<std::size_t>(2 * kEach))
      << "one mail per DELIVERY, none twice";
  EXPECT_EQ(namesIn(tree.path / "notifications").size(), static_cast<std::size_t>(2 * kEach));
  const std::string log = serverLog();
  std::size_t settled = 0;
  for (auto at = log.find("of job 80002 is removed"); at != std::string::npos;
       at = log.find("of job 80002 is removed", at + 1))
    ++settled;
  EXPECT_EQ(settled, static_cast<std::size_t>(kEach)) << "each event without a format settled once";
  // Job 80002's events are settled without a file, so its number may not appear in any name in the
  // export folder.
  for (const auto& n : namesIn(out)) EXPECT_EQ(n.find("_80002_"), std::string::npos) << n;
}

}  // namespace

namespace {

TEST_F(PartnerImportTest, AFileBrokenOffWaitsForTheGraceBeforeItIsRefused) {
  ASSERT_TRUE(service.start());
  // Only the grace is raised; the file is old enough for the quiet time, so it is read and found
  // incomplete. It then stays where it is, with no move and no mail, because the sender may still
  // be writing it.
  service.intake.setGraceSeconds(600);
  const std::string good = sample("qdex_shipment.xml");
  dropFile(in, "paused.xml", good.substr(0, good.size() / 2));
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(namesIn(in), std::vector<std::string>{"paused.xml"});
  EXPECT_EQ(namesIn(bad), std::vector<std::string>{});
  EXPECT_TRUE(smtp().received().empty());
  // The whole file takes the place of the half under the same name and is booked in the next
  // cycle; the earlier failed reading does not count against it.
  dropFile(in, "paused.xml", good);
  ASSERT_TRUE(service.cycle());
  EXPECT_EQ(namesIn(done), std::vector<std::string>{"paused.xml"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 1);
}

}  // namespace
