// The invoice run's less travelled roads, on the company of invoice_fixture.h: a weekly
// warehouse client's charges printed and marked, the settlement discount offered until
// its date, the GST rate of a run dated before the rate changed, and the interactive
// "Send Email" window sending the invoice to the loopback SMTP server.
#include <gtest/gtest.h>

#include "accounts/invoicing/invoice_document.h"
#include "accounts/invoicing/invoice_report.h"
#include "accounts/invoicing/invoice_run.h"
#include "dictionary/library/glo.h"
#include "platform/base/picture.h"
#include "services/mail/email_send.h"
#include "services/windows/email_windows.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/report/report_pages.h"

using namespace vok;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

static auto* const invoiceCasesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("invoicing_cases"));

namespace {

class InvoiceCases : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::setUpCompany();
    GLO.WH_INTERFACE = "";
    GLO.WH_INV_OPTION = "";
  }
  void TearDown() override {
    GLO.WH_INTERFACE = "";
    GLO.WH_INV_OPTION = "";
    mail::setSendWindow(nullptr);
    test::ScriptedTest::TearDown();
  }
  invoicing::InvoiceRunSettings settings(const std::string& period, Date runDate) {
    invoicing::InvoiceRunSettings s;
    s.billingPeriod = period;
    s.runDate = runDate;
    s.archiveRoot = dir.path().string();
    s.company = "Varno Couriers";
    return s;
  }
  std::vector<invoicing::ClientRun> run(const invoicing::InvoiceRunSettings& s) {
    invoicing::InvoiceRunHooks hooks;
    hooks.confirmBilling = [](const std::string&) { return true; };
    hooks.tell = [&](const std::string& text, const std::string&) { told.push_back(text); };
    return invoicing::runInvoices(s, hooks);
  }
  // The document's bands with the line each printed, without pages.
  struct Printed {
    std::vector<std::pair<std::string, invoicing::InvoiceLine>> bands;
    invoicing::InvoiceState state;
    const invoicing::InvoiceLine* first(const std::string& band) const {
      for (const auto& [name, line] : bands)
        if (name == band) return &line;
      return nullptr;
    }
  };
  std::unique_ptr<Printed> print(const std::string& client, Date runDate, Date discountDate = {}) {
    auto p = std::make_unique<Printed>();
    invoicing::InvoiceRequest req;
    req.client = client;
    req.runDate = runDate;
    req.discountDate = discountDate;
    invoicing::InvoiceDocument doc(req, p->state);
    EXPECT_TRUE(doc.prepare()) << doc.result().message;
    doc.print([&p](const std::string& band) { p->bands.emplace_back(band, p->state.line); });
    return p;
  }
  test::ScratchFolder dir;
  V told;
};

// A weekly warehouse client on a combined invoice: the charges up to the run date that
// are not billed print on a new page after the transport total, oldest first, and are
// marked as printed; a charge billed before or dated after the run is left alone.
TEST_F(InvoiceCases, WarehouseChargesPrintOnTheirOwnPageAndAreMarked) {
  GLO.WH_INTERFACE = "Y";
  GLO.WH_INV_OPTION = "COMBINED";
  test::exec("UPDATE custfile SET WAREHOUSE_CLIENT = 'Y' WHERE CLIENT_CODE = 'WEEK1'");
  const Date end = test::weekEnd(0);
  test::exec(
      "INSERT INTO warehouse_charges (ID, CUSTFILE_CODE, SERVICE_CODE, DESCR, CHARGE_AMT, GST_AMT, "
      "CHARGE_DATE, "
      "STATUS) VALUES (1, 'WEEK1', 'STORE', 'Pallet storage', 40.00, 4.00, ?, ''), "
      "(2, 'WEEK1', 'HANDLE', 'Handling in', 12.00, 1.20, ?, ''), "
      "(3, 'WEEK1', 'STORE', 'Storage billed', 99.00, 9.90, ?, 'B'), "
      "(4, 'WEEK1', 'STORE', 'Storage next week', 77.00, 7.70, ?, '')",
      {(end - 2).toSql(), (end - 5).toSql(), (end - 3).toSql(), (end + 1).toSql()});
  script.idle(60000ms);
  auto s = settings("W", end);
  s.statement = true;
  auto done = run(s);
  ASSERT_EQ(done.size(), 1u);
  ASSERT_TRUE(done[0].pdfWritten);
  EXPECT_EQ(test::rowsOf("SELECT ID, STATUS FROM warehouse_charges ORDER BY ID"),
            (V{"1|X", "2|X", "3|B", "4|"}));
  // Transport 330.00 and warehouse 57.20 in the current period; the summary row keeps them.
  EXPECT_EQ(test::rowsOf("SELECT STMNT_AMT, WAREHOUSE_TOTAL, TRANSPORT_TOTAL FROM stmsum WHERE CLIENT_CODE = "
                         "'WEEK1'"),
            V{"387.20|52.00|300.00"});
  const std::string text = test::pdfText(done[0].pdfFile);
  for (const char* want :
       {"Total for Transport Charges", "Total for Warehouse Charges", "Handling in", "Pallet storage"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " missing from\n" << text;
  EXPECT_EQ(text.find("Storage billed"), std::string::npos);
  EXPECT_LT(text.find("Handling in"), text.find("Pallet storage"));  // oldest charge first
  const std::string info = test::pdfInfo(done[0].pdfFile);
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;  // the charges start a page
}

// The discount is offered while today is before the discount date, never on or after it.
TEST_F(InvoiceCases, SettlementDiscountIsOfferedUntilItsDate) {
  test::exec(
      "UPDATE custfile SET SETTL_DISC = 2.50, DEDUCT_SETTL_DISC_ON_INV = 0 WHERE CLIENT_CODE = 'DAY2'");
  struct Case {
    Date discountDate;
    bool offered;
  };
  for (const Case& c : {Case{Date::today() + 10, true}, Case{Date::today(), false},
                        Case{Date::today() - 1, false}, Case{Date(), false}}) {
    test::exec("DELETE FROM stmsum");
    auto p = print("DAY2", test::runDate(), c.discountDate);
    const invoicing::InvoiceLine* line = p->first("SETTLDISC");
    ASSERT_EQ(line != nullptr, c.offered) << c.discountDate.toSql();
    if (line) {  // 2.5% of the transport total 80.00; nothing is taken off the total
      EXPECT_EQ(line->text,
                "You may deduct $2.00 if this account is paid by " + formatDate(c.discountDate, "@d8"));
    }
    EXPECT_EQ(p->state.totals.currOs.rescaled(2).toString(), "88.00");
  }
}

// The account fee's GST goes by the run date: 10% before the switch three days ago, 15%
// from it on; the jobs keep the GST they were priced with.
TEST_F(InvoiceCases, RunBeforeTheGstSwitchChargesTheOldRate) {
  test::job(150, "DAY1", "A", Date::today() - 9, "20.00", "2.00");
  struct Case {
    Date runDate;
    const char* feeGst;
    const char* currentPeriod;
  };
  for (const Case& c : {Case{Date::today() - 5, "0.50", "27.50"}, Case{Date::today() - 3, "0.75", "27.75"}}) {
    test::exec("DELETE FROM stmsum");
    test::exec("UPDATE inv SET JOB_DATE = ? WHERE CLIENT_CODE = 'DAY1' AND JOB_NO <> 150",
               {(Date::today() + 5).toSql()});  // only job 150 is due on these dates
    auto p = print("DAY1", c.runDate);
    const invoicing::InvoiceLine* fee = p->first("ADMINFEE");
    ASSERT_NE(fee, nullptr) << c.runDate.toSql();
    EXPECT_EQ(fee->gst.rescaled(2).toString(), c.feeGst) << c.runDate.toSql();
    EXPECT_EQ(p->state.totals.currOs.rescaled(2).toString(), c.currentPeriod) << c.runDate.toSql();
  }
  // Recorded at the old rate: the summary row holds the earlier run's totals until reused.
  script.idle(60000ms);
  auto done = run(settings("D", Date::today() - 5));
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].billed);
  EXPECT_EQ(test::rowsOf("SELECT STMNT_AMT, GST_CHARGES FROM stmnt WHERE CLIENT_CODE = 'DAY1'"),
            V{"27.50|2.50"});
}

// A client who takes its invoices through the "Send Email" window: the run opens it with
// the client and the PDF filled in, the operator sends, and the invoice arrives attached.
TEST_F(InvoiceCases, InteractiveEmailOpensSendEmailWithTheInvoice) {
  test::LoopbackSmtp smtp;
  ASSERT_TRUE(smtp.running());
  GLO.EMAILSERVER = "127.0.0.1";
  GLO.EMAILPORT = static_cast<std::uint16_t>(smtp.port());
  GLO.EMAILFROM = "accounts@varno.test";
  GLO.FIRSTTIME = 0;
  mail::setSendWindow(windows::Email_Send);
  test::exec("UPDATE custfile SET EMAIL_INVOICE = 'P' WHERE CLIENT_CODE = 'DAY2'");
  const std::string name = "DAY2_" + formatDate(test::runDate(), "@d12") + ".pdf";
  script.waitForWindow("Send Email", 60000ms)
      .check([&name](ui::Window& w) {
        EXPECT_EQ(w.title, "Send Email");
        EXPECT_NE(w["To"].value.find("accounts@daytwo.test"), std::string::npos) << w["To"].value;
        EXPECT_NE(w["Attach"].value.find(name), std::string::npos) << w["Attach"].value;
      })
      .press("Send")
      .waitPosted(15s)
      .answer("Email(s) Sent Successfully", Button::Ok)
      .press("Close");
  auto s = settings("D", test::runDate());
  s.emailedChoice = "Create PDF and Email";
  s.fromClient = "DAY2";
  auto done = run(s);
  expectCleanRun();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].emailed);
  EXPECT_TRUE(done[0].billed);
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"),
            "Invoice for period " + formatDate(test::runDate(), "@d5") + " from Varno Couriers");
  const test::MailPart* pdf = mails[0].attachment(name);
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->body, test::readAll(done[0].pdfFile));
}

// A credit-card surcharge is billed with the period: the statement's "Total Amount Due"
// and the amount recorded for the client's balances both carry it, so the statement
// adds up: brought forward 200.00 + current period 336.60 (330.00 and the surcharge of
// 2% = 6.60 with 0.86 GST at 15%) - credit note 110.00 - receipt 50.00 = 376.60.
TEST_F(InvoiceCases, CardSurchargeIsInTheTotalAmountDue) {
  test::exec("UPDATE custfile SET CC_PERCENTAGE = 2.00 WHERE CLIENT_CODE = 'WEEK1'");
  script.idle(60000ms);
  test::ReportCapture capture;
  invoicing::InvoiceRequest req;
  req.output.preview = 1;
  req.layout = invoicing::LayoutKind::Landscape;
  req.client = "WEEK1";
  req.runDate = test::runDate();
  req.statement = true;
  const invoicing::InvoiceOutcome out = invoicing::printClientInvoice(req);
  ASSERT_FALSE(capture.pages.empty()) << out.document.message;
  test::PageLines lines;  // every page's, in order
  for (const test::PageLines& page : capture.pages) lines.insert(lines.end(), page.begin(), page.end());
  SCOPED_TRACE(test::joined(lines));
  auto figureBeside = [&](const std::string& label) { return test::figureBeside(lines, label); };
  EXPECT_EQ(figureBeside("Credit Card Surcharge"), "5.74");
  EXPECT_EQ(figureBeside("5.74"), "0.86");
  EXPECT_EQ(figureBeside("0.86"), "6.60");
  EXPECT_EQ(figureBeside("Current Period"), "$336.60");
  EXPECT_EQ(figureBeside("Total Amount Due"), "$376.60");
  EXPECT_EQ(test::rowsOf("SELECT STMNT_AMT, CC_CHARGE FROM stmsum WHERE CLIENT_CODE = 'WEEK1'"),
            V{"336.60|5.74"});
}

}  // namespace
