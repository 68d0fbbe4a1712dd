// "XML error files": the partner's refused shipment files booked by hand, driven
// headless. The window books through the partner service's own import, so a file gives
// the job the service gives it, but for what the desktop's import always did its own
// way (number, broker, driver instructions, address rows, mail, log); the operator's
// changes reach the job; a file that still fails stays in the error folder.
#include "addons/partner/partner_error_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "addons/library/addon_procedures.h"
#include "integration/library/partner_import.h"
#include "platform/ui/message_window.h"
#include "tests/integration/integration_fixture.h"
#include "tests/integration/shipment_value_cases.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;
using namespace std::chrono_literals;

// Drives the window HALVIK_FAILED_XML over the folder of refused files and checks the job rows,
// folders, mail and log it leaves. The fixture supplies clients, towns, settings and the folders;
// where a booking by the service is needed, the test runs PartnerImport in the same process first.
// A test drops its files, queues the script, opens the window, and then calls expectCleanRun()
// before it reads the results. Jobs are numbered from 70001 in the order they are booked, so the
// expected numbers depend on the order of the steps.
static auto* const partnerErrorFilesTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("addons_partner_files"));

namespace {

class PartnerErrorFiles : public IntegrationTest {
 protected:
  void SetUp() override {
    IntegrationTest::SetUp();
    // The event source is global and script is a member of this fixture. TearDown has to put the
    // old one back before script is destroyed, or the global would point at a dead object.
    previousSource = ui::setEventSource(&script);
    putClient("HALV", [](auto& c) { c.NAME = "Halvik Forwarding"; });
    putClient("DEPOT", [](auto& c) { c.NAME = "Default Depot"; });
    // BOTANY is the default pick-up town, which the window checks before it opens; MELBOURNE is
    // the town in the sample file.
    runOk("INSERT INTO locfile (LOC) VALUES ('BOTANY'), ('MELBOURNE')");
    in = tree.path / "in";
    done = tree.path / "done";
    bad = tree.path / "bad";
    putSetting("QDEX-XML Default Pickup Account", "DEPOT");
    putSetting("QDEX-XML Default Pickup City/Town", "BOTANY");
    // The default address and HALV's own differ on purpose, so the first test can tell which of
    // them the mail went to.
    putSetting("QDEX-XML Default Email Address for Notification", "imports@firm.test");
    putSetting("QDEX-XML Email Notification For Account HALV", "ops@halvik.test");
    putSetting("QDEX-XML Default IMPORT Directory", in.string());
    putSetting("QDEX-XML Default EXPORT Directory", (tree.path / "out").string());
    putSetting("QDEX-XML Default PROCESSED Directory", done.string());
    putSetting("QDEX-XML Default ERROR Directory", bad.string());
    fs::create_directories(bad);
  }
  void TearDown() override {
    ui::setEventSource(previousSource);
    IntegrationTest::TearDown();
  }
  // Both checks are needed: a script that stopped halfway may have met no problem and still have
  // steps left over.
  void expectCleanRun() {
    EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
    EXPECT_TRUE(script.finished());
  }
  // The file as the service got it, under another waybill (a waybill is booked once).
  static std::string shipment(const std::string& waybill) {
    return replaced(sample("qdex_shipment.xml"), "HW-55501", waybill);
  }
  // The columns of `table` whose values differ between the rows of `keyColumn` a and b,
  // but for the job's number and the moment it was booked.
  static std::vector<std::string> differingColumns(const char* table, const char* keyColumn, long long a,
                                                   long long b) {
    // These columns differ between two bookings of the same file, so they would hide the real
    // differences.
    const std::vector<std::string> moment{"JOB_NO", "DATE_CREATED", "TIME_CREATED", "JOB_DATE", "TIME_READY"};
    std::vector<std::string> out;
    // The names come from the database itself, so a column added to the table later is compared
    // without a change here. DATABASE() keeps out tables of the same name in other schemas.
    for (const std::string& name :
         column("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                "TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
                {table})) {
      // Joins row a to row b and counts the pair when the column differs. The operator <=> treats
      // two NULLs as equal and NULL against a value as different; a plain = would yield NULL and
      // lose that difference. Names are joined into the text because SQL cannot bind them as
      // parameters. If either row is missing the join is empty and no column is reported, so the
      // caller must know that both jobs exist.
      const std::string sql = "SELECT COUNT(*) FROM " + std::string(table) + " x JOIN " + table + " y ON x." +
                              keyColumn + " = ? AND y." + keyColumn + " = ? WHERE NOT (x.`" + name +
                              "` <=> y.`" + name + "`)";
      if (count(sql, {a, b}) != 0 && std::find(moment.begin(), moment.end(), name) == moment.end())
        out.push_back(name);
    }
    return out;
  }

  ui::ScriptedEventSource script;
  ui::EventSource* previousSource = nullptr;
  fs::path in, done, bad;
};

TEST_F(PartnerErrorFiles, BooksTheFileAsTheServiceDoesButForTheDesktopsOwnWays) {
  integration::PartnerImport service;
  ASSERT_TRUE(service.start());
  // The service books HW-1 as job 70001, the model against which the window's job 70002 is held.
  dropFile(in, "HW-1.xml", shipment("HW-1"));
  ASSERT_TRUE(service.cycle());
  ASSERT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 70001"), 1);
  // Drops the mail of the service's booking, so that the single message expected later is the
  // window's own.
  smtp().clear();

  dropFile(bad, "HW-2.xml", shipment("HW-2"));
  script.expectWindow("XML error files")
      .check([](ui::Window& w) {
        ASSERT_EQ(w.listOf(w["FileList"]).rows.size(), 1u);
        EXPECT_EQ(w.listOf(w["FileList"]).rows[0].texts(), "HW-2.xml");
        EXPECT_NE(w["LogFileName"].value.find("XML_Jobs_"), std::string::npos) << w["LogFileName"].value;
      })
      .choose("FileList", 0)
      .check([](ui::Window& w) {
        // The last address's town and e-mail, the header's service and times, as written.
        EXPECT_EQ(clip(w["ADDRESSCITY"].value), "Melbourne");
        EXPECT_EQ(clip(w["SERVICECODE"].value), "road");
        EXPECT_EQ(clip(w["PICKUPDATETIME"].value), "202401311730");
        EXPECT_EQ(clip(w["DELIVERYDATETIME"].value), "202402010900");
        EXPECT_EQ(clip(w["ADDRESSEMAIL"].value), "mia@widget.test");
      })
      .press("CreateJob")
      .answer("Job 70002 was created from HW-2.xml.", Button::Ok)
      .check([](ui::Window& w) { EXPECT_TRUE(w.listOf(w["FileList"]).rows.empty()); })
      .press("Close");
  // Returns once the queued Close has ended the window, so everything below sees the finished
  // booking.
  HALVIK_FAILED_XML();
  expectCleanRun();
  // A booked file moves from the error folder to the processed one, beside the file the service
  // took.
  EXPECT_EQ(namesIn(bad), std::vector<std::string>{});
  EXPECT_EQ(namesIn(done), (std::vector<std::string>{"HW-1.xml", "HW-2.xml"}));

  // Column for column the service's job, but for what the desktop's import always did
  // its own way.
  EXPECT_EQ(differingColumns("inv", "JOB_NO", 70001, 70002),
            (std::vector<std::string>{"DRIVER_INSTR", "CUSTOM_CLEARED_BY"}));
  // Loads the job into the global record INV, which the next lines read.
  loadJob(70002);
  EXPECT_EQ(INV.CUSTOM_CLEARED_BY.clip(), "");
  // The file's special instructions come first, then phone, contact and e-mail of the last
  // address, each on its own line.
  EXPECT_EQ(INV.DRIVER_INSTR.clip(),
            "Tail lift needed\r\nPhone: 03 9000 0000\r\nContact: mia lee\r\nEmail: mia@widget.test");
  // Runs one query for either job. The queries order by ID, so that rows pair up, and do not
  // select ID or JOB_NO, which must differ.
  auto rows = [](const char* sql, long long job) { return rowsOf(sql, {job}); };
  const char* packs =
      "SELECT PACK_ID, EDI, ITEMS, WEIGHT, CUBIC, LENGTH, WIDTH, HEIGHT, LENGTH_UOM, WIDTH_UOM, HEIGHT_UOM "
      "FROM inv_packid WHERE JOB_NO = ? ORDER BY ID";
  EXPECT_EQ(rows(packs, 70002), rows(packs, 70001));
  // Without this, two jobs with no packs at all would also compare as equal.
  EXPECT_EQ(rows(packs, 70002).size(), 3u);
  const char* misc =
      "SELECT RECORD_TYPE, DATA1, DATA2, DATA3, DATA4, DATA5, DATA6, DATA7, DATA8, DATA9, DATA10 FROM "
      "inv_misc WHERE JOB_NO = ? ORDER BY ID";
  EXPECT_EQ(rows(misc, 70002), rows(misc, 70001));
  // The lone comma means two rows with all three columns empty: GROUP_CONCAT puts it between two
  // empty strings. A value in any of these columns would show beside it, and a third such row
  // would add a second comma.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(DATA11, DATA12, DATA13)) FROM inv_misc WHERE JOB_NO = 70002 AND "
                 "RECORD_TYPE <> 'QDEX'"),
            ",")
      << "the desktop's address rows stop at the contact";
  EXPECT_EQ(text("SELECT GROUP_CONCAT(ACTION ORDER BY ID) FROM inv_triggers WHERE JOB_NO = 70002"),
            "Booking,ETD");
  EXPECT_EQ(count("SELECT COUNT(*) FROM xml_imports WHERE WAYBILL = 'HW-2'"), 1);

  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  // HALV has an address of its own in the settings, yet the window's mail does not use it.
  EXPECT_NE(mails[0].header("to").find("imports@firm.test"), std::string::npos)
      << "the desktop's mails go to the default address";
  const std::string body = mails[0].parts.empty() ? "" : mails[0].parts[0].body;
  // The file does carry special instructions, and they reach the driver's text above, but the mail
  // leaves them out.
  EXPECT_EQ(body.find("Special Instructions"), std::string::npos) << body;
  const std::string log = fileBytes(tree.path / "logs" / ("XML_Jobs_" + Date::today().toSql() + ".log"));
  EXPECT_NE(log.find("KALT Job Number: 70002\r\n"), std::string::npos) << log;
  // The log gives weight with one decimal and volume with three.
  EXPECT_NE(log.find("Weight (Kgs)...: 120.3\r\nCubic Metres...: 1.250\r\n"), std::string::npos) << log;
}

TEST_F(PartnerErrorFiles, TheOperatorsChangesReachTheJobAndAFailingFileStays) {
  // Booked by nobody yet: a service code that does not exist, and no special
  // instructions with phone and e-mail but no contact in the last address.
  std::string file =
      replaced(shipment("HW-3"), "<ServiceCode>road</ServiceCode>", "<ServiceCode>XXX</ServiceCode>");
  // With this element and the contact gone, the driver's text must shrink to the phone and e-mail
  // lines, with no blank line where the others stood.
  file = replaced(file, "<SpecialInstructions>Tail lift needed</SpecialInstructions>", "");
  file = replaced(file, "<AddressContact>mia lee</AddressContact>", "");
  dropFile(bad, "HW-3.xml", file);
  dropFile(bad, "HW-4.xml", shipment("HW-4"));
  // The first press is refused for the code XXX. The file stays listed and selected, so the values
  // typed next amend that same file and the second press books it. HW-4 is never chosen and shows
  // that other files are left alone.
  script.expectWindow("XML error files")
      .chooseText("FileList", "HW-3.xml")
      .press("CreateJob")
      .answer("No job was created from HW-3.xml:\nValue \"XXX\" in TAG \"ServiceCode\" is invalid.\r\n",
              Button::Ok)
      .check([](ui::Window& w) { EXPECT_EQ(w.listOf(w["FileList"]).rows.size(), 2u); })
      .type("SERVICECODE", "exp")
      .type("ADDRESSCITY", "Botany")
      .type("PICKUPDATETIME", "202403051015")
      .press("CreateJob")
      .answer("Job 70001 was created from HW-3.xml.", Button::Ok)
      .check([](ui::Window& w) {
        ASSERT_EQ(w.listOf(w["FileList"]).rows.size(), 1u);
        EXPECT_EQ(w.listOf(w["FileList"]).rows[0].texts(), "HW-4.xml");
        // Booking reads the list again and clears the fields, which is why the next press of the
        // button finds nothing to book.
        EXPECT_EQ(clip(w["SERVICECODE"].value), "") << "the list read again: nothing selected";
      })
      .press("CreateJob")  // nothing selected: nothing happens
      .press("Close");
  HALVIK_FAILED_XML();
  expectCleanRun();
  // One refusal and one booking. The press without a selection must add no third message.
  EXPECT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(namesIn(bad), std::vector<std::string>{"HW-4.xml"});
  EXPECT_EQ(namesIn(done), std::vector<std::string>{"HW-3.xml"});
  loadJob(70001);
  // Typed in lower case, stored in capitals.
  EXPECT_EQ(INV.SERVICE.clip(), "EXP");
  EXPECT_EQ(INV.TO_LOC.clip(), "BOTANY");
  // The typed 202403051015 splits into 5 March 2024 and 10:15.
  EXPECT_EQ(INV.PUP_REQ_DATE, day(2024, 3, 5));
  EXPECT_EQ(INV.PUP_REQ_TIME, hm(10, 15));
  EXPECT_EQ(INV.DEL_REQ_DATE, day(2024, 2, 1)) << "a value left alone stays the file's";
  EXPECT_EQ(INV.DRIVER_INSTR.clip(), "Phone: 03 9000 0000\r\nEmail: mia@widget.test");
  // The refused attempt left no row and used up no number, since the job booked after it is still
  // 70001.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 1);
}

// The window books a file's values as the service reads them: each number whole, a
// date-time by its field's 12 characters, which is what the window shows.
TEST_F(PartnerErrorFiles, TheFilesValuesAreReadAsTheServiceReadsThem) {
  // In a booked case, expected is the result of its query for the new job; in a refused case it is
  // the text of the refusal.
  const std::vector<ShipmentValueCase> booked = bookedShipmentValues(), refused = refusedShipmentValues();
  // All files are in place before the window opens, so each can be chosen by name whatever was
  // booked before it.
  for (const auto* cases : {&booked, &refused})
    for (const ShipmentValueCase& c : *cases) dropFile(bad, c.name, c.bytes);
  script.expectWindow("XML error files");
  long long job = 70000;
  // The booked cases go first and the counter runs with them, so each answer names the number that
  // job must get.
  for (const ShipmentValueCase& c : booked) {
    script.chooseText("FileList", c.name);
    if (c.name == "HW-PICKUP.xml")
      script.check([](ui::Window& w) { EXPECT_EQ(clip(w["PICKUPDATETIME"].value), "202401311730"); });
    script.press("CreateJob")
        .answer("Job " + std::to_string(++job) + " was created from " + c.name + ".", Button::Ok);
  }
  for (const ShipmentValueCase& c : refused)
    script.chooseText("FileList", c.name)
        .press("CreateJob")
        .answer("No job was created from " + c.name + ":\n" + c.expected + "\r\n", Button::Ok);
  script.press("Close");
  HALVIK_FAILED_XML();
  expectCleanRun();
  // Starts the count again: walking the cases in the same order gives each its job number back.
  job = 70000;
  for (const ShipmentValueCase& c : booked) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(fs::exists(done / c.name));
    EXPECT_EQ(text(c.query, {++job}), c.expected);
  }
  for (const ShipmentValueCase& c : refused) EXPECT_TRUE(fs::exists(bad / c.name)) << c.name;
  // One job for each booked case, so none of the refused files left a row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), static_cast<long long>(booked.size()));
}

// A date-time with seconds shows cut to the field's 12 characters, and that is what the
// button takes: typed again as shown, with another value mended, the file is booked.
TEST_F(PartnerErrorFiles, ADateTimeTypedAgainAsShownIsTaken) {
  // The file has 14 digits, 20240131173000, and the window shows the first 12, 202401311730.
  std::string file = replaced(shipment("HW-6"), "<PickupDateTime>202401311730</PickupDateTime>",
                              "<PickupDateTime>20240131173000</PickupDateTime>");
  // The wrong service code makes the first press fail, so the file is still selected when both
  // values are typed.
  file = replaced(file, "<ServiceCode>road</ServiceCode>", "<ServiceCode>XXX</ServiceCode>");
  dropFile(bad, "HW-6.xml", file);
  script.expectWindow("XML error files")
      .chooseText("FileList", "HW-6.xml")
      .check([](ui::Window& w) { EXPECT_EQ(clip(w["PICKUPDATETIME"].value), "202401311730"); })
      .press("CreateJob")
      .answer("No job was created from HW-6.xml:\nValue \"XXX\" in TAG \"ServiceCode\" is invalid.\r\n",
              Button::Ok)
      .type("SERVICECODE", "road")
      .type("PICKUPDATETIME", "202401311730")
      .press("CreateJob")
      .answer("Job 70001 was created from HW-6.xml.", Button::Ok)
      .press("Close");
  HALVIK_FAILED_XML();
  expectCleanRun();
  loadJob(70001);
  // The retyped value gives 31 January 2024, 17:30, the same as the full stamp in the file.
  EXPECT_EQ(INV.PUP_REQ_DATE, day(2024, 1, 31));
  EXPECT_EQ(INV.PUP_REQ_TIME, hm(17, 30));
  EXPECT_EQ(INV.SERVICE.clip(), "ROAD");
}

// A pick-up time on the 12-hour clock shows with the mark the import reads, so the
// operator who mends the date and types the rest again as shown books the time the
// import would: "202401310915 PM" is 21:15, never 09:15.
TEST_F(PartnerErrorFiles, ATwelveHourTimeTypedAgainAsShownIsTheTimeTheImportReads) {
  // Cases with no expected time are left out, since every file here has to end as a booked job.
  std::vector<TwelveHourCase> cases;
  for (const TwelveHourCase& t : twelveHourTimes())
    if (!t.expected.empty()) cases.push_back(t);
  // Each file is refused for its impossible day, the 32nd of January.
  for (const TwelveHourCase& t : cases)
    dropFile(bad, "HW-" + t.name + ".xml",
             replaced(shipment("HW-" + t.name), "<PickupDateTime>202401311730</PickupDateTime>",
                      "<PickupDateTime>" + replaced(t.stamp, "20240131", "20240132") + "</PickupDateTime>"));
  // Filled by the checks below while the window runs, hence the capture by reference. It stays
  // empty until HALVIK_FAILED_XML() is called.
  std::map<std::string, std::string> shown;
  script.expectWindow("XML error files");
  for (const TwelveHourCase& t : cases)
    script.chooseText("FileList", "HW-" + t.name + ".xml").check([&shown, name = t.name](ui::Window& w) {
      shown[name] = clip(w["PICKUPDATETIME"].value);
    });
  // This first opening books nothing; it only collects what the window shows for each file.
  script.press("Close");
  HALVIK_FAILED_XML();
  expectCleanRun();

  // A second opening is needed because the arguments of type() are worked out when the step is
  // queued. In a single script, shown would still be empty at that point.
  script.expectWindow("XML error files");
  long long job = 70000;
  for (const TwelveHourCase& t : cases)
    script.chooseText("FileList", "HW-" + t.name + ".xml")
        .type("PICKUPDATETIME", replaced(shown[t.name], "20240132", "20240131"))
        .press("CreateJob")
        .answer("Job " + std::to_string(++job) + " was created from HW-" + t.name + ".xml.", Button::Ok);
  script.press("Close");
  HALVIK_FAILED_XML();
  expectCleanRun();
  job = 70000;
  for (const TwelveHourCase& t : cases) {
    SCOPED_TRACE(t.name + " shown as " + shown[t.name]);
    EXPECT_EQ(text("SELECT CONCAT(PUP_REQ_DATE, ' ', PUP_REQ_TIME) FROM inv WHERE JOB_NO = ?", {++job}),
              "2024-01-31 " + t.expected);
  }
}

TEST_F(PartnerErrorFiles, AWaybillBookedByTheServiceIsNotBookedAgain) {
  integration::PartnerImport service;
  ASSERT_TRUE(service.start());
  dropFile(in, "HW-5.xml", shipment("HW-5"));
  ASSERT_TRUE(service.cycle());
  // The file name is new and the waybill is not, so the refusal can only come from the waybill.
  dropFile(bad, "HW-5-again.xml", shipment("HW-5"));
  script.expectWindow("XML error files")
      .choose("FileList", 0)
      .press("CreateJob")
      .answer(
          "No job was created from HW-5-again.xml:\nWaybill \"HW-5\" was imported before (job 70001); it is "
          "not booked again.\r\n",
          Button::Ok)
      .press("Close");
  HALVIK_FAILED_XML();
  expectCleanRun();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 1);
  // The refused file stays in the error folder for the operator.
  EXPECT_EQ(namesIn(bad), std::vector<std::string>{"HW-5-again.xml"});
}

TEST(PartnerErrorFilesMenu, TheWindowIsKnownByTheMenusName) {
  const auto& list = addons::addonProcedures();
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const ui::ProcedureEntry& e) {
    // Made a std::string so that the comparison is of the text.
    return std::string(e.name) == "HALVIK_FAILED_XML";
  }));
}

TEST_F(PartnerErrorFiles, WrongSettingsKeepTheWindowClosed) {
  // Three settings are spoiled but two are reported: the empty export directory must not count.
  // SetUp has stored these rows, so an UPDATE is enough.
  for (auto [name, value] :
       {std::pair{"QDEX-XML Default Pickup City/Town", "NOWHERE"},
        {"QDEX-XML Default ERROR Directory", ""},
        {"QDEX-XML Default EXPORT Directory", ""}})  // the export: not the desktop's business
    runOk("UPDATE systable SET VARIABLEVALUE = ? WHERE VARIABLENAME = ?",
          {std::string(value), std::string(name)});
  script
      .answer(
          "Default Pickup City/Town for QDEX XML job import is not valid. You must enter a valid City/Town "
          "in the System Parameters table for the parameter \"QDEX-XML Default Pickup City/Town\"",
          Button::Ok)
      .answer("You must specify the directory where QDEX XML files containing errors will be placed.",
              Button::Ok)
      .answer("There are  2 critical errors. Please fix System variables and try again.", Button::Ok);
  HALVIK_FAILED_XML();
  expectCleanRun();
  // No window opened at all; the messages came before it.
  EXPECT_TRUE(script.titles().empty());
  const auto messages = script.messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].caption, "Error");
  // The errors are listed first, and the summary that counts them comes last under a different
  // caption.
  EXPECT_EQ(messages[2].caption, "Warning");
}

}  // namespace
