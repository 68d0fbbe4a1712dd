// Re-creating a billed invoice's PDF: found by number or by client and date, the same
// amounts as the run printed, nothing in the database changed (no number, no summary,
// no job, no warehouse charge marked again), and never over a stored file.
#include "accounts/invoicing/invoice_recreation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/invoicing/invoice_run.h"
#include "dictionary/library/glo.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/report/report_pages.h"

using namespace vok;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

static auto* const invoiceRecreationTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("invoicing_recreate"));

namespace {

// Flattens the rows of six queries into one list, so a single comparison before and after a call
// covers them all. Columns left out of a SELECT are not watched. The ORDER BY clauses keep the row
// order steady; without them equal data could compare as different.
std::vector<std::string> databaseState() {
  V all;
  for (const char* sql :
       {"SELECT LAST_STMNT FROM control", "SELECT * FROM stmsum ORDER BY CLIENT_CODE",
        "SELECT CLIENT_CODE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS FROM stmnt ORDER BY STMNT_NO",
        "SELECT JOB_NO, DATE_BILLED, INVOICE_BILLED FROM inv ORDER BY JOB_NO",
        "SELECT ID, STATUS FROM warehouse_charges ORDER BY ID",
        "SELECT CLIENT_CODE, TOTAL_OS, PER_BAL1 FROM custfile ORDER BY CLIENT_CODE"})
    for (auto& row : test::rowsOf(sql)) all.push_back(row);
  return all;
}

class InvoiceRecreation : public test::ScriptedTest {
 protected:
  // Leaves each test with invoices that are billed in the database but with DAY1's PDF gone, which
  // is the situation a re-creation starts from.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::setUpCompany();
    script.idle(60000ms);
    invoicing::InvoiceRunSettings s;
    s.billingPeriod = "D";
    s.runDate = test::runDate();
    s.archiveRoot = dir.path().string();
    s.company = "Varno Couriers";
    invoicing::InvoiceRunHooks hooks;
    // Answering yes is what stores the stmnt rows and marks the jobs billed; after a no there
    // would be no statement to look up.
    hooks.confirmBilling = [](const std::string&) { return true; };
    auto done = invoicing::runInvoices(s, hooks);
    // DAY1 and DAY2 are billed, in that order, so done[0] below is DAY1's statement 1001. A wrong
    // count stops here, before the index is used.
    ASSERT_EQ(done.size(), 2u);
    stored = done[0].pdfFile;
    original = test::pdfText(stored);
    // The file has to go, since re-creation refuses to write where a PDF already stands.
    std::filesystem::remove(stored);
  }
  invoicing::RecreateRequest request() {
    invoicing::RecreateRequest r;
    // The same root as the run's, so the re-created file is expected at exactly the stored path.
    r.archiveRoot = dir.path().string();
    return r;
  }
  test::ScratchFolder dir;
  std::string stored, original;
};

TEST_F(InvoiceRecreation, ByNumberWritesTheSameInvoiceAndChangesNothing) {
  const V before = databaseState();
  auto r = request();
  r.statementNo = 1001;
  r.client = "DAY2";  // the number wins over a client typed beside it
  auto out = invoicing::recreateInvoice(r);
  EXPECT_TRUE(out.written) << out.message;
  EXPECT_EQ(out.pdfFile, stored);
  EXPECT_EQ(databaseState(), before);
  const std::string text = test::pdfText(stored);
  // The total 170.75 is 150.00 of charges, 5.00 fuel and 15.75 GST, as the run billed it.
  for (const char* want : {"1001", "Day One Pty", "170.75", "15.75", "PO-101", "PO-102", "Account Fee"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " missing from\n" << text;
  // Job 106 is dated after the run and is still unbilled, so it must not slip onto an invoice that
  // was billed without it.
  EXPECT_EQ(text.find("PO-106"), std::string::npos);

  // The first call has just written the file, so the identical request now meets it and must
  // refuse.
  auto again = invoicing::recreateInvoice(r);
  EXPECT_FALSE(again.written);
  EXPECT_EQ(again.message,
            "The PDF file you are trying to create already exists. This program is not allowed to overwrite "
            "any file.");
}

TEST_F(InvoiceRecreation, RefusalsNameWhatIsMissing) {
  // Number 0 means the search goes by client and date. The cases are an unknown number, a day
  // before DAY1's statement, and a client with no date, which is too little to search by.
  struct Case {
    std::uint32_t number;
    const char* client;
    Date date;
    const char* message;
  } cases[] = {
      {4711, "", Date(), "No invoice was ever printed for the Statement No: 4711"},
      {0, "DAY1", test::runDate() - 1, "No invoice was ever printed for the selected client and date."},
      {0, "DAY1", Date(), "Please specify a group of Client Code and Billed Date or Statement Number"},
  };
  for (const Case& c : cases) {
    auto r = request();
    r.statementNo = c.number;
    r.client = c.client;
    r.date = c.date;
    auto out = invoicing::recreateInvoice(r);
    EXPECT_FALSE(out.written);
    EXPECT_EQ(out.message, c.message);
  }
  // The same client with the run's own date succeeds, so the second refusal above came from the
  // date alone.
  auto r = request();
  r.client = "DAY1";
  r.date = test::runDate();
  EXPECT_TRUE(invoicing::recreateInvoice(r).written);
}

// A warehouse client's re-created statement shows its open charges but marks none of them.
TEST_F(InvoiceRecreation, WarehouseChargesAreNotMarkedAgain) {
  GLO.WH_INV_OPTION = "COMBINED";
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER, WAREHOUSE_CLIENT) VALUES ('WH1', 'Store', 'W', "
      "'Y')");
  // The statement is inserted directly, with no run behind it; its 11.00 matches the charge below,
  // 10.00 plus 1.00 GST.
  test::exec(
      "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS) VALUES ('WH1', ?, 990, "
      "11.00, 11.00)",
      {test::runDate().toSql()});
  test::exec(
      "INSERT INTO warehouse_charges (ID, CUSTFILE_CODE, SERVICE_CODE, DESCR, CHARGE_AMT, GST_AMT, "
      "CHARGE_DATE, "
      "STATUS) VALUES (1, 'WH1', 'STORE', 'Pallet storage', 10.00, 1.00, ?, '')",
      {(test::runDate() - 2).toSql()});
  auto r = request();
  r.statementNo = 990;
  auto out = invoicing::recreateInvoice(r);
  // Reset before the assertion, which returns on failure and would otherwise leave the global
  // option set for later tests.
  GLO.WH_INV_OPTION = "";
  ASSERT_TRUE(out.written) << out.message;
  EXPECT_NE(test::pdfText(out.pdfFile).find("Pallet storage"), std::string::npos);
  // The status is still the empty one it was inserted with, although the charge was printed.
  EXPECT_EQ(test::column("SELECT STATUS FROM warehouse_charges WHERE ID = 1"), V{""});
}

}  // namespace
