// The client KPI workbook on the March company: weeks of the month as the workbook
// counts them, days to POD, waiting times and their charges, the nine sheets with their
// sums as formulas, the selection window's names and runs, the site edition's sheets,
// and a month without jobs.
#include "accounts/analysis/client_kpi.h"

#include <gtest/gtest.h>

#include "accounts/analysis/kpi_figures.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/ui/rights_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

static auto* const clientKpiTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("analysis_kpi"));

namespace {

class ClientKpi : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "DRIVFILE", "INV", "INV_DRIV", "INV_DETAIL", "SYSTABLE"});
    test::loadMarch();
    SET_SYSTABLE_VALUE("Client KPI in Excel Format", dir.path().string());
    // Job 1: 12.5 kg, 0.125 m3, delivered two days after its date, 15 minutes waiting at
    // pick-up of 1:05 in all (50 minutes on the other legs), 12.50 waiting charge. Job 2:
    // 7.5 kg, delivered on its date. Job 3: not delivered. A quote never counts.
    test::exec(
        "UPDATE inv SET WEIGHT = 12.5, CUBIC = 0.125, DATE_DELIVERED = '2026-03-04', WT_AT_PICKUP = "
        "'00:15:00', "
        "WAIT_TIME = '01:05:00', WAITING_TIME_CHG = 12.50, JOB_TYPE = 'B', DATE_CREATED = '2026-03-01' WHERE "
        "JOB_NO = 1");
    test::exec(
        "UPDATE inv SET WEIGHT = 7.5, DATE_DELIVERED = '2026-03-02', JOB_TYPE = 'A', DATE_CREATED = "
        "'2026-03-02' "
        "WHERE JOB_NO = 2");
    test::exec("UPDATE inv SET JOB_TYPE = 'A' WHERE JOB_NO = 3");
    test::exec(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, SERVICE, INV_CHG, STATUS) VALUES (9, 'ALPHA', "
        "'2026-03-02', 'EXP', 500.00, 'Q')");
    test::exec(
        "INSERT INTO inv_detail (JOB_NO, POSITION, CONT_TYPE) VALUES (1, 1, 'PALLET'), (1, 2, 'PALLET'), "
        "(2, 1, 'CARTON')");
  }
  std::string book(const std::string& name) { return dir / name; }
  test::ScratchFolder dir;
};

}  // namespace

TEST_F(ClientKpi, WeeksOfOneClient) {
  const std::string path = CLIENTKPIEXCEL("", Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 31),
                                          book("alpha.XLS"), "", "W", 1, "ALPHA");
  ASSERT_EQ(path, book("alpha.xlsx"));
  // March 2026 begins on a Sunday: Monday the 2nd and Tuesday the 3rd are in week 2.
  std::string jobTypes = test::workbookCells(path, "Job Types");
  EXPECT_TRUE(
      test::lineHas(jobTypes,
                    "sheets=Job Types,Avg Days to POD,Fuel Surcharge,Waiting Time,Client Charge (ex.GST),"
                    "Cubic,Weight,Bookings,Summary"))
      << jobTypes;
  EXPECT_TRUE(test::lineHas(jobTypes, "D1=*Mar  2026")) << jobTypes;
  EXPECT_TRUE(test::lineHas(jobTypes, "B2=*Week1|C2=*Week2|D2=*Week3|E2=*Week4|F2=*Week5|G2=*Total"))
      << jobTypes;
  EXPECT_TRUE(test::lineHas(jobTypes, "A3=*EXP|C3=2|G3==SUM(B3:F3)")) << jobTypes;
  EXPECT_TRUE(test::lineHas(jobTypes, "A4=*STD|C4=1|G4==SUM(B4:F4)")) << jobTypes;
  std::string bookings = test::workbookCells(path, "Bookings");
  EXPECT_TRUE(test::lineHas(bookings, "A3=*Mar  2026|C3=3|H3==SUM(B3:F3)")) << bookings;
  EXPECT_TRUE(test::lineHas(bookings, "A5=*Totals|C5==SUM(C3:C3)|H5=*=SUM(H3:H3)")) << bookings;
  // Days to POD: 2 + 1 + 1 over 3 jobs.
  std::string pod = test::workbookCells(path, "Avg Days to POD");
  EXPECT_TRUE(test::lineHas(pod, "A3=*Mar  2026|C3=1.33|H3=1.33")) << pod;
  std::string waiting = test::workbookCells(path, "Waiting Time");
  EXPECT_TRUE(test::lineHas(waiting, "A3=*Mar  2026|G3=0:15|I3=0:50|J3=12.5|AA3==SUM(E3,J3,O3,T3,Y3)"))
      << waiting;
  EXPECT_TRUE(test::lineHas(waiting, "A5=*Totals|J5==SUM(J3:J3)|AA5=*=SUM(AA3:AA3)")) << waiting;
  std::string weight = test::workbookCells(path, "Weight");
  EXPECT_TRUE(test::lineHas(weight, "A3=*Mar  2026|C3=20|H3==SUM(B3:F3)")) << weight;
  std::string summary = test::workbookCells(path, "Summary");
  EXPECT_TRUE(test::lineHas(summary, "B1=*Mar  2026|D1=*Totals")) << summary;
  EXPECT_TRUE(test::lineHas(summary, "A3=*Bookings|B3=3|D3==SUM(B3:B3)")) << summary;
  EXPECT_TRUE(test::lineHas(summary, "A6=*Client Charge (ex.GST)|B6=350|D6==SUM(B6:B6)")) << summary;
  EXPECT_TRUE(test::lineHas(summary, "A7=*Waiting Time Hours|B7=1:05|D7=1:05")) << summary;
  EXPECT_TRUE(test::lineHas(summary, "A9=*Fuel Surcharge (incl. above)|B9=10|D9==SUM(B9:B9)")) << summary;
  EXPECT_TRUE(test::lineHas(summary, "A10=*Avg Days to POD|B10=1.33|D10=1.33")) << summary;
}

TEST_F(ClientKpi, DaysOfEveryClient) {
  const std::string path =
      CLIENTKPIEXCEL("", Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 31), book("all"), "", "D", 1, "");
  std::string jobTypes = test::workbookCells(path, "Job Types");
  EXPECT_TRUE(test::lineHas(jobTypes, "B1=*Mar  2026")) << jobTypes;
  EXPECT_TRUE(test::lineHas(jobTypes, "A3=*EXP|B3=3")) << jobTypes;  // jobs 1, 2 and 5
  std::string charge = test::workbookCells(path, "Client Charge (ex.GST)");
  EXPECT_TRUE(test::lineHas(charge, "A3=*Mar  2026|C3=300|D3=50|K3=300|Q3=0|U3=80|AH3==SUM(B3:AF3)"))
      << charge;
  EXPECT_TRUE(test::lineHas(charge,
                            "A5=*Totals|C5==SUM(C3:C3)|D5==SUM(D3:D3)|K5==SUM(K3:K3)|Q5==SUM(Q3:Q3)|"
                            "U5==SUM(U3:U3)|AH5=*=SUM(AH3:AH3)"))
      << charge;
  std::string cubic = test::workbookCells(path, "Cubic");
  // A day of no volume stays empty; the totals show their value.
  EXPECT_TRUE(test::lineHas(cubic, "A3=*Mar  2026|C3=0.125|AH3==SUM(B3:AF3)")) << cubic;
}

TEST_F(ClientKpi, AMonthWithoutJobs) {
  const std::string path = CLIENTKPIEXCEL("", Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 1, 31),
                                          book("none.csv"), "", "W", 1, "ALPHA");
  ASSERT_EQ(path, book("none.xlsx"));
  std::string bookings = test::workbookCells(path, "Bookings");
  EXPECT_TRUE(test::lineHas(bookings, "A4=*Totals|H4=*0")) << bookings;
  std::string summary = test::workbookCells(path, "Summary");
  EXPECT_TRUE(test::lineHas(summary, "C1=*Totals")) << summary;
  EXPECT_TRUE(test::lineHas(summary, "A10=*Avg Days to POD|C10=*0") ||
              test::lineHas(summary, "A10=*Avg Days to POD|C10=0"))
      << summary;
}

TEST_F(ClientKpi, WithoutDatesTheWorkbookHasNoJobs) {
  const std::string path = CLIENTKPIEXCEL("", Date(), Date(), book("nodates"), "", "W", 1, "");
  std::string summary = test::workbookCells(path, "Summary");
  EXPECT_TRUE(test::lineHas(summary, "A3=*Bookings|C3=0")) << summary;
}

TEST_F(ClientKpi, SiteEditionByJobType) {
  const std::string path = CLIENTKPIEXCEL_ZENTA("", Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 31),
                                                book("site"), "", "W", 1, "ALPHA");
  // By day and job type: on the 2nd type A (job 2) comes before type B (job 1), then
  // the 3rd's type A is no new combination: A is 1, B is 2.
  std::string bookings = test::workbookCells(path, "Bookings");
  EXPECT_TRUE(test::lineHas(bookings, "A3=*Mar  2026|B3=*A|D3=1|E3=1|AI3==SUM(C3:AG3)")) << bookings;
  EXPECT_TRUE(test::lineHas(bookings, "A4=*Mar  2026|B4=*B|D4=1|AI4==SUM(C4:AG4)")) << bookings;
  // Days to POD from the day the job was made, inclusive: job 1 made on the 1st and
  // delivered on the 4th counts 4 days.
  std::string pod = test::workbookCells(path, "Avg Days to POD");
  EXPECT_TRUE(test::lineHas(pod, "A4=*Mar  2026|B4=*B|D4=4|AI4=4")) << pod;
  std::string equipment = test::workbookCells(path, "Equipment");
  EXPECT_TRUE(test::lineHas(equipment, "A3=*CARTON|B3=1")) << equipment;
  EXPECT_TRUE(test::lineHas(equipment, "A4=*PALLET|B4=2")) << equipment;
  // Job 2 has two drivers, each counting it once.
  std::string drivers = test::workbookCells(path, "Driver");
  EXPECT_TRUE(test::lineHas(drivers, "A4=*11|B4==SUM(D4:E4)|D4=1|E4=1")) << drivers;
  EXPECT_TRUE(test::lineHas(drivers, "A5=*12|B5==SUM(D5:E5)|D5=2")) << drivers;
  std::string summary = test::workbookCells(path, "Summary");
  EXPECT_TRUE(test::lineHas(summary, "A4=*Bookings|B4==SUM(D4:E4)|D4=2|E4=1")) << summary;
}

TEST_F(ClientKpi, SelectionWindowNamesAndRuns) {
  script.check([](ui::Window& w) { EXPECT_EQ(w.title, "Create KPI report as an Excel file (XLS)"); })
      .type("FOR_CLIENT", "ALPHA")
      .type("FR_DATE", "01/03/2026")
      .check([](ui::Window& w) {
        EXPECT_EQ(test::trimmed(w["EMAIL_ADDR"].value), "kpi@alpha.test");
        EXPECT_EQ(w["FILE_NAME"].value, "");  // one date only: no name yet
      })
      .type("EMAIL_ADDR", "")
      .type("TO_DATE", "31/03/2026")
      .check(
          [&](ui::Window& w) { EXPECT_EQ(w["FILE_NAME"].value, dir / "ALPHA_20260301_20260331_KPI.xlsx"); })
      .press("Print")
      .idle(500ms)  // the workbook's progress window runs on its first tick
      .check([&](ui::Window& w) {
        EXPECT_EQ(w.title, "Create KPI report as an Excel file (XLS)");  // still open
        EXPECT_TRUE(fs::exists(dir / "ALPHA_20260301_20260331_KPI.xlsx"));
      })
      .type("FILE_NAME", dir / "mine.csv")
      .type("FOR_CLIENT", "")
      .check([&](ui::Window& w) { EXPECT_EQ(w["FILE_NAME"].value, dir / "mine.xlsx"); })
      .press("Cancel");
  CLIENTKPIEXCELSEL();
  expectCleanRun();
}

TEST_F(ClientKpi, TheWorkbookNeedsTheExportRight) {
  test::TestRights rights;
  rights.set("ClientKpiExcel", 1);
  script.check([](ui::Window& w) { EXPECT_TRUE(w["Print"].disabled); }).press("Cancel");
  CLIENTKPIEXCELSEL();
  expectCleanRun();
}

TEST(ClientKpiRules, WeeksLabelsAndDurations) {
  EXPECT_EQ(accounts::kpiMonthLabel(2011, 1), "Jan  2011");
  EXPECT_EQ(accounts::kpiMonthLabel(2011, 6), "June 2011");
  EXPECT_EQ(accounts::kpiDuration(5 * 60 * 100), "0:05");
  EXPECT_EQ(accounts::kpiDuration(1660LL * 60 * 100 + 5999), "27:40");
  EXPECT_EQ(accounts::kpiFileName("d:/kpi/abc.csv"), "d:/kpi/abc.xlsx");
  EXPECT_EQ(accounts::kpiFileName("d:/kpi/abc"), "d:/kpi/abc.xlsx");
  EXPECT_EQ(accounts::kpiFileName("  "), "");
}
