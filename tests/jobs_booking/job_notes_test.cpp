// Job notes: recorded always, e-mailed through a real SMTP server on loopback when a
// "To" address is given, and recorded as e-mailed only when the server took the message.
#include "jobs/booking/job_notes.h"

#include <filesystem>
#include <fstream>

#include "jobs/booking/windows/booking_windows.h"
#include "platform/base/text_util.h"
#include "services/mail/email_send.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/mail/mail_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;
namespace fs = std::filesystem;

// Tests that put a note's recipients, attachments and text into the GLO fields, by hand or through
// a scripted window, then read the outcome back from two places: the inv_notes table and the mail
// the loopback server received. One server serves the whole process, so the fixture empties its
// mailbox and rewrites the SMTP settings before each test. A window script is queued first and is
// played when the window function is called, so the expectations stand above the call they apply
// to. Job 5001, put in by the fixture, is the job under test throughout.
static auto* const jobNotesTestEnv = ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_notes"));

namespace {

// The server starts on the first call and lives until the process ends, so its port stays the same
// across tests. Mail stays in it too, which is why callers clear it before they count.
LoopbackSmtp& smtp() {
  static LoopbackSmtp server;
  return server;
}

class JobNotesTest : public BookingWindowTest {
 protected:
  void SetUp() override {
    BookingWindowTest::SetUp();
    // A fatal failure here makes GoogleTest skip the test body, so a server that did not start is
    // not mistaken for mail that was not sent.
    ASSERT_TRUE(smtp().running()) << "the loopback SMTP server (python3-aiosmtpd) did not start";
    smtp().clear();
    // The old rows go before the putSetting calls below, so settings made by an earlier test, such
    // as an images folder, cannot show through here.
    runOk("DELETE FROM systable");
    runOk("DELETE FROM sysuser");
    putSetting("SmtpDefaultServer", "127.0.0.1");
    putSetting("SmtpDefaultPort", std::to_string(smtp().port()));
    putSetting("SmtpSenderAddress", "office@firm.test");
    GLO.FIRSTTIME = 0;
    // The process id keeps test processes running side by side out of each other's files. An old
    // process may have had the same id, so the folder is emptied before use.
    dir = fs::temp_directory_path() / ("vok_notes_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    putJob(5001, [](auto&) {});
  }
  void TearDown() override {
    // GoogleTest runs this even when SetUp stopped early; remove_all takes a missing folder as
    // nothing to do.
    fs::remove_all(dir);
    BookingWindowTest::TearDown();
  }
  std::string file(const fs::path& p, const std::string& bytes = "x") {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the path is handed out.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Sends the thread's e-mail block to `port` the way the notes window does.
  static bool sendBlock(int port) {
    // The GLO fields are read at the moment of sending, so a test has to fill them before
    // recordJobNote calls back into this.
    return EMAIL_SEND_AUTO("127.0.0.1", std::to_string(port), "office@firm.test", GLO.EMAILTO.view(),
                           "Job Number: 5001", "", "", GLO.EMAILFILELIST.view(), GLO.EMAILMESSAGETEXT.view())
        .sent;
  }
  fs::path dir;
};

TEST_F(JobNotesTest, RecordJobNoteRecordsAlwaysAndMarksAsEmailedOnlyWhatTheServerTook) {
  // The list is 70 characters long. The first 60, which inv_notes is expected to keep, end inside
  // the third address, at "third@c".
  const std::string longTo = "first.person@client.test, second.person@client.test, third@client.test";
  struct Case {
    const char* name;
    std::string to;
    bool serverUp;
    std::string expectEmailedTo;
    std::size_t expectMails;
  } cases[] = {
      {"with a To address", "ops@client.test", true, "ops@client.test", 1},
      {"without a To address", "", true, "", 0},
      {"a long To list is sent whole and recorded cut", longTo, true, longTo.substr(0, 60), 1},
      {"the server refuses the connection", "ops@client.test", false, "", 0},
  };
  // A port nobody listens on makes the connection fail at once, which stands for a server that is
  // down.
  const int closedPort = freeLoopbackPort();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runOk("DELETE FROM inv_notes");
    smtp().clear();
    GLO.EMAILTO = c.to;
    GLO.EMAILFILELIST = "";
    GLO.EMAILMESSAGETEXT = "Driver called ahead.";
    // It starts as the opposite of what the unsent cases expect, so a false afterwards must have
    // been written by recordJobNote.
    bool sent = true;
    // The return value tells whether the note was recorded, and sent whether the mail went out. A
    // refused connection therefore still returns true here.
    ASSERT_TRUE(booking::recordJobNote(
        5001, [&] { return sendBlock(c.serverUp ? smtp().port() : closedPort); }, sent));
    EXPECT_EQ(sent, !c.expectEmailedTo.empty());
    // CONCAT_WS skips NULL but keeps empty strings, so the unsent cases match "5001|TESTER||Driver
    // called ahead." only if EMAILED_TO is empty and not NULL.
    EXPECT_EQ(text("SELECT CONCAT_WS('|', JOB_NO, CREATED_BY, EMAILED_TO, NOTES) FROM inv_notes"),
              "5001|TESTER|" + c.expectEmailedTo + "|Driver called ahead.");
    const auto mails = smtp().received();
    ASSERT_EQ(mails.size(), c.expectMails);
    if (c.expectMails) {
      // This takes the last address of the list. With a single address rfind finds no blank, and
      // npos + 1 wraps to 0, so the whole text is used. For the long list it is the address that
      // the recorded value cuts off, which proves that the mail carried it whole.
      EXPECT_NE(mails[0].header("to").find(c.to.substr(c.to.rfind(' ') + 1)), std::string::npos);
    }
  }
}

TEST_F(JobNotesTest, AttachmentsWithoutTextAreRecordedAfterALineBreakAndNothingAtAllIsNotRecorded) {
  GLO.EMAILTO = "";
  GLO.EMAILMESSAGETEXT = "";
  // The names cover the three forms of the list: a plain name stands bare, one with a comma is put
  // in double quotes, and one with quotes has them doubled as well.
  GLO.EMAILFILELIST = booking::withAttachment(
      booking::withAttachment(booking::withAttachment("", "/tmp/a.pdf"), "/tmp/b, c.pdf"),
      "/tmp/d \"e\".pdf");
  EXPECT_EQ(std::string(GLO.EMAILFILELIST.view()), "/tmp/a.pdf, \"/tmp/b, c.pdf\", \"/tmp/d \"\"e\"\".pdf\"");
  bool sent = true;
  // No sender is passed, as a note without a "To" address has nothing to send.
  ASSERT_TRUE(booking::recordJobNote(5001, {}, sent));
  EXPECT_FALSE(sent);
  EXPECT_EQ(text("SELECT NOTES FROM inv_notes"),
            "\r\nAttachments send: /tmp/a.pdf, \"/tmp/b, c.pdf\", \"/tmp/d \"\"e\"\".pdf\"");
  GLO.EMAILFILELIST = "";
  // Blanks count as no text, so with an empty attachment list there is nothing to record. The
  // single row counted below is the one from the call above.
  GLO.EMAILMESSAGETEXT = "   ";
  EXPECT_FALSE(booking::recordJobNote(5001, {}, sent));
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_notes"), 1);
}

TEST_F(JobNotesTest, NoteWindowSendsWithAttachmentsRecordsAndShowsItInTheHistory) {
  const std::string scan = file(dir / "scan \"1\".pdf", "PDFBYTES");
  const std::string photo = file(dir / "images" / "0" / "5" / "5001_1.jpg", "JPEG");
  putSetting("Job Images Folder", (dir / "images").string());
  putSetting("Job Signature Folder", "");
  // Four file dialogs follow but only two files are attached: the cancelled one adds nothing, and
  // the scan offered to AttachImages is turned down because it lies outside the images folder.
  script.expectWindow("Job Notes - Record to disk and Email")
      .check([](Window& w) {
        EXPECT_TRUE(w["AttachSignatures"].hidden) << "no signature folder set";
        EXPECT_FALSE(w["AttachImages"].hidden);
        EXPECT_EQ(std::string(GLO.EMAILSUBJECT.view()), "Job Number: 5001");
        EXPECT_EQ(std::string(GLO.EMAILFROM.view()), "office@firm.test");
      })
      .type("GLO:EMAILTO", "ops@client.test")
      .press("AttachAny")
      .answerFile(scan)
      .press("AttachAny")
      .answerFile(std::nullopt)
      .press("AttachImages")
      .answerFile(photo)
      .press("AttachImages")
      .answerFile(scan)
      .answer("Only files of the folder", Button::Ok)
      .type("GLO:EMAILMESSAGETEXT", "Delivered, see the scan.")
      .press("Record");
  JobNotes(5001);
  // Index 2 is the first AttachImages dialog, after the two of AttachAny. It must open in the
  // job's own image folder and offer only names that begin with the job number.
  ASSERT_EQ(script.dialogs.size(), 4u);
  EXPECT_EQ(script.dialogs[2].folder, (dir / "images" / "0" / "5").string());
  EXPECT_EQ(script.dialogs[2].filter, "This Job|5001*.*");
  // A name with double quotes stands in the list by the attachments field's one rule.
  const std::string list = "\"" + (dir / "scan \"\"1\"\".pdf").string() + "\", " + photo;
  EXPECT_EQ(text("SELECT CONCAT_WS('|', EMAILED_TO, NOTES) FROM inv_notes WHERE JOB_NO = 5001"),
            "ops@client.test|Delivered, see the scan.\r\nAttachments send: " + list);
  const auto mails = smtp().received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "Job Number: 5001");
  ASSERT_NE(mails[0].attachment("scan \"1\".pdf"), nullptr);
  EXPECT_EQ(mails[0].attachment("scan \"1\".pdf")->body, "PDFBYTES");
  ASSERT_NE(mails[0].attachment("5001_1.jpg"), nullptr);

  // The history lists the job's notes only, with the whole text of the chosen one.
  runOk("INSERT INTO inv_notes (JOB_NO, CREATED_BY, NOTES) VALUES (5002, 'OTHER', 'not this job')");
  script.expectWindow("Job Message History")
      .choose("List", 0)
      .check([&](Window& w) {
        const auto& rows = w.listOf(w["List"]).rows;
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(clip(rows[0].cells[3].text), "ops@client.test");
        EXPECT_EQ(w["INVN:NOTES"].value, "Delivered, see the scan.\r\nAttachments send: " + list);
      })
      .press("Close");
  JobNotesHistory(5001);
  expectCleanRun();
}

// "Record" records and sends what the window holds, so it waits while "To" holds text
// the window refused; the address picker reads no entry and opens meanwhile.
TEST_F(JobNotesTest, RecordWaitsForARefusedAddressWhileThePickerOpens) {
  // The control character makes the window refuse the address. The first message answers the
  // typing, the second the press of Record, which must leave the focus on the field and the table
  // empty. After the picker is cancelled the same window is still open, and a valid address lets
  // Record through.
  script.expectWindow("Job Notes - Record to disk and Email")
      .type("GLO:EMAILMESSAGETEXT", "Client rang.")
      .type("GLO:EMAILTO", "ops\x01@client.test")
      .answer("Invalid Entry", Button::Ok)
      .press("Record")
      .answer("Invalid Entry", Button::Ok)
      .check([this](Window& w) {
        EXPECT_EQ(w.control(w.focus).name, "GLO:EMAILTO");
        EXPECT_EQ(count("SELECT COUNT(*) FROM inv_notes"), 0);
      })
      .press("SelectTo")
      .expectWindow("Select Email Address")
      .press("Cancel")
      .expectWindow("Job Notes - Record to disk and Email")
      .type("GLO:EMAILTO", "ops@client.test")
      .press("Record");
  JobNotes(5001);
  expectCleanRun();
  // One message for each refusal and none for the last Record.
  EXPECT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(text("SELECT CONCAT_WS('|', EMAILED_TO, NOTES) FROM inv_notes"), "ops@client.test|Client rang.");
  EXPECT_EQ(smtp().received().size(), 1u);
}

TEST_F(JobNotesTest, ExitRecordsNothingAndTheJobFormOpensTheNotes) {
  // The job form stays open beneath the notes window, which is opened twice from it. Exit drops
  // the first text, and Record keeps the second even though the form itself is then cancelled.
  script.expectWindow("Changing a Job Record")
      .press("JobNotes")
      .expectWindow("Job Notes - Record to disk and Email")
      .type("GLO:EMAILMESSAGETEXT", "never kept")
      .press("Exit")
      .press("JobNotes")
      .type("GLO:EMAILMESSAGETEXT", "Client rang about the delivery.")
      .press("Record")
      .press("&Cancel");
  // The request has to be set before the call, as UPDATEINVSTD takes no arguments.
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(text("SELECT CONCAT_WS('|', JOB_NO, EMAILED_TO, NOTES) FROM inv_notes"),
            "5001||Client rang about the delivery.");
  EXPECT_TRUE(smtp().received().empty());
}

}  // namespace
