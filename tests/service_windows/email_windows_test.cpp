// The e-mail windows against a real SMTP server on loopback: "Send Email" behind
// EMAIL_SEND (edited fields, an attachment, its result messages, the question when it
// is closed while a message is on its way), the unattended "Sending Email" window, and
// "Select Email Address" on a client's contacts; and the About window.
#include "services/windows/email_windows.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dictionary/library/glo.h"
#include "dictionary/tables/custcont.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/ini_file.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "platform/ui/window_position.h"
#include "services/mail/attachment_list.h"
#include "services/mail/email_send.h"
#include "services/windows/about_window.h"
#include "services/windows/service_windows.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/mail/mail_test_support.h"
#include "tests/service_windows/selection_fixture.h"
#include "tests/services_core/service_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace std::chrono_literals;

namespace {

// Borrowed pointer: the environment below owns the server. It is set once the server is known to
// be running and dangles after TearDown, so use it from inside a running test.
test::LoopbackSmtp* smtp = nullptr;

class MailWindowsEnvironment : public test::UiDatabase {
 public:
  // The name passed on keeps this program's database apart from those of the other test programs.
  MailWindowsEnvironment() : test::UiDatabase("sw_email") {}
  void SetUp() override {
    test::UiDatabase::SetUp();
    server_ = std::make_unique<test::LoopbackSmtp>();
    // A failed assertion returns from SetUp at once, so smtp stays null and the service windows
    // are not installed.
    ASSERT_TRUE(server_->running()) << "the loopback SMTP server (python3-aiosmtpd) did not start";
    smtp = server_.get();
    windows::installServiceWindows();
  }
  void TearDown() override {
    // Teardown runs against the order of SetUp: the send window is taken out of the mail service
    // first, then the server stops, and the database goes last.
    mail::setSendWindow(nullptr);
    server_.reset();
    test::UiDatabase::TearDown();
  }

 private:
  std::unique_ptr<test::LoopbackSmtp> server_;
};
// Registered while statics are initialised, before the tests run. googletest takes ownership of
// the environment, so nothing here deletes it.
auto* const emailWindowsTestEnv = ::testing::AddGlobalTestEnvironment(new MailWindowsEnvironment);

// A server that takes connections into its queue and never answers; release() drops
// them, which ends every conversation waiting on it with an error.
class SilentServer {
 public:
  // The port in the address stays 0, so the system picks a free one and getsockname reads it back.
  // The kernel completes connections into the listen queue without an accept call, so a client
  // connects and then waits for a greeting that does not come.
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    // Goes in as the size of the buffer and comes back as the length used.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() { release(); }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the socket as closed, so the destructor does nothing after an explicit release and
    // cannot close a descriptor number that has been reused since.
    fd_ = -1;
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Fills the shared block that EMAIL_SEND takes its fields from. The copy lists and the file list
// are cleared as well, because the block outlives a test and would carry over what an earlier one
// left.
void fillBlock(int port) {
  GLO.EMAILSERVER = "127.0.0.1";
  GLO.EMAILPORT = static_cast<std::uint16_t>(port);
  GLO.EMAILFROM = "Desk <desk@vok.test>";
  GLO.EMAILTO = "client@acme.test";
  GLO.EMAILCC.clear();
  GLO.EMAILBCC.clear();
  GLO.EMAILSUBJECT = "Invoice 12";
  GLO.EMAILFILELIST.clear();
  GLO.EMAILMESSAGETEXT = "Please find it attached.";
  GLO.DOMAINNAME = "vok.test";
}

class EmailWindows : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    // The server is shared by the whole program; clearing it lets a test expect exactly one
    // received message.
    smtp->clear();
    GLO.FIRSTTIME = 0;
  }
  test::ScratchDirectory scratch;
};

}  // namespace

// The script is queued first and plays the operator once EMAIL_SEND opens the window; the results
// are then checked in three places: the return value, the message shown and the mail the server
// received.
TEST_F(EmailWindows, SendEmailSendsTheEditedFieldsWithAnAttachment) {
  fillBlock(smtp->port());
  // A name with a comma and double quotes is attached whole.
  const std::string file = (scratch.path() / "rates, \"May\".txt").string();
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the window attaches it.
  std::ofstream(file) << "rate sheet";
  // These calls queue steps and run nothing yet. The later check holds the file name by reference,
  // so the name has to outlive EMAIL_SEND.
  script
      .check([](Window& w) {
        EXPECT_EQ(w.title, "Send Email");
        EXPECT_EQ(clip(w["To"].value), "client@acme.test");
        EXPECT_EQ(clip(w["Subject"].value), "Invoice 12");
        EXPECT_EQ(clip(w["Port"].value), std::to_string(smtp->port()));
        EXPECT_EQ(w["Send"].tip, "Send Email Now");
        EXPECT_EQ(w["Close"].tip, "Close this window");
        for (const char* p : {"Server:", "Port (25):", "From:", "To:", "Subject:", "CC:", "BCC:", "Attach:"})
          EXPECT_NE(w.find(p), nullptr) << p;
      })
      .type("Subject", "Invoice 12 (corrected)")
      .type("CC", "Boss <boss@acme.test>")
      .press("...")
      .answerFile(file)
      .check([&file](Window& w) { EXPECT_EQ(clip(w["Attach"].value), mail::attachmentField(file)); })
      .press("Send")
      .waitPosted(15s)
      .answer("Email(s) Sent Successfully", Button::Ok)
      .press("Close");
  // Returns when the script has closed the window, so the whole conversation with the server is
  // over by the checks below.
  mail::SendResult r = EMAIL_SEND();
  expectCleanRun();
  EXPECT_TRUE(r.sent) << r.error;
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  // Asserted rather than expected, because the next line indexes the list.
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Email Sending");
  auto mails = smtp->received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "Invoice 12 (corrected)");
  EXPECT_EQ(mails[0].header("cc"), "Boss <boss@acme.test>");
  ASSERT_NE(mails[0].attachment("rates, \"May\".txt"), nullptr);
  EXPECT_EQ(mails[0].attachment("rates, \"May\".txt")->body, "rate sheet");
  EXPECT_EQ(GLO.EMAILSUBJECT.clip(), "Invoice 12");  // the window edits its own copies
}

// A server that never answers holds the message on its way for as long as the test needs, so Close
// is sure to meet a send in progress.
TEST_F(EmailWindows, FailureShowsTheErrorAndClosingWhileSendingAsksFirst) {
  SilentServer silent;
  fillBlock(silent.port());
  script.press("Send")
      .press("Close")
      .answer("Are you sure you want to quit?", Button::No)
      .check([&silent](Window& w) {
        EXPECT_EQ(w.title, "Send Email");  // still open
        // A second message cannot be started while the first is unfinished.
        EXPECT_TRUE(w["Send"].disabled);
        // Released after the question has been answered. Dropped earlier, the connection could
        // fail before Close was pressed, and the question would not appear.
        silent.release();
      })
      .waitPosted(30s)
      .answer("Email(s) Failed to Send", Button::Ok)
      .press("Close");
  mail::SendResult r = EMAIL_SEND();
  expectCleanRun();
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  auto shown = script.messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "Email Sending");
  // The script recognises this message by its second part alone; here the whole wording is
  // compared.
  EXPECT_EQ(shown[0].text, "The email is still being sent.|Are you sure you want to quit?");
  EXPECT_EQ(shown[0].buttons, Button::Yes | Button::No);
  EXPECT_EQ(shown[1].caption, "Email Sending");
  // Searching backwards from position 0 can match at the start alone, so this is a "begins with"
  // test. The reason after the prefix comes from the failed conversation and varies, so the next
  // line just requires that there is one.
  EXPECT_EQ(shown[1].text.rfind("Email(s) Failed to Send||", 0), 0u);
  EXPECT_GT(shown[1].text.size(), std::string("Email(s) Failed to Send||").size());
}

// No steps are scripted in either round, so the window has to send and close without help.
TEST_F(EmailWindows, SendingEmailWindowSendsAtOnceAndClosesItself) {
  struct Case {
    bool reachable;
    int response;
  };
  for (const Case& c : {Case{true, response::Completed}, Case{false, response::Cancelled}}) {
    SCOPED_TRACE(c.reachable);
    // A fresh source in each round starts with no titles and messages. It dies with the round,
    // which is why the fixture's own script is put back after the loop.
    ScriptedEventSource s;
    setEventSource(&s);
    test::CapturedMailLog log;
    // On the free port nobody listens, so the second round fails to connect.
    const std::string port = std::to_string(c.reachable ? smtp->port() : test::freeLoopbackPort());
    mail::SendResult r = windows::Email_Send_Auto("127.0.0.1", port, "desk@vok.test", "ops@acme.test",
                                                  "Job 77 notes", "", "", "", "Delivered at dock 3.");
    EXPECT_EQ(r.sent, c.reachable);
    EXPECT_EQ(GLOBALRESPONSE, c.response);
    EXPECT_EQ(s.titles(), std::vector<std::string>{"Sending Email"});
    EXPECT_TRUE(s.messages().empty());  // unattended: no message, only the log
    EXPECT_EQ(log.lines().size(), c.reachable ? 0u : 1u);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  setEventSource(&script);
  auto mails = smtp->received();
  // One message for two rounds: the unreachable one delivers nothing.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "Job 77 notes");
}

TEST_F(EmailWindows, SelectEmailAddressLeavesTheChosenAddress) {
  test::emptyTables({"CUSTCONT"});
  test::exec(
      "INSERT INTO custcont (CLIENT_CODE, NAME, EMAIL_ADDRESS) VALUES "
      "('ACME', 'Zoe Accounts', 'zoe@acme.test'), ('ACME', 'Bob Ops', 'bob@acme.test')");
  // The window merges these two pairs from the client buffer with the stored contacts and sorts by
  // name. Four entries go in and three rows come out, because both Bob Ops entries share a row.
  CUSTFILE.EMAIL_ACTIVITY_TO_NAME = "Anna Activity";
  CUSTFILE.EMAIL_ACTIVITY_TO_ADDRESS = "anna@acme.test";
  CUSTFILE.EMAIL_INVOICE_TO_NAME = "Bob Ops";  // listed already, with the contact's address
  CUSTFILE.EMAIL_INVOICE_TO_ADDRESS = "invoices@acme.test";
  struct Case {
    bool choose;
    std::string address;
    int response;
  };
  for (const Case& c :
       {Case{true, "bob@acme.test", response::Completed}, Case{false, "", response::Cancelled}}) {
    ScriptedEventSource s;
    setEventSource(&s);
    s.check([](Window& w) {
      EXPECT_EQ(w.title, "Select Email Address");
      EXPECT_EQ(test::shownColumn(w, 0),
                (std::vector<std::string>{"Anna Activity", "Bob Ops", "Zoe Accounts"}));
      EXPECT_EQ(test::shownColumn(w, 1),
                (std::vector<std::string>{"anna@acme.test", "bob@acme.test", "zoe@acme.test"}));
    });
    // Rows count from 0, so row 1 is Bob Ops, whose address is the contact's and not the one for
    // invoices.
    if (c.choose)
      s.choose("List", 1).press("Select");
    else
      s.press("Cancel");
    // A stale value that both rounds must replace: choosing writes the address and cancelling
    // leaves the string empty.
    GLO.ANYSTRING = "left over";
    GLOBALREQUEST = request::Select;
    SELECTCLIENTEMAILADDRESS("ACME");
    EXPECT_EQ(std::string(GLO.ANYSTRING.view()), c.address);
    EXPECT_EQ(GLOBALRESPONSE, c.response);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  setEventSource(&script);
}

// The position set during the run has to be found again under the procedure name after the window
// has closed.
TEST_F(EmailWindows, AboutWindowShowsTheNoticeAndKeepsItsPosition) {
  script
      .check([](Window& w) {
        EXPECT_EQ(w.title, "About ...");
        EXPECT_EQ(w["Line1"].text, windows::kAboutLines[0]);
        EXPECT_EQ(w["OK"].text, "&OK");
        w.at.x = 40;  // moved by the operator
      })
      .press("OK");
  ABOUTSCREEN();
  expectCleanRun();
  ASSERT_EQ(script.opened().size(), 1u);
  EXPECT_EQ(script.opened()[0].procedure, "AboutScreen");
  // A new window object, so an x of 40 can come from the stored position and not from the window
  // that was moved.
  Window again;
  EXPECT_TRUE(restorePosition("AboutScreen", again));
  EXPECT_EQ(again.at.x, 40);
}
