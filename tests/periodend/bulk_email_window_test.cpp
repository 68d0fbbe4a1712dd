// The bulk e-mail's window: the server and sender from the settings, a file attached
// through the file dialog, and the run redirected to one mailbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "accounts/periodend/period_end_windows.h"
#include "dictionary/library/glo.h"
#include "services/settings/settings_access.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
namespace fs = std::filesystem;

// Drives the bulk e-mail window from a script and reads back what a local mail server received.
// The clients, the server settings and the file to attach are prepared first, then the steps are
// queued, and only then is the window opened, because the script has to be waiting when it
// appears. The messages are compared after the window has closed.
static auto* const bulkEmailWindowTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("periodend_bulk_window"));

namespace {

class BulkEmailWindow : public test::ScriptedTest {};

TEST_F(BulkEmailWindow, AttachesAFileAndSendsEachClientsMessageToTheRedirect) {
  test::LoopbackSmtp smtp;
  ASSERT_TRUE(smtp.running());
  test::emptyTables({"CUSTFILE", "CUSTCONT", "SYSTABLE"});
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, STATUS, EMAIL_INVOICE_TO_ADDRESS) VALUES ('A1', 'One', 'A', "
      "'i1@x.test'), ('A2', 'Two', 'A', 'i2@x.test')");
  SET_SYSTABLE_VALUE("SmtpDefaultServer", "127.0.0.1");
  // The port is asked of the loopback server, so this setting can only be written once that server
  // is running.
  SET_SYSTABLE_VALUE("SmtpDefaultPort", std::to_string(smtp.port()));
  SET_SYSTABLE_VALUE("SmtpSenderAddress", "office@x.test");
  // A name with a comma and double quotes is attached whole.
  const fs::path file =
      fs::temp_directory_path() / ("vok_bulk_" + std::to_string(::getpid()) + ", \"prices\".txt");
  std::ofstream(file) << "price list";
  // The attachment list is global, so it is emptied here to leave the chosen file as the only
  // entry.
  GLO.EMAILFILELIST.clear();
  GLO.FIRSTTIME = 0;
  script.expectWindow("Send generic email to clients based on the selected parameters")
      .press("Attach Files")
      .answerFile(file.string())
      .type("GLO:EMAILSUBJECT", "New prices")
      .type("Kind", "Invoice Recipients")
      .type("Redirect", "boss@x.test")
      .press("&Send");
  SendEmailToClients();
  expectCleanRun();
  const auto mails = smtp.received();
  // Stops the test on a wrong count, because mails[0] and mails[1] are read below.
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].header("to"), "boss@x.test");
  EXPECT_EQ(mails[0].header("subject"), "(A1: i1@x.test) New prices");
  EXPECT_EQ(mails[1].header("subject"), "(A2: i2@x.test) New prices");
  for (const auto& m : mails) {
    ASSERT_NE(m.attachment(file.filename().string()), nullptr);
    EXPECT_EQ(m.attachment(file.filename().string())->body, "price list");
  }
  fs::remove(file);
}

}  // namespace
