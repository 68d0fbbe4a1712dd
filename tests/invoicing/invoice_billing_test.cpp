// Numbering and billing under concurrency and change, at the level of the document and
// the billing step (no pages): two runs on two threads over the same clients hand out
// no number twice and bill no job twice; a job that reaches accounts after the document
// was printed stays unbilled; a stale document bills nothing.
#include "accounts/invoicing/invoice_billing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "accounts/invoicing/invoice_document.h"
#include "accounts/invoicing/statement_number.h"
#include "accounts/receivables/receivables_check.h"
#include "dictionary/library/vokglob.h"
#include "tests/invoicing/invoice_fixture.h"

using namespace vok;
using V = std::vector<std::string>;

static auto* const invoiceBillingTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("invoicing_billing"));

namespace {

// One client's document and its billing, as the daily run does them.
invoicing::BillingResult documentAndBill(const std::string& client, std::uint32_t* number = nullptr,
                                         const std::function<void()>& afterPrint = {}) {
  invoicing::InvoiceRequest req;
  req.client = client;
  req.runDate = test::runDate();
  invoicing::InvoiceState state;
  invoicing::InvoiceDocument doc(req, state);
  if (!doc.prepare()) return {false, doc.result().message};
  doc.print([](const std::string&) {});
  if (number) *number = doc.result().statementNo;
  if (afterPrint) afterPrint();
  return invoicing::markClientBilled({client, req.runDate, doc.result().statementNo, doc.result().jobs});
}

class InvoiceBilling : public ::testing::Test {
 protected:
  void SetUp() override { test::setUpCompany(); }
};

TEST_F(InvoiceBilling, TwoRunsAtOnceNeverShareANumberNorBillAJobTwice) {
  constexpr int kClients = 24;
  std::vector<std::string> clients;
  for (int i = 0; i < kClients; ++i) {
    const std::string code = "C" + std::to_string(100 + i);
    clients.push_back(code);
    test::exec("INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER) VALUES (?, ?, 'D')",
               {code, "Client " + code});
    for (int j = 0; j < 3; ++j)
      test::job(static_cast<std::uint32_t>(5000 + 10 * i + j), code.c_str(), "A", test::runDate() - j,
                "10.00", "1.00");
  }
  std::atomic<int> billed{0};
  auto oneRun = [&](bool backwards) {
    dict::DictionaryInit();
    for (int k = 0; k < kClients; ++k) {
      const std::string& code = clients[static_cast<std::size_t>(backwards ? kClients - 1 - k : k)];
      if (documentAndBill(code).done) ++billed;
    }
  };
  std::thread a(oneRun, false), b(oneRun, true);
  a.join();
  b.join();
  // Each client billed once: one statement, its jobs carrying that statement's number.
  EXPECT_EQ(billed.load(), kClients);
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM stmnt"), V{std::to_string(kClients)});
  EXPECT_EQ(test::column("SELECT COUNT(DISTINCT STMNT_NO) FROM stmnt"), V{std::to_string(kClients)});
  EXPECT_EQ(test::column(
                "SELECT COUNT(*) FROM inv I JOIN stmnt S ON S.CLIENT_CODE = I.CLIENT_CODE WHERE I.JOB_NO >= "
                "5000 AND (I.INVOICE_BILLED <> S.STMNT_NO OR I.DATE_BILLED IS NULL)"),
            V{"0"});
  // Numbers were taken by documents that lost the race too; none was given out twice,
  // and the company's counter passed every one handed out.
  const auto last = std::stoul(test::column("SELECT LAST_STMNT FROM control").at(0));
  EXPECT_GE(last, 1000u + kClients);
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM stmnt WHERE STMNT_NO > ?", {static_cast<long long>(last)}),
            V{"0"});
  for (const auto& code : clients) EXPECT_EQ(pcj::checkReceivables(code), V{}) << code;
}

TEST_F(InvoiceBilling, JobReachingAccountsAfterThePrintStaysUnbilled) {
  std::uint32_t number = 0;
  auto billed =
      documentAndBill("DAY2", &number, [] { test::job(202, "DAY2", "A", test::runDate(), "9.00", "0.90"); });
  ASSERT_TRUE(billed.done) << billed.message;
  EXPECT_EQ(test::billing("DAY2"),
            (V{"201|" + test::runDate().toSql() + "|" + std::to_string(number), "202|<null>|0"}));
  EXPECT_EQ(test::column("SELECT STMNT_AMT FROM stmnt WHERE CLIENT_CODE = 'DAY2'"), V{"88.00"});
}

// A job listed on the document that was billed meanwhile by other means: the client is
// left as it was and the operator is told to reprint.
TEST_F(InvoiceBilling, JobBilledMeanwhileRefusesTheWholeClient) {
  auto billed = documentAndBill("DAY1", nullptr, [] {
    test::exec("UPDATE inv SET DATE_BILLED = ?, INVOICE_BILLED = 77 WHERE JOB_NO = 102",
               {test::runDate().toSql()});
  });
  EXPECT_FALSE(billed.done);
  EXPECT_NE(billed.message.find("nothing was marked"), std::string::npos) << billed.message;
  EXPECT_EQ(test::column("SELECT DATE_BILLED FROM inv WHERE JOB_NO = 101"), V{"<null>"});
  EXPECT_TRUE(test::column("SELECT CLIENT_CODE FROM stmnt").empty());
  EXPECT_EQ(test::column("SELECT STMNT_NO FROM stmsum WHERE CLIENT_CODE = 'DAY1'"), V{"1001"});
}

TEST_F(InvoiceBilling, SecondBillingOfOneDocumentBillsNothing) {
  invoicing::InvoiceRequest req;
  req.client = "DAY2";
  req.runDate = test::runDate();
  invoicing::InvoiceState state;
  invoicing::InvoiceDocument doc(req, state);
  ASSERT_TRUE(doc.prepare());
  doc.print([](const std::string&) {});
  invoicing::BillingRequest bill{"DAY2", req.runDate, doc.result().statementNo, doc.result().jobs};
  EXPECT_TRUE(invoicing::markClientBilled(bill).done);
  auto again = invoicing::markClientBilled(bill);
  EXPECT_FALSE(again.done);
  EXPECT_EQ(
      again.message,
      "Statement summary record for account DAY2 could not be created. You must rerun this invoice again.");
  EXPECT_EQ(test::column("SELECT TOTAL_OS FROM custfile WHERE CLIENT_CODE = 'DAY2'"), V{"88.00"});
}

// A summary row reused by a reprint keeps its number; a new client takes the next one.
TEST_F(InvoiceBilling, SummaryRowKeepsItsNumberUntilBilled) {
  EXPECT_EQ(invoicing::takeStatementNumber("DAY1"), 1001u);
  EXPECT_EQ(invoicing::takeStatementNumber("DAY1"), 1001u);
  EXPECT_EQ(invoicing::takeStatementNumber("DAY2"), 1002u);
  EXPECT_EQ(test::column("SELECT LAST_STMNT FROM control"), V{"1002"});
}

}  // namespace
