// The GST summary on a small company: sales and GST of the range without quotes and
// jobs without GST, credits without cash receipts or items without a GST credit,
// drivers' GST with archived drivers counted for every branch, and the GST payable,
// each worked out by hand below; one branch, and an operator tied to a branch.
#include "accounts/reports/gst_summary.h"

#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "tests/report/report_pages.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace std::chrono_literals;

static auto* const gstSummaryTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("report_accounts"));

namespace {

using vok::test::exec;

class GstSummary : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "INV", "PCJFILE", "PCJITEMS", "DRIVHIST", "DRIVARCH",
                       "DRIVFILE", "BRANCHES"});
    exec("INSERT INTO control (REC_NO, COY_NAME) VALUES (1, 'Varno Couriers')");
    exec(
        "INSERT INTO branches (BRANCH, COY_NAME) VALUES ('MEL', 'Varno Melbourne'), ('SYD', 'Varno Sydney')");
  }
  void TearDown() override {
    GLO.MULTI_BRANCH = "";
    GLO.LOGIN_BRANCH = "";
    test::ScriptedTest::TearDown();
  }
  void november() {
    // Jobs: SYD 100.00 + GST 10.00; MEL 200.00 + 20.00; a SYD quote, a SYD job without
    // GST and a December job count nowhere.
    const char* jobs[][5] = {{"1", "2026-11-05", "A", "SYD", "100.00|10.00"},
                             {"2", "2026-11-10", "", "MEL", "200.00|20.00"},
                             {"3", "2026-11-12", "Q", "SYD", "500.00|50.00"},
                             {"4", "2026-11-15", "A", "SYD", "40.00|0.00"},
                             {"5", "2026-12-01", "A", "SYD", "999.00|99.00"}};
    for (auto& j : jobs) {
      std::string amounts = j[4];
      exec("INSERT INTO inv (JOB_NO, JOB_DATE, STATUS, BRANCH, INV_CHG, GST_AMT) VALUES (?, ?, ?, ?, ?, ?)",
           {std::stoi(j[0]), j[1], j[2], j[3], amounts.substr(0, amounts.find('|')),
            amounts.substr(amounts.find('|') + 1)});
    }
    // Credits: ALPHA (SYD) a credit note of 50.00 + 5.00 GST and an item without GST;
    // BRAVO (MEL) a journal of 30.00 + 3.00; a cash receipt's item never counts.
    exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, BRANCH) VALUES ('ALPHA', 'Alpha', 'SYD'), ('BRAVO', "
        "'Bravo', "
        "'MEL')");
    exec(
        "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TRAN_DATE, TYPE, AMOUNT) VALUES (1, 'ALPHA', "
        "'2026-11-20', "
        "'C/N', 58.00), (2, 'BRAVO', '2026-11-21', 'JNL', 33.00), (3, 'ALPHA', '2026-11-22', 'CSH', 109.09)");
    exec(
        "INSERT INTO pcjitems (REC_NO, CLIENT_CODE, STMNT_DATE, AMOUNT, GST_CREDIT) VALUES "
        "(1, 'ALPHA', '2026-10-31', 50.00, 5.00), (1, 'ALPHA', '2026-09-30', 8.00, 0.00), "
        "(2, 'BRAVO', '2026-10-31', 30.00, 3.00), (3, 'ALPHA', '2026-10-31', 100.00, 9.09)");
    // Drivers: 7 (SYD) 12.00, 8 (MEL) 8.00, archived driver 9 4.00; December is outside.
    exec("INSERT INTO drivfile (DRIVER_CODE, BRANCH) VALUES (7, 'SYD'), (8, 'MEL')");
    exec(
        "INSERT INTO drivhist (DRIVER_CODE, PAY_PERIOD, GST_AMT) VALUES (7, '2026-11-14', 12.00), "
        "(8, '2026-11-14', 8.00), (7, '2026-12-05', 99.00), (8, '2026-11-21', 0.00)");
    exec("INSERT INTO drivarch (DRIVER_CODE, PAY_PERIOD, GST_AMT) VALUES (9, '2026-11-07', 4.00)");
  }
  std::string runWindow(const std::function<void(ui::ScriptedEventSource&)>& steps) {
    test::ReportCapture out;
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.type("FR_DATE", "01/11/2026").type("TO_DATE", "30/11/2026");
    steps(s);
    s.press("Print").idle(5000ms);
    PRINTGSTSUMMARYSEL();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    ui::setEventSource(&script);
    EXPECT_EQ(out.pages.size(), 1u);
    return out.text();
  }
};

const char* kLabels[] = {
    "Sales (exclusive of GST) . . . . . . . :", "GST billed on above sales  . . . . . . :",
    "Sales Credited (exclusive of GST)  . . :", "GST Credits  . . . . . . . . . . . . . :",
    "GST paid to Drivers  . . . . . . . . . :", "GST payable to the ATO . . . . . . . . :"};

std::string expected(const std::vector<std::string>& values) {
  std::string all;
  for (std::size_t i = 0; i < 6; ++i) all += std::string(kLabels[i]) + " | " + values[i] + "\n";
  return all;
}

// The summary lines of the page, in order.
std::string summaryLines(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  for (const char* label : kLabels) {
    at = text.find(label, at);
    if (at == std::string::npos) return out + "(missing " + label + ")";
    out += text.substr(at, text.find('\n', at) - at) + "\n";
  }
  return out;
}

}  // namespace

TEST_F(GstSummary, AllBranches) {
  november();
  std::string text = runWindow([](ui::ScriptedEventSource&) {});
  EXPECT_NE(text.find("GST Summary Report for 01-11-2026 to 30-11-2026"), std::string::npos) << text;
  // Sales 300.00, GST 30.00; credited 80.00, GST 8.00; drivers 12 + 8 + 4 = 24.00;
  // payable 30.00 - 8.00 - 24.00 = -2.00.
  EXPECT_EQ(summaryLines(text), expected({"300.00", "30.00", "80.00", "8.00", "24.00", "-2.00"})) << text;
}

TEST_F(GstSummary, OneBranchAndAnOperatorTiedToIt) {
  november();
  GLO.MULTI_BRANCH = "Y";
  // SYD: sales 100.00, GST 10.00; credited 50.00, 5.00; drivers 12.00 + the archived
  // driver's 4.00 = 16.00; payable 10.00 - 5.00 - 16.00 = -11.00.
  const std::string syd = expected({"100.00", "10.00", "50.00", "5.00", "16.00", "-11.00"});
  EXPECT_EQ(summaryLines(runWindow([](ui::ScriptedEventSource& s) { s.chooseText("SEL_BRANCH", "SYD"); })),
            syd);
  // MEL: 200.00, 20.00; 30.00, 3.00; 8.00 + 4.00; 20.00 - 3.00 - 12.00 = 5.00.
  EXPECT_EQ(summaryLines(runWindow([](ui::ScriptedEventSource& s) { s.chooseText("SEL_BRANCH", "MEL"); })),
            expected({"200.00", "20.00", "30.00", "3.00", "12.00", "5.00"}));
  // An operator of SYD choosing MEL still reports on SYD.
  GLO.LOGIN_BRANCH = "SYD";
  EXPECT_EQ(
      summaryLines(runWindow([](ui::ScriptedEventSource& s) {
        s.check([](ui::Window& w) { EXPECT_FALSE(w["SEL_BRANCH"].hidden); }).chooseText("SEL_BRANCH", "MEL");
      })),
      syd);
}

TEST_F(GstSummary, ARangeWithoutActivityPrintsZeros) {
  std::string text = runWindow([](ui::ScriptedEventSource& s) {
    s.check([](ui::Window& w) { EXPECT_TRUE(w["SEL_BRANCH"].hidden); });  // one branch only
  });
  EXPECT_EQ(summaryLines(text), expected({"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));
}

TEST_F(GstSummary, PreviewOffPrintsStraight) {
  november();
  test::ReportCapture out;
  script.type("FR_DATE", "01/11/2026")
      .type("TO_DATE", "30/11/2026")
      .press("REPORT_PREVIEW")
      .press("Print")
      .idle(5000ms);
  PRINTGSTSUMMARYSEL();
  EXPECT_EQ(out.previews, 0);
  EXPECT_EQ(out.prints, 1);
}

// A range given backwards is refused where it is typed, before anything is printed; put
// right, the same window prints the month.
TEST_F(GstSummary, ARangeGivenBackwardsIsRefused) {
  november();
  test::ReportCapture out;
  script.type("FR_DATE", "30/11/2026")
      .type("TO_DATE", "01/11/2026")
      .press("Print")
      .answer(
          "The From date (30/11/2026) is after the To date (01/11/2026).|Give a date range that runs "
          "forwards.",
          Button::Ok)
      .check([](ui::Window& w) { EXPECT_EQ(w.control(w.focus).name, "FR_DATE"); })
      .type("FR_DATE", "01/11/2026")
      .type("TO_DATE", "30/11/2026")
      .press("Print")
      .idle(5000ms);
  PRINTGSTSUMMARYSEL();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Date Range");
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(summaryLines(out.text()), expected({"300.00", "30.00", "80.00", "8.00", "24.00", "-2.00"}));
}
