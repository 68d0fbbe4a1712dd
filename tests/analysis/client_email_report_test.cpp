// The client e-mail address report: moving clients between the lists, the lines of a
// client's own addresses and its contacts', the checks before a run, the workbook and
// the right to export personal data.
#include "accounts/analysis/client_email_report.h"

#include <gtest/gtest.h>

#include "accounts/analysis/analysis_support.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/ui/rights_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Plays scripts that move clients between the two lists of the window, tick the kinds of address
// and choose a file type, then checks the one file written. The fixture adds contacts to the March
// clients and directs the output to a scratch folder of its own. run() plays a script and keeps
// the messages it raised in shown, and written() finds the resulting file. The last test calls
// clientEmailLines directly.
static auto* const clientEmailReportTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("analysis_email_report"));

namespace {

class ClientEmailReport : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "DRIVFILE", "INV", "INV_DRIV", "CUSTCONT", "SYSTABLE"});
    test::loadMarch();
    // Zed goes in before Amy so that the expected order by name cannot come from the order of
    // insertion. The contact with an empty address must produce no line.
    test::exec(
        "INSERT INTO custcont (CLIENT_CODE, NAME, EMAIL_ADDRESS) VALUES ('ALPHA', 'Zed', 'zed@alpha.test'), "
        "('ALPHA', 'Amy', 'amy@alpha.test'), ('ALPHA', 'No Mail', '')");
    SET_SYSTABLE_VALUE("Folder - Account Activity Reports", dir.path().string());
  }
  std::vector<std::string> run(const std::function<void(ui::ScriptedEventSource&)>& steps,
                               const char* message = nullptr) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Accounts Activity Report"); });
    steps(s);
    if (message) s.answerAlways(message, Button::Ok);
    s.press("Pause").idle(10000ms);
    PRINTCLIENTEMAILREPORT();
    ui::setEventSource(&script);
    // The messages are kept in the fixture because s ends with this method. Each run replaces
    // those of the run before.
    shown = s.messages();
    return s.problems();
  }
  // The one file the run wrote.
  std::string written() {
    // The file name continues after the date with a part the tests do not predict, so the file is
    // found by being alone in the folder. No file, or more than one, gives an empty string.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir.path())) files.push_back(e.path());
    return files.size() == 1 ? files[0].string() : std::string();
  }
  test::ScratchFolder dir;
  std::vector<ui::MessageRecord> shown;
};

// Account, status and branch stand only on a client's first line, and a contact's line has the
// contact's name under Account Name. Empty addresses are skipped: ALPHA has no activity line and
// BRAVO no KPI line. Quotes inside a name are doubled.
const char* const kAllLines =
    "\"Account\",\"Account Name\",\"Status\",\"Branch\",\"Email Type\",\"Email Address\"\r\n"
    "\"ALPHA\",\"Alpha Freight\",\"A\",\"SYD\",\"EmailInvoice\",\"inv@alpha.test\"\r\n"
    "\"\",\"\",\"\",\"\",\"EmailKPI\",\"kpi@alpha.test\"\r\n"
    "\"\",\"Amy\",\"\",\"\",\"ClientEmail\",\"amy@alpha.test\"\r\n"
    "\"\",\"Zed\",\"\",\"\",\"ClientEmail\",\"zed@alpha.test\"\r\n"
    "\"BRAVO\",\"Bravo \"\"Parts\"\", Ltd\",\"A\",\"MEL\",\"EmailInvoice\",\"inv@bravo.test\"\r\n"
    "\"\",\"\",\"\",\"\",\"EmailActivity\",\"act@bravo.test\"\r\n";

}  // namespace

TEST_F(ClientEmailReport, EveryAddressOfTheChosenClients) {
  auto problems = run([&](ui::ScriptedEventSource& s) {
    s.press("AddAll")
        .check([](ui::Window& w) {
          EXPECT_EQ(w.listOf(w["ClientList"]).rows.size(), 0u);
          EXPECT_EQ(w.listOf(w["SelectedList"]).rows.size(), 2u);
        })
        .press("INVOICE_FLAG")
        .press("KPI_FLAG")
        .press("ACTIVITY_FLAG")
        .press("CONTACT_FLAG")
        .press("CSV")
        .check([&](ui::Window& w) {
          // Only the folder and the start of the name are compared, up to the underscore after
          // today's date.
          EXPECT_NE(
              w["EXP_FILE_NAME"].value.find(dir / ("ClientEmail_" + accounts::ymd(Date::today()) + "_")),
              std::string::npos);
        });
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string file = written();
  // This has to stop the test on an empty name, because size() - 4 would wrap around below and
  // substr would throw.
  ASSERT_NE(file, "");
  EXPECT_EQ(file.substr(file.size() - 4), ".CSV");
  EXPECT_EQ(test::readAll(file), kAllLines);
}

TEST_F(ClientEmailReport, OneClientMovedAcross) {
  auto problems = run([&](ui::ScriptedEventSource& s) {
    // Row 0 of the selected clients is ALPHA. Sending it back leaves BRAVO as the only client in
    // the report.
    s.press("AddAll").choose("SelectedList", 0).press("Deselect").check([](ui::Window& w) {
      ASSERT_EQ(w.listOf(w["ClientList"]).rows.size(), 1u);
      EXPECT_EQ(w.listOf(w["ClientList"]).rows[0].cells[0].text, "ALPHA");
    });
    s.press("ACTIVITY_FLAG").press("XLS");
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string cells = test::workbookCells(written());
  EXPECT_TRUE(test::lineHas(cells,
                            "A1=*Account|B1=*Account Name|C1=*Status|D1=*Branch|E1=*Email Type|"
                            "F1=*Email Address"))
      << cells;
  // The quotes in the name are single here, since the doubling belongs to CSV alone. BRAVO has an
  // activity address, so this one option gives one line.
  EXPECT_TRUE(
      test::lineHas(cells, "A2=BRAVO|B2=Bravo \"Parts\", Ltd|C2=A|D2=MEL|E2=EmailActivity|F2=act@bravo.test"))
      << cells;
}

// Each case supplies one thing more than the case before, which also fixes the order of the
// checks: file type, then clients, then address kinds. The first case lacks all three, yet only
// the file message appears.
TEST_F(ClientEmailReport, ChecksBeforeARun) {
  struct Case {
    std::function<void(ui::ScriptedEventSource&)> steps;
    const char* message;
  } cases[] = {
      {[](ui::ScriptedEventSource&) {}, "No output file has been selected"},
      {[](ui::ScriptedEventSource& s) { s.press("CSV"); }, "No client has been selected."},
      {[](ui::ScriptedEventSource& s) { s.press("CSV").press("AddAll"); },
       "No email option has been selected."},
  };
  for (const Case& c : cases) {
    auto problems = run(c.steps, c.message);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    // Exactly one message may appear, and shown[0] is read only once that is certain.
    ASSERT_EQ(shown.size(), 1u) << c.message;
    EXPECT_EQ(shown[0].text, c.message);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST_F(ClientEmailReport, TheExportNeedsItsRight) {
  test::TestRights rights;
  // Level 1 opens the window but disables the choice of file type, so the run stops at the first
  // check.
  rights.set("PrintClientEmailReport", 1);
  auto problems = run(
      [](ui::ScriptedEventSource& s) {
        s.check([](ui::Window& w) { EXPECT_TRUE(w["XLS_OR_CSV"].disabled); });
      },
      "No output file has been selected");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// GONE has no client row and adds no line, not even a blank one. BRAVO's line still begins with
// its account, as the first line of a client does.
TEST_F(ClientEmailReport, AClientNoLongerOnFileWritesNothing) {
  auto lines = accounts::clientEmailLines({"GONE", "BRAVO"}, {true, false, false, false});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][0], "BRAVO");
}
