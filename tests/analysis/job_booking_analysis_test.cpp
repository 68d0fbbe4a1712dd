// The job booking analysis on the March company: web and other bookings per client,
// the client choices, the operator's branch, the date defaults, and the CSV and
// workbook exports. ALPHA's quote (march_quote.h) is no booking: no figure counts it.
#include "accounts/analysis/job_booking_analysis.h"

#include <gtest/gtest.h>

#include "tests/analysis/analysis_fixture.h"
#include "tests/analysis/march_quote.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Plays the job booking analysis through its window with scripted input and checks the line
// printed for a client: bookings in total, on the web and otherwise, and their charges. The
// fixture books the jobs, and run() types the month, lets the test add its choices and calls the
// report, so branch globals must be set before it. The date defaults are checked apart, on the
// selection alone and without a window.
static auto* const jobBookingAnalysisTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("analysis_booking"));

namespace {

class JobBookingAnalysis : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "DRIVFILE", "INV", "INV_DRIV", "BRANCHES"});
    test::loadMarch();
    // The quote falls inside the month the tests ask for. If it were counted, ALPHA would show 4
    // bookings and 850.00 instead of 3 and 350.00.
    test::bookMarchQuote();
    test::exec("INSERT INTO branches (BRANCH) VALUES ('MEL'), ('SYD')");
    SET_SYSTABLE_VALUE("Job Booking Analysis Folder", dir.path().string());
  }
  // GLO outlives the fixture. A login branch of MEL left behind would hold the next multi-branch
  // test to MEL and lose ALPHA's line there.
  void TearDown() override {
    GLO.MULTI_BRANCH = "";
    GLO.LOGIN_BRANCH = "";
    test::ScriptedTest::TearDown();
  }
  std::vector<std::string> run(const std::function<void(ui::ScriptedEventSource&)>& steps) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Job Booking Analysis"); })
        .type("FR_DATE", "01/03/2026")
        .type("TO_DATE", "31/03/2026");
    steps(s);
    // Pause comes after the test's own steps because the report starts on it, with the choices
    // made so far, and is made during the idle time.
    s.press("Pause").idle(10000ms);
    PRINTJOBBOOKINGANALYSIS();
    ui::setEventSource(&script);
    return s.problems();
  }
  test::ScratchFolder dir;
};

}  // namespace

// The radio buttons choose clients, not bookings. OPTION_W keeps a client with at least one web
// booking and still prints its other ones, so ALPHA stays 3, 2, 1. OPTION_N keeps clients without
// a web booking: GHOST stays, while BRAVO goes although job 4 was not booked on the web. No button
// pressed gives the same as OPTION_A.
TEST_F(JobBookingAnalysis, WebAndOtherBookingsPerClient) {
  struct Case {
    const char* radio;
    bool alpha, bravo, ghost;
  } cases[] = {{nullptr, true, true, true},
               {"OPTION_A", true, true, true},
               {"OPTION_W", true, true, false},
               {"OPTION_N", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio ? c.radio : "none");
    // A new capture for each case, so that a line expected to be absent is not found among the
    // pages of the case before.
    test::ReportCapture out;
    auto problems = run([&](ui::ScriptedEventSource& s) {
      if (c.radio) s.press(c.radio);
    });
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    std::string text = out.text();
    // ALPHA: jobs 1 and 3 on the web, 2 not: 3, 2, 1, 350.00. BRAVO: 4 not, 5 on the web.
    EXPECT_EQ(test::lineHas(text, "ALPHA | Alpha Freight | 3 | 2 | 1 | 350.00"), c.alpha) << text;
    EXPECT_EQ(test::lineHas(text, "BRAVO | Bravo \"Parts\", Ltd | 2 | 1 | 1 | 300.00"), c.bravo) << text;
    EXPECT_EQ(test::lineHas(text, "GHOST | *** NAME NOT FOUND *** | 1 | 0 | 1 | 80.00"), c.ghost) << text;
    EXPECT_NE(text.find("Client Job Booking Analysis - From 01/03/2026 to 31/03/2026"), std::string::npos);
  }
}

TEST_F(JobBookingAnalysis, AnOperatorOfABranchSeesItAlone) {
  GLO.MULTI_BRANCH = "Y";
  GLO.LOGIN_BRANCH = "MEL";
  test::ReportCapture out;
  // The window opens on the operator's own branch, and typing SYD over it must not widen or move
  // the selection: the lines below are still those of MEL.
  auto problems = run([](ui::ScriptedEventSource& s) {
    s.check([](ui::Window& w) {
       EXPECT_FALSE(w["SEL_BRANCH"].hidden);
       EXPECT_EQ(w["SEL_BRANCH"].value, "MEL");
     }).type("SEL_BRANCH", "SYD");
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string text = out.text();
  EXPECT_FALSE(test::lineHas(text, "ALPHA | Alpha Freight | 3 | 2 | 1 | 350.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "BRAVO | Bravo \"Parts\", Ltd | 2 | 1 | 1 | 300.00")) << text;
}

TEST_F(JobBookingAnalysis, OneBranchChosenByAnOperatorWithout) {
  GLO.MULTI_BRANCH = "Y";
  test::ReportCapture out;
  // With no login branch the typed choice decides, so the same SYD now brings ALPHA and leaves
  // BRAVO out.
  run([](ui::ScriptedEventSource& s) { s.type("SEL_BRANCH", "SYD"); });
  std::string text = out.text();
  EXPECT_TRUE(test::lineHas(text, "ALPHA | Alpha Freight | 3 | 2 | 1 | 350.00")) << text;
  EXPECT_EQ(text.find("BRAVO"), std::string::npos) << text;
}

TEST_F(JobBookingAnalysis, Exports) {
  {
    test::ReportCapture out;
    auto problems = run([](ui::ScriptedEventSource& s) { s.press("CSV"); });
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  }
  // BRAVO's name holds both quotes and a comma: the field is quoted and each inner quote doubled,
  // so it still reads as one column. Counts and charges stay bare.
  EXPECT_EQ(test::readAll(dir / "JobBookingAnalysis_20260301_20260331.CSV"),
            "Client Code,Client Name,Total Bookings,Web Bookings,Non-Web Bookings,Total Charges (ex.GST)\r\n"
            "\"ALPHA\",\"Alpha Freight\",3,2,1,350.00\r\n"
            "\"BRAVO\",\"Bravo \"\"Parts\"\", Ltd\",2,1,1,300.00\r\n"
            "\"GHOST\",\"*** NAME NOT FOUND ***\",1,0,1,80.00\r\n");
  {
    test::ReportCapture out;
    run([](ui::ScriptedEventSource& s) { s.press("XLS"); });
  }
  std::string cells = test::workbookCells(dir / "JobBookingAnalysis_20260301_20260331.xlsx");
  EXPECT_TRUE(test::lineHas(cells, "A2=ALPHA|B2=Alpha Freight|C2=3|D2=2|E2=1|F2=350")) << cells;
  EXPECT_TRUE(test::lineHas(cells, "A4=GHOST|B4=*** NAME NOT FOUND ***|C4=1|D4=0|E4=1|F4=80")) << cells;
  // Freezing at A2 keeps the heading in row 1 in view while the clients from row 2 on scroll.
  EXPECT_TRUE(test::lineHas(cells, "freeze=A2")) << cells;
}

TEST_F(JobBookingAnalysis, APdfNameSendsTheReportToThePdfAlone) {
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) { s.press("CREATE_PDF"); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(out.previews + out.prints, 0);
  EXPECT_TRUE(fs::exists(dir / "JobBookingAnalysis_20260301_20260331.pdf"));
}

// Today is passed in, so the result does not hang on the clock. With neither date given both
// become yesterday, here 14/03/2026; with one given the other takes its value, so 01/03/2026 alone
// selects that single day.
TEST(JobBookingAnalysisRules, DateDefaults) {
  const Date today = Date::fromYmd(2026, 3, 15), first = Date::fromYmd(2026, 3, 1);
  struct Case {
    Date from, to, wantFrom, wantTo;
  } cases[] = {{{}, {}, today - 1, today - 1}, {first, {}, first, first}, {{}, first, first, first}};
  for (const Case& c : cases) {
    accounts::BookingSelection s;
    s.fromDate = c.from;
    s.toDate = c.to;
    s.applyDefaults(today);
    EXPECT_EQ(s.fromDate, c.wantFrom);
    EXPECT_EQ(s.toDate, c.wantTo);
  }
}
