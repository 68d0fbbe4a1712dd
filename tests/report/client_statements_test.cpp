// Client statements through their window on a small company: which clients get one,
// the outstanding invoices and their total (worked out by hand below), the message
// lines, and the 34-line page with its continuation and remittance part.
#include "accounts/reports/client_statements.h"

#include <gtest/gtest.h>

#include "tests/report/report_pages.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace std::chrono_literals;

static auto* const clientStatementsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("report_accounts"));

namespace {

using vok::test::exec;

void statement(const std::string& client, const std::string& date, const std::string& amount,
               const std::string& outstanding, const std::string& gst = "0.00") {
  exec(
      "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_AMT, STMNT_AMT_OS, GST_CHARGES) VALUES (?, ?, ?, ?, "
      "?)",
      {client, date, amount, outstanding, gst});
}

// `count` invoices of 10.00 outstanding, one a day from 1 March 2026.
void invoices(const std::string& client, int count) {
  for (int i = 0; i < count; ++i)
    statement(client, (Date::fromYmd(2026, 3, 1) + i).toSql(), "10.00", "10.00", "0.91");
}

class ClientStatements : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "STMNT"});
    exec(
        "INSERT INTO control (REC_NO, COY_NAME, ABN, ACN_NO, REMIT_DET1) VALUES (1, 'Varno Couriers', "
        "'51 824 753 556', '', 'PO Box 12, Botany NSW 2019')");
    exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, ADDR1, ADDR3, PCODE, BILLING_PER) VALUES "
        "('ALPHA', 'Alpha Traders', '1 Dock Rd', 'Botany NSW', '2019', 'W'), "
        "('BRAVO', 'Bravo', '', '', '', 'W'), ('CHARLIE', 'Charlie', '', '', '', 'M'), "
        "('DELTA', 'Delta', '', '', '', 'W'), ('ECHO', 'Echo', '', '', '', 'W')");
  }
  // Runs the window with `steps` and "&Print"; answers the problems of the script.
  std::vector<std::string> run(const std::function<void(ui::ScriptedEventSource&)>& steps) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    steps(s);
    s.press("Print").idle(10000ms);
    PRINTCLIENTSTATEMENTSEL();
    ui::setEventSource(&script);
    return s.problems();
  }
};

}  // namespace

TEST_F(ClientStatements, OutstandingInvoicesWithTheirTotalAndMessages) {
  // ALPHA: 1,100.00 and 250.00 outstanding (1,350.00); a paid invoice and a credit do
  // not show and do not reduce the total. BRAVO has only a credit: no statement.
  statement("ALPHA", "2026-10-31", "1100.00", "1100.00", "100.00");
  statement("ALPHA", "2026-11-30", "300.00", "250.00", "27.27");
  statement("ALPHA", "2026-09-30", "80.00", "0.00");
  statement("ALPHA", "2026-08-31", "-20.00", "-20.00");
  statement("BRAVO", "2026-11-30", "-15.00", "-15.00");
  statement("CHARLIE", "2026-11-30", "99.00", "99.00");
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) {
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Print Client Statements"); })
        .type("FR_CLIENT", "ALPHA")
        .type("TO_CLIENT", "CHARLIE")
        .type("MSG1", "Thank you for your business")
        .type("MSG3", "Our office closes on 24 December");
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  ASSERT_EQ(out.prints, 1);  // ALPHA alone; preview off: straight to the printer
  EXPECT_EQ(out.previews, 0);
  ASSERT_EQ(out.pages.size(), 1u);
  const test::PageLines& page = out.pages[0];
  std::string text = test::joined(page);
  EXPECT_NE(text.find("Varno Couriers | STATEMENT"), std::string::npos) << text;
  EXPECT_NE(text.find("ABN: 51 824 753 556 | ACN:"), std::string::npos) << text;
  EXPECT_NE(text.find("Botany NSW | 2019"), std::string::npos) << text;
  EXPECT_EQ(out.lineWith("31-10-2026"), "31-10-2026 | 1,100.00 | 1,100.00 | 100.00");
  EXPECT_EQ(out.lineWith("30-11-2026"), "30-11-2026 | 300.00 | 250.00 | 27.27");
  EXPECT_EQ(text.find("30-09-2026"), std::string::npos);
  EXPECT_EQ(text.find("-20.00"), std::string::npos);
  EXPECT_LT(text.find("31-10-2026"), text.find("30-11-2026"));
  EXPECT_EQ(out.lineWith("Total Outstanding"), "Total Outstanding ( includes GST ) | $1,350.00");
  EXPECT_EQ(out.lineWith("Outstatnding"), "Total Amount Outstatnding | $1,350.00");
  EXPECT_NE(text.find("Please Remit with your payment"), std::string::npos);
  // One blank line, then the two message lines with no gap for the blank second one.
  std::size_t thanks = 0, closes = 0, last = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == "Thank you for your business") thanks = i;
    if (page[i] == "Our office closes on 24 December") closes = i;
    if (page[i].find("30-11-2026") == 0) last = i;
  }
  ASSERT_GT(thanks, 0u);
  EXPECT_EQ(closes, thanks + 1);
  EXPECT_NEAR(out.lineTops[0][thanks] - out.lineTops[0][last], 24, 0.6);
  EXPECT_NEAR(out.lineTops[0][closes] - out.lineTops[0][thanks], 12, 0.6);
}

TEST_F(ClientStatements, MessagesNeedTheirFirstLine) {
  statement("ALPHA", "2026-10-31", "10.00", "10.00");
  test::ReportCapture out;
  run([](ui::ScriptedEventSource& s) { s.type("FR_CLIENT", "ALPHA").type("MSG2", "Never printed"); });
  EXPECT_EQ(out.text().find("Never printed"), std::string::npos);
  EXPECT_EQ(out.prints, 1);
}

TEST_F(ClientStatements, ThirtyFourLinesFillAPage) {
  // ECHO: 34 invoices fill one page with the remittance part under them. DELTA: the
  // 35th goes on page 2 after the continuation note, with 33 blank lines and the
  // remittance part (35 x 10.00 = $350.00).
  invoices("DELTA", 35);
  invoices("ECHO", 34);
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource&) {});
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  ASSERT_EQ(out.prints, 2);
  ASSERT_EQ(out.jobStart.size(), 2u);
  ASSERT_EQ(out.jobStart[1] - out.jobStart[0], 2u);   // DELTA: two pages
  ASSERT_EQ(out.pages.size() - out.jobStart[1], 1u);  // ECHO: one
  std::string delta1 = test::joined(out.pages[0]), delta2 = test::joined(out.pages[1]);
  EXPECT_EQ(test::countOf(delta1, "| 10.00 | 10.00 | 0.91"), 34);
  EXPECT_NE(delta1.find("This statement continues on next page ..."), std::string::npos);
  EXPECT_EQ(delta1.find("Please Remit"), std::string::npos);
  EXPECT_EQ(test::countOf(delta2, "| 10.00 | 10.00 | 0.91"), 1);
  EXPECT_NE(delta2.find("04-04-2026"), std::string::npos);  // the 35th invoice
  EXPECT_NE(delta2.find("Total Amount Outstatnding | $350.00"), std::string::npos) << delta2;
  EXPECT_NE(delta2.find("Page: | 2"), std::string::npos) << delta2;
  // The remittance part sits as low on page 2 as 34 lines put it on a full page.
  std::string echo = test::joined(out.pages[2]);
  EXPECT_EQ(test::countOf(echo, "| 10.00 | 10.00 | 0.91"), 34);
  EXPECT_NE(echo.find("Total Amount Outstatnding | $340.00"), std::string::npos);
  EXPECT_EQ(echo.find("continues"), std::string::npos);
  auto topOf = [&](std::size_t p, const std::string& what) {
    for (std::size_t i = 0; i < out.pages[p].size(); ++i)
      if (out.pages[p][i].find(what) != std::string::npos) return out.lineTops[p][i];
    return -1.0;
  };
  EXPECT_NEAR(topOf(1, "Please Remit"), topOf(2, "Please Remit"), 0.6);
}

TEST_F(ClientStatements, PreviewOnePerClient) {
  statement("ALPHA", "2026-10-31", "10.00", "10.00");
  statement("DELTA", "2026-10-31", "20.00", "20.00");
  statement("CHARLIE", "2026-10-31", "30.00", "30.00");
  test::ReportCapture out;
  run([](ui::ScriptedEventSource& s) { s.press("REPORT_PREVIEW").press("BILLING_PER_W"); });
  EXPECT_EQ(out.previews, 2);
  EXPECT_EQ(out.prints, 2);
  ASSERT_EQ(out.titles.size(), 2u);
  EXPECT_EQ(out.titles[0], "Statement ALPHA");
  EXPECT_EQ(out.titles[1], "Statement DELTA");
}
