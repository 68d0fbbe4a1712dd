// Invoices e-mailed to a real SMTP server on loopback: by the run (recipient, copies,
// subject, the PDF attached byte for byte), with the run's redirect address, never when
// the PDF was not written; and the stored PDFs sent again for a date.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/invoice_run.h"
#include "accounts/invoicing/invoicing.h"
#include "accounts/invoicing/stored_invoice_email.h"
#include "dictionary/library/glo.h"
#include "platform/base/picture.h"
#include "services/settings/settings_access.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/report/report_pages.h"

using namespace vok;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

static auto* const invoiceEmailTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("invoicing_email"));

namespace {

class InvoiceEmail : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    ASSERT_TRUE(smtp.running());
    test::setUpCompany();
    script.idle(60000ms);
    GLO.EMAILSERVER = "127.0.0.1";
    GLO.EMAILPORT = static_cast<std::uint16_t>(smtp.port());
    GLO.EMAILFROM = "accounts@varno.test";
    GLO.FIRSTTIME = 0;
  }
  invoicing::InvoiceRunSettings emailing() {
    invoicing::InvoiceRunSettings s;
    s.billingPeriod = "D";
    s.runDate = test::runDate();
    s.archiveRoot = dir.path().string();
    s.company = "Varno Couriers";
    s.emailedChoice = "Create PDF and Email";
    return s;
  }
  std::vector<invoicing::ClientRun> run(const invoicing::InvoiceRunSettings& s) {
    invoicing::InvoiceRunHooks hooks;
    hooks.confirmBilling = [](const std::string&) { return true; };
    hooks.tell = [&](const std::string& text, const std::string&) { told.push_back(text); };
    return invoicing::runInvoices(s, hooks);
  }
  test::LoopbackSmtp smtp;
  test::ScratchFolder dir;
  V told;
};

TEST_F(InvoiceEmail, RunSendsTheWrittenPdfToTheClientWithItsContactsCopied) {
  auto done = run(emailing());
  ASSERT_EQ(done.size(), 2u);
  EXPECT_FALSE(done[0].emailed);  // DAY1 is a printed client
  EXPECT_TRUE(done[1].emailed);
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 1u);
  const test::ReceivedMail& m = mails[0];
  EXPECT_NE(m.header("to").find("accounts@daytwo.test"), std::string::npos) << m.header("to");
  EXPECT_NE(m.header("to").find("Day Two Accounts"), std::string::npos) << m.header("to");
  EXPECT_NE(m.header("cc").find("boss@daytwo.test"), std::string::npos) << m.header("cc");
  EXPECT_EQ(m.header("subject"),
            "Invoice for period " + formatDate(test::runDate(), "@d5") + " from Varno Couriers");
  const std::string name = "DAY2_" + formatDate(test::runDate(), "@d12") + ".pdf";
  const test::MailPart* pdf = m.attachment(name);
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->body, test::readAll(done[1].pdfFile));
  EXPECT_TRUE(done[1].billed);
}

TEST_F(InvoiceEmail, RedirectSendsEveryInvoiceToOneAddressWithoutCopies) {
  auto s = emailing();
  s.redirect = "office@varno.test";
  run(s);
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("to").find("daytwo"), std::string::npos) << mails[0].header("to");
  EXPECT_NE(mails[0].header("to").find("office@varno.test"), std::string::npos);
  EXPECT_TRUE(mails[0].header("cc").empty()) << mails[0].header("cc");
}

// The operator closes the preview without printing: no PDF, so no e-mail and no billing,
// and an older file of the same name is never sent in its place.
TEST_F(InvoiceEmail, NoPdfWrittenMeansNothingSentAndNothingBilled) {
  auto s = emailing();
  s.preview = true;
  const std::string older = invoicing::invoiceArchiveFile(dir.path().string(), "DAY2", test::runDate());
  std::filesystem::create_directories(std::filesystem::path(older).parent_path());
  std::ofstream(older) << "%PDF-1.4 an older invoice";
  test::ReportCapture declined(false);
  auto done = run(s);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_FALSE(done[1].pdfWritten);
  EXPECT_FALSE(done[1].emailed);
  EXPECT_FALSE(done[1].billed);
  EXPECT_TRUE(smtp.received().empty());
  EXPECT_TRUE(test::column("SELECT CLIENT_CODE FROM stmnt").empty());
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(InvoiceEmail, StoredPdfsAreSentAgainForTheirDate) {
  run(emailing());
  smtp.clear();
  invoicing::StoredInvoiceEmail req;
  req.periodDate = test::runDate();
  req.fromClient = "DAY1";
  req.toClient = "DAY3";
  req.archiveRoot = dir.path().string();
  req.company = "Varno Couriers";
  req.body = "Copy of your invoice";
  auto sent = invoicing::emailStoredInvoices(req);
  ASSERT_EQ(sent.size(), 1u);  // DAY1 has no invoice address, DAY3 no stored invoice
  EXPECT_EQ(sent[0].client, "DAY2");
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"),
            "Invoice for period " + formatDate(test::runDate(), "@d6") + " from Varno Couriers");
  EXPECT_TRUE(mails[0].header("cc").empty());  // contacts only when asked

  smtp.clear();
  req.redirect = "office@varno.test";
  sent = invoicing::emailStoredInvoices(req);
  ASSERT_EQ(sent.size(), 2u);  // with a redirect DAY1 goes too
  EXPECT_EQ(smtp.received().size(), 2u);
}

// The client's own jobs file (CSV, its invoice address) and its contact's workbook go
// out beside the PDF; the CSV quotes its text fields as RFC 4180 does.
TEST_F(InvoiceEmail, JobsFilesGoToTheClientAndItsContacts) {
  SET_SYSTABLE_VALUE("SmtpDefaultServer", "127.0.0.1");
  SET_SYSTABLE_VALUE("SmtpDefaultPort", std::to_string(smtp.port()));
  SET_SYSTABLE_VALUE("SmtpSenderAddress", "accounts@varno.test");
  SET_SYSTABLE_VALUE("Client Invoice Jobs in Excel Format", dir.path().string());
  test::exec("UPDATE custfile SET EMAIL_INVOICE_FORMAT = 'CSV' WHERE CLIENT_CODE = 'DAY2'");
  test::exec(
      "INSERT INTO custcont (CLIENT_CODE, NAME, EMAIL_ADDRESS, EMAIL_INVOICE, EMAIL_INVOICE_FORMAT) VALUES "
      "('DAY2', 'Sheets', 'sheets@daytwo.test', 'Y', 'XLS')");
  test::exec("UPDATE inv SET REFERENCE = ? WHERE JOB_NO = 201", {std::string("PO \"7\", X")});
  invoicing::InvoiceRunHooks hooks;
  hooks.confirmBilling = [](const std::string&) { return true; };
  hooks.jobsFile = &invoicing::ClientInvoiceJobsInExcel_Blind;
  invoicing::runInvoices(emailing(), hooks);
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 3u);
  const std::string day = formatDate(test::runDate(), "@d12");
  // The server may file messages of one second in any order: find each by its file.
  auto withFile = [&](const std::string& name) -> const test::ReceivedMail* {
    for (const auto& m : mails)
      if (m.attachment(name)) return &m;
    return nullptr;
  };
  const test::ReceivedMail* csvMail = withFile("DAY2_" + day + "_INV.CSV");
  const test::ReceivedMail* sheetMail = withFile("DAY2_" + day + "_INV.XLSX");
  ASSERT_NE(csvMail, nullptr);
  ASSERT_NE(sheetMail, nullptr);
  const test::MailPart* csv = csvMail->attachment("DAY2_" + day + "_INV.CSV");
  EXPECT_NE(csvMail->header("to").find("accounts@daytwo.test"), std::string::npos);
  EXPECT_EQ(csvMail->header("subject"), "Excel file for invoice jobs to: Day Two Ltd");
  EXPECT_NE(csv->body.find("Invoice #,Job Date,Job No,Pickup"), std::string::npos) << csv->body;
  EXPECT_NE(csv->body.find("1002," + formatDate(test::runDate() - 1, "@d6") +
                           ",201,\"Alpha\",,\"Beta\",,\"PO "
                           "\"\"7\"\", X\",\"\",\"VAN\""),
            std::string::npos)
      << csv->body;
  EXPECT_NE(csv->body.find(",80.00,0.00,8.00,88.00"), std::string::npos) << csv->body;
  EXPECT_NE(sheetMail->header("to").find("sheets@daytwo.test"), std::string::npos);
}

// A documents folder whose path holds a comma: the invoice's PDF and the client's jobs
// file each arrive as the one file they are, never split at the comma into names of no
// file ("Attachment not found").
TEST_F(InvoiceEmail, FilesInAFolderWhosePathHoldsACommaAreSent) {
  const std::filesystem::path invoices = dir.path() / "Invoices, 2024", jobsFiles = dir.path() / "Jobs, 2024";
  std::filesystem::create_directories(jobsFiles);
  SET_SYSTABLE_VALUE("SmtpDefaultServer", "127.0.0.1");
  SET_SYSTABLE_VALUE("SmtpDefaultPort", std::to_string(smtp.port()));
  SET_SYSTABLE_VALUE("SmtpSenderAddress", "accounts@varno.test");
  SET_SYSTABLE_VALUE("Client Invoice Jobs in Excel Format", jobsFiles.string());
  test::exec("UPDATE custfile SET EMAIL_INVOICE_FORMAT = 'CSV' WHERE CLIENT_CODE = 'DAY2'");
  auto settings = emailing();
  settings.archiveRoot = invoices.string();
  invoicing::InvoiceRunHooks hooks;
  hooks.confirmBilling = [](const std::string&) { return true; };
  hooks.jobsFile = &invoicing::ClientInvoiceJobsInExcel_Blind;
  const auto done = invoicing::runInvoices(settings, hooks);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_TRUE(done[1].emailed);
  const std::string day = formatDate(test::runDate(), "@d12");
  const std::string pdf = "DAY2_" + day + ".pdf", csv = "DAY2_" + day + "_INV.CSV";
  std::vector<std::string> arrived;
  for (const test::ReceivedMail& m : smtp.received())
    for (const test::MailPart& part : m.parts)
      if (!part.filename.empty()) arrived.push_back(part.filename);
  std::sort(arrived.begin(), arrived.end());
  EXPECT_EQ(arrived, (V{pdf, csv}));
  for (const test::ReceivedMail& m : smtp.received()) {
    if (const test::MailPart* p = m.attachment(pdf)) EXPECT_EQ(p->body, test::readAll(done[1].pdfFile));
    if (const test::MailPart* p = m.attachment(csv))
      EXPECT_EQ(p->body, test::readAll((jobsFiles / csv).string()));
  }
}

}  // namespace
