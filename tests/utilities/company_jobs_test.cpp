// Jobs to or from a company on a hand-made week of jobs: which jobs match (exact
// letters, a further leg's company, no quotes, the date range), the report's lines and
// title, the CSV file byte for byte, the rights, and a database failure part-way that
// is said and leaves an older CSV file as it was.
#include "utilities/jobs/company_jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dictionary/library/glo.h"
#include "platform/ui/request.h"
#include "tests/report/report_pages.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"
#include "utilities/jobs/company_jobs_windows.h"

using namespace vok;
using namespace vok::utilities;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

static auto* const companyJobsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("util_company_jobs"));

namespace {

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The week of 1 to 7 March 2026, searched for "ACME" picked up and "BOLT" delivered:
//   1001 ACME PTY LTD -> Widget Co: pick-up matches; drivers 101, 2345 and 67.
//   1002 THE ACME CO -> Depot: pick-up matches.
//   1003 Acme Pty Ltd -> Store A, legs Zeta Ltd and BOLT "X" TRADING: only a leg matches
//        (the pick-up differs in letter case).
//   1004 ACME as a quote: never listed.   1005 ACME on 9 March: outside the range.
//   1006 Nobody -> BOLTON SUPPLIES: the delivery matches; no items, no weight.
//   1007 Nobody -> Bolt Inc: letter case differs, not listed.
class CompanyJobs : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"INV", "INV_FOJ", "INV_DRIV", "CONTROL"});
    test::exec("INSERT INTO control (REC_NO, COY_NAME) VALUES (1, 'Varno Couriers')");
    auto job = [](int no, const char* date, const char* status, const char* from, const char* to, int items,
                  const char* weight) {
      test::exec(
          "INSERT INTO inv (JOB_NO, JOB_DATE, STATUS, CLIENT_CODE, SERVICE, ITEMS, WEIGHT, FR_DET1, TO_DET1) "
          "VALUES (?, ?, ?, 'ALPHA', 'VAN', ?, ?, ?, ?)",
          {no, date, status, items, weight, from, to});
    };
    job(1001, "2026-03-02", "", "ACME PTY LTD", "Widget Co", 3, "12.5");
    job(1002, "2026-03-03", "A", "THE ACME CO", "Depot", 1, "1234.0");
    job(1003, "2026-03-03", "", "Acme Pty Ltd", "Store A", 2, "4.0");
    job(1004, "2026-03-04", "Q", "ACME PTY LTD", "Widget Co", 1, "1.0");
    job(1005, "2026-03-09", "", "ACME PTY LTD", "Widget Co", 1, "1.0");
    job(1006, "2026-03-05", "", "Nobody", "BOLTON SUPPLIES", 0, "0");
    job(1007, "2026-03-06", "", "Nobody", "Bolt Inc", 1, "1.0");
    for (int driver : {101, 2345, 67})
      test::exec("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG) VALUES (1001, ?, '')", {driver});
    test::exec(
        "INSERT INTO inv_foj (JOB_NO, POSITION, TO_DET1) VALUES (1003, 4, 'BOLT \"X\" TRADING'), (1003, 3, "
        "'Zeta Ltd')");
  }
  void TearDown() override {
    // A test that took the drivers' table away gives it back.
    test::exec("RENAME TABLE IF EXISTS inv_driv_away TO inv_driv");
    test::ScriptedTest::TearDown();
  }
  static CompanyJobSearch week(const char* pickup, const char* delivery) {
    return {Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 7), pickup, delivery};
  }
  // The report runs in its progress window's ticks, so the script idles until all has
  // closed; what it leaves is the idling, never a problem.
  void expectNoProblems(const ui::ScriptedEventSource& s) {
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  static std::string jobNumbers(const CompanyJobsResult& r) {
    std::string out;
    for (const auto& l : r.lines) out += std::to_string(l.jobNo) + " ";
    return out;
  }
  test::ScratchFolder dir;
};

const char* const kExpectedCsv =
    "Job No.,Date,Client Code,Service,Items,Weight,Driver(s),Pickup,Delivery,on to ...,on to ...,,\r\n"
    "1001,02/03/2026,\"ALPHA\",\"VAN\",3,12.5,\"67 101 234\",\"ACME PTY LTD\",\"Widget Co\"\r\n"
    "1002,03/03/2026,\"ALPHA\",\"VAN\",1,1234.0,\"\",\"THE ACME CO\",\"Depot\"\r\n"
    "1003,03/03/2026,\"ALPHA\",\"VAN\",2,4.0,\"\",\"Acme Pty Ltd\",\"Store A\",\"Zeta Ltd\",\"BOLT \"\"X\"\" "
    "TRADING\"\r\n"
    "1006,05/03/2026,\"ALPHA\",\"VAN\",0,0.0,\"\",\"Nobody\",\"BOLTON SUPPLIES\"\r\n";

TEST_F(CompanyJobs, MatchesByExactLettersAtPickUpDeliveryOrALeg) {
  struct Case {
    const char* pickup;
    const char* delivery;
    const char* jobs;
  } cases[] = {
      {"ACME", "BOLT", "1001 1002 1003 1006 "},
      {"ACME", "", "1001 1002 "},
      {"", "BOLT", "1003 1006 "},
      {"", "Zeta", "1003 "},
      {"Acme", "", "1003 "},
      {"", "", ""},
      {"ACME   ", "", "1001 1002 "},  // trailing blanks of the text do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pickup) + "/" + c.delivery);
    const CompanyJobsResult r = findCompanyJobs(week(c.pickup, c.delivery));
    EXPECT_FALSE(r.failed) << r.problem;
    EXPECT_EQ(jobNumbers(r), c.jobs);
  }
  CompanyJobSearch backwards = week("ACME", "");
  std::swap(backwards.from, backwards.to);
  EXPECT_TRUE(findCompanyJobs(backwards).lines.empty()) << "a from date after the to date selects nothing";
}

TEST_F(CompanyJobs, TitleNamesWhatWasSearchedFor) {
  const std::string start = "Jobs between 01/03/2026 and 07/03/2026 with";
  EXPECT_EQ(companyJobsTitle(week("ACME ", "BOLT")),
            start + "\"ACME\" in the Pickup Company name and \"BOLT\" in the Delivery Company name");
  EXPECT_EQ(companyJobsTitle(week("ACME", "")), start + "\"ACME\" in the Pickup Company name");
  EXPECT_EQ(companyJobsTitle(week("", "BOLT")), start + "\"BOLT\" in the Delivery Company name");
  EXPECT_EQ(companyJobsTitle(week("", "")), start);
}

TEST_F(CompanyJobs, TheWindowPrintsTheReportAndWritesTheCsvFile) {
  const std::string csv = dir / "jobs.csv";
  std::ofstream(csv) << "an older run\r\n";
  test::ReportCapture out;
  script.expectWindow("Jobs from/to specified company names")
      .check([](ui::Window& w) { EXPECT_EQ(clip(w["MOD:EXPORT_FILE_NAME"].value), ""); })
      .type("FROM_DATE", "01/03/2026")
      .type("TO_DATE", "07/03/2026")
      .type("PICKUP_NAME", "ACME")
      .type("DELIVERY_NAME", "BOLT")
      .type("MOD:EXPORT_FILE_NAME", csv)
      .press("Print")
      .idle(30000ms);
  PrintJobsToFromCoySel();
  expectNoProblems(script);
  EXPECT_EQ(out.previews, 1);
  EXPECT_EQ(out.prints, 1) << "previewed, then printed";
  EXPECT_NE(out.lineWith("Jobs between 01/03/2026 and 07/03/2026 with\"ACME\" in the Pickup Company name and "
                         "\"BOLT\" in the Delivery Company name"),
            "")
      << out.text();
  EXPECT_NE(out.lineWith("Varno Couriers"), "");
  EXPECT_EQ(out.lineWith("1001 |"),
            "1001 | 02-03-26 | ALPHA | VAN | 3 | 12.5 | 67 101 234 | ACME PTY LTD | Widget Co");
  EXPECT_EQ(
      out.lineWith("1003 |"),
      "1003 | 03-03-26 | ALPHA | VAN | 2 | 4.0 | Acme Pty Ltd | Store A --> Zeta Ltd --> BOLT \"X\" TRADING");
  EXPECT_EQ(out.lineWith("1006 |"), "1006 | 05-03-26 | ALPHA | VAN | Nobody | BOLTON SUPPLIES")
      << "no items and no weight print blank";
  EXPECT_EQ(out.lineWith("1004"), "");
  EXPECT_EQ(readAll(csv), kExpectedCsv) << "the older file is replaced whole";
}

TEST_F(CompanyJobs, BothTextsBlankGiveOnlyTheHeaderLine) {
  const std::string csv = dir / "none.csv";
  test::ReportCapture out;
  script.type("FROM_DATE", "01/03/2026").type("TO_DATE", "07/03/2026").type("MOD:EXPORT_FILE_NAME", csv);
  script.press("Print").idle(30000ms);
  PrintJobsToFromCoySel();
  expectNoProblems(script);
  EXPECT_EQ(
      readAll(csv),
      "Job No.,Date,Client Code,Service,Items,Weight,Driver(s),Pickup,Delivery,on to ...,on to ...,,\r\n");
}

TEST_F(CompanyJobs, AFailurePartWayIsSaidAndLeavesTheOlderFile) {
  // The drivers' table goes away while the third job is looked at: the two lines
  // before it are found, but the result says it is not complete.
  const CompanyJobsResult r = findCompanyJobs(week("ACME", "BOLT"), [](std::uint32_t jobNo) {
    if (jobNo == 1003) test::exec("RENAME TABLE inv_driv TO inv_driv_away");
  });
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.problem, "The database refused the operation; nothing of this work was saved.")
      << "in plain words, never the server's text";
  EXPECT_EQ(jobNumbers(r), "1001 1002 ");

  // Through the window: the operator is told and the older file stays as it was.
  const std::string csv = dir / "jobs.csv";
  std::ofstream(csv, std::ios::binary) << "an older run\r\n";
  test::ReportCapture out;
  script.answerAlways(
      "The jobs could not all be read, so the list is not complete and no CSV file was written.", Button::Ok);
  script.type("FROM_DATE", "01/03/2026")
      .type("TO_DATE", "07/03/2026")
      .type("PICKUP_NAME", "ACME")
      .type("MOD:EXPORT_FILE_NAME", csv)
      .press("Print")
      .idle(30000ms);
  PrintJobsToFromCoySel();
  expectNoProblems(script);
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Error");
  EXPECT_EQ(readAll(csv), "an older run\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no part file is left";
}

TEST_F(CompanyJobs, AskForTheRightToOpenAndRefuseAFolderAbove) {
  {
    test::TestRights rights;
    rights.set("PrintJobsToFromCoySel", 0);
    script.answer("AccessRestricted", Button::Ok);
    PrintJobsToFromCoySel();
    EXPECT_TRUE(script.titles().empty());
    EXPECT_EQ(GLOBALRESPONSE, ui::response::Cancelled);
  }
  ui::ScriptedEventSource second;
  ui::setEventSource(&second);
  test::ReportCapture out;
  second.answerAlways("is not allowed: it may not name a folder \"..\".", Button::Ok);
  second.type("FROM_DATE", "01/03/2026")
      .type("TO_DATE", "07/03/2026")
      .type("PICKUP_NAME", "ACME")
      .type("MOD:EXPORT_FILE_NAME", dir / "../escaped.csv")
      .press("Print")
      .idle(30000ms);
  PrintJobsToFromCoySel();
  ui::setEventSource(&script);
  expectNoProblems(second);
  EXPECT_EQ(second.messages().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escaped.csv"));
  EXPECT_EQ(out.previews, 1) << "the report itself is printed";
}

}  // namespace
