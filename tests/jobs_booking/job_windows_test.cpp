// The job form's smaller windows driven headless: the leg form, the audit view, the
// client e-mail address, the standard-charge picker, the external documents button and
// the form's field history.
#include <filesystem>
#include <fstream>

#include "jobs/booking/windows/booking_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/document_opener.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/mail/mail_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;
namespace fs = std::filesystem;

// Drives the job form's smaller windows without a screen by means of a script. Each test first
// queues the windows it expects, with what to type, press, answer and check, then sets
// GLOBALREQUEST where the window needs it and calls the window's procedure, which plays the
// script. expectCleanRun then confirms that the run matched, and the tests read the stored rows,
// the record buffers or the files to see what the window really did. The queue has to be complete
// before the procedure is called, because the call returns only when the window closes.
static auto* const jobWindowsTestEnv = ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_small"));

namespace {

class JobWindows : public BookingWindowTest {
 protected:
  void SetUp() override {
    BookingWindowTest::SetUp();
    runOk("DELETE FROM addchglist");
    // The counter starts above the job numbers 5001 to 5003 used here, so a number taken from it
    // cannot meet them.
    runOk("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 6000)");
    for (const char* town : {"CLAYTON", "DANDENONG"}) putTown(town);
  }
};

TEST_F(JobWindows, LegFormRefusesLowPositionsSavesANewLegAndLocksThePositionOnChange) {
  putJob(5001, [](auto&) {});
  script.expectWindow("Record Will Be Added")
      .check([](Window& w) {
        // The number is shown with blanks in front, so they are cut off before comparing. The 10
        // is the position passed to UpdateINV_FOJ as the proposal for the new leg.
        EXPECT_EQ(clip(w["FOJ:POSITION"].value.substr(w["FOJ:POSITION"].value.find_first_not_of(' '))), "10");
      })
      .type("FOJ:POSITION", "2")
      .answer("Position must a number greater than 2", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["FOJ:POSITION"].id); })
      .type("FOJ:POSITION", "15")
      .type("FOJ:TO_LOC", "CLAYTON")
      .press("&OK");
  ASSERT_EQ(ACCESS_INV_FOJ.tryPrimeRecord(), 0);
  GLOBALREQUEST = request::Insert;
  UpdateINV_FOJ(5001, 10);
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  // The D was never typed: the form or the priming of the record supplies the action of a new leg.
  EXPECT_EQ(text("SELECT CONCAT_WS('/', POSITION, TO_ACTION, TO_LOC) FROM inv_foj WHERE JOB_NO = 5001"),
            "15/D/CLAYTON");
  // The position can be typed while a leg is added but not once it is stored, so the same leg
  // opened for Change shows it read-only.
  script.expectWindow("Record Will Be Changed")
      .check([](Window& w) { EXPECT_TRUE(w["FOJ:POSITION"].readOnly); })
      .press("&Cancel");
  GLOBALREQUEST = request::Change;
  UpdateINV_FOJ(5001, 0);
  expectCleanRun();
}

// A common address has only three detail lines, so choosing a code replaces the suburb and DET1 to
// DET3 and must leave the leg's own TO_DET4 alone. The code field is a lookup, not part of the
// leg, and is blank again after use.
TEST_F(JobWindows, LegAddressCodeFromTheCommonAddressesKeepsTheFourthLine) {
  putJob(5001, [](auto&) {});
  runOk("DELETE FROM pudeladdr");
  runOk(
      "INSERT INTO pudeladdr (CODE, CLIENT_CODE, LOC, DET1, DET2, DET3) VALUES "
      "('DEPOT', '', 'DANDENONG', 'Main Depot', '1 Road St', 'Gate 2')");
  putLeg(5001, 10, [](auto& l) {
    l.TO_LOC = "OLD";
    l.TO_DET4 = "keep me";
  });
  script.expectWindow("Record Will Be Changed")
      .type("PUDEL_CODE", "DEPOT")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["FOJ:TO_LOC"].value), "DANDENONG");
        EXPECT_EQ(clip(w["FOJ:TO_DET3"].value), "Gate 2");
        EXPECT_EQ(clip(w["PUDEL_CODE"].value), "");
      })
      .press("&OK");
  GLOBALREQUEST = request::Change;
  UpdateINV_FOJ(5001, 0);
  expectCleanRun();
  EXPECT_EQ(text("SELECT CONCAT_WS('/', TO_LOC, TO_DET1, TO_DET4) FROM inv_foj WHERE JOB_NO = 5001"),
            "DANDENONG/Main Depot/keep me");
}

// With the job at status B the leg form still opens for Change, but its OK is disabled and Cancel
// is the way out.
TEST_F(JobWindows, LegOfABilledJobCanBeViewedButNotSaved) {
  putJob(5001, [](auto& j) { j.STATUS = "B"; });
  putLeg(5001, 10, [](auto&) {});
  script.expectWindow("Record Will Be Changed")
      .check([](Window& w) { EXPECT_TRUE(w["OK"].disabled); })
      .press("&Cancel");
  GLOBALREQUEST = request::Change;
  UpdateINV_FOJ(5001, 0);
  expectCleanRun();
}

TEST_F(JobWindows, AuditViewShowsOnlyTheJobsRowsInTheOrderWritten) {
  // The other job's row stands between the two of 5001, so a missing filter would show. The rows
  // share one date, so the date alone cannot settle their order.
  const char* rows[][3] = {
      {"5001", "SERVICE", "EXP"}, {"5002", "SERVICE", "OTHER JOB"}, {"5001", "WEIGHT", "12"}};
  for (const auto& r : rows)
    runOk(
        "INSERT INTO inv_audit (JOB_NO, AUD_DATE, CHANGED_BY, FIELD_CHANGED, VALUE_AFTER_CHANGE) "
        "VALUES (?, '2026-03-02', 'TESTER', ?, ?)",
        {std::string(r[0]), std::string(r[1]), std::string(r[2])});
  // 5003 has no audit rows and must give an empty list, not the rows of another job.
  for (const std::uint32_t job : {5001u, 5003u}) {
    SCOPED_TRACE(job);
    script.expectWindow("Job Audit of changes")
        .check([job](Window& w) {
          std::vector<std::string> shown;
          for (const auto& r : w.listOf(w["List"]).rows) shown.push_back(clip(r.cells[3].text));
          const std::vector<std::string> expected =
              job == 5001 ? std::vector<std::string>{"SERVICE", "WEIGHT"} : std::vector<std::string>{};
          EXPECT_EQ(shown, expected);
        })
        .press("Close");
    VIEWINVAUDIT(job);
  }
  expectCleanRun();
}

// The window changes INV.CLIENT_EMAIL_ADDR and writes nothing itself. The new address reaches the
// table only when the job is saved, so the row still holds the old one here.
TEST_F(JobWindows, EmailAddressWindowEditsTheBufferOnly) {
  putJob(5001, [](auto& j) { j.CLIENT_EMAIL_ADDR = "old@client.test"; });
  script.expectWindow("e-mail address")
      .check([](Window& w) { EXPECT_EQ(clip(w["INV:CLIENT_EMAIL_ADDR"].value), "old@client.test"); })
      .type("INV:CLIENT_EMAIL_ADDR", "new@client.test")
      .press("OK");
  Get_INV_email_address();
  expectCleanRun();
  EXPECT_EQ(INV.CLIENT_EMAIL_ADDR.clip(), "new@client.test");
  EXPECT_EQ(text("SELECT CLIENT_EMAIL_ADDR FROM inv WHERE JOB_NO = 5001"), "old@client.test");
}

TEST_F(JobWindows, StandardChargeFillsDescriptionAndFlagAndOnlyEmptyAmounts) {
  runOk(
      "INSERT INTO addchglist (DESCRIPTION, FUEL_SURCHARGE_FLAG, STANDARD_CHG, STANDARD_COST) "
      "VALUES ('Tailgate', 'Y', 25.00, 18.00)");
  putJob(5001, [](auto&) {});
  struct Case {
    const char* typedCharge;
    // Only amounts left blank are filled. With no charge typed the standard 25.00 goes in, while a
    // typed 30.00 stays; the cost is blank in both cases and becomes 18.00. The description
    // "typed" is replaced either way.
    const char* stored;
  } cases[] = {{"", "Tailgate/Y/25.00/18.00"}, {"30.00", "Tailgate/Y/30.00/18.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typedCharge);
    runOk("DELETE FROM inv_addc");
    script.expectWindow("Record Will Be Added")
        .type("INVA:DESCRIPTION", "typed")
        .type("INVA:CHARGE_AMT", c.typedCharge)
        .press("Select a Standard Charge")
        .expectWindow("Select Additional Charge")
        .choose("List", 0)
        .press("&Select")
        .expectWindow("Record Will Be Added")
        .press("&OK");
    ASSERT_EQ(ACCESS_INV_ADDC.tryPrimeRecord(), 0);
    GLOBALREQUEST = request::Insert;
    UpdateINV_ADDC(5001, 5);
    EXPECT_EQ(
        text("SELECT CONCAT_WS('/', DESCRIPTION, FUEL_SURCHARGE_FLAG, CHARGE_AMT, COST_AMT) FROM inv_addc"),
        c.stored);
  }
  expectCleanRun();
}

// "Select a Standard Charge" takes the charge typed before it puts the standard one
// where none is typed, so it waits while the charge holds text the form refused (told
// under the charge's own name, with the range its picture takes: no minus). Once the
// charge is mended to blank, the standard charge fills it, and OK stores it.
TEST_F(JobWindows, AStandardChargeWaitsForARefusedCharge) {
  runOk(
      "INSERT INTO addchglist (DESCRIPTION, FUEL_SURCHARGE_FLAG, STANDARD_CHG, STANDARD_COST) "
      "VALUES ('Tailgate', 'Y', 25.00, 18.00)");
  putJob(5001, [](auto&) {});
  runOk("DELETE FROM inv_addc");
  // The refusal is told twice, once when -5 is typed and again when the button is pressed. The
  // picker does not open, and the refused text stays in the field to be mended.
  script.expectWindow("Record Will Be Added")
      .type("INVA:CHARGE_AMT", "-5")
      .answer("Client Charge must be a number from 0 to 99999.99.", Button::Ok)
      .press("Select a Standard Charge")
      .answer("Client Charge must be a number from 0 to 99999.99.", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w["INVA:CHARGE_AMT"].value, "-5"); })
      .type("INVA:CHARGE_AMT", "")
      .press("Select a Standard Charge")
      .expectWindow("Select Additional Charge")
      .choose("List", 0)
      .press("&Select")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["INVA:CHARGE_AMT"].value)), "25.00"); })
      .press("&OK");
  ASSERT_EQ(ACCESS_INV_ADDC.tryPrimeRecord(), 0);
  GLOBALREQUEST = request::Insert;
  UpdateINV_ADDC(5001, 5);
  expectCleanRun();
  // Exactly the two refusals: once the charge is blank, the button and OK raise no further
  // message.
  EXPECT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(
      text("SELECT CONCAT_WS('/', DESCRIPTION, FUEL_SURCHARGE_FLAG, CHARGE_AMT, COST_AMT) FROM inv_addc"),
      "Tailgate/Y/25.00/18.00");
}

// Stands in for the desktop's opener. It notes each path and reports success, so a test can tell
// which documents would have been opened without starting a program.
class RecordingOpener : public DocumentOpener {
 public:
  bool open(const fs::path& p) override {
    opened.push_back(p);
    return true;
  }
  std::vector<fs::path> opened;
};

class ExternalDocuments : public JobWindows {
 protected:
  void SetUp() override {
    JobWindows::SetUp();
    // The process id keeps test programs running at the same time out of each other's folders.
    // Remains of an earlier run under the same id are cleared first, as an old file would change
    // which name is free.
    dir = fs::temp_directory_path() / ("vok_docs_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "client");
    fs::create_directories(dir / "scans");
    runOk("UPDATE custfile SET DOC_DIRECTORY = ? WHERE CLIENT_CODE = 'ACME'", {(dir / "client").string()});
    // Without a naming setting the long form is used, as in 5001_pod scan.final.pdf. The test of
    // the short names puts its own setting in afterwards.
    runOk("DELETE FROM systable");
    putJob(5001, [](auto&) {});
    setDocumentOpener(&opener);
  }
  void TearDown() override {
    // The opener is a member of the fixture, so the global pointer to it must be cleared before
    // the fixture goes.
    setDocumentOpener(nullptr);
    fs::remove_all(dir);
    JobWindows::TearDown();
  }
  std::string file(const fs::path& p, const std::string& bytes = "new") {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before its path is handed out.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Opens the job form on job 5001, presses "External Documents" with `chosen`, runs
  // `more` on the dialog's follow-up and cancels the form.
  template <class F>
  void pressDocuments(const std::string& chosen, F&& more) {
    // This only queues steps; nothing happens until UPDATEINVSTD runs. `more` must add its answers
    // between the chosen file and the closing Cancel, in the order the form will ask.
    script.expectWindow("Changing a Job Record").press("ExternalDocuments").answerFile(chosen);
    more(script);
    script.check([](Window&) {}).press("&Cancel");
    GLOBALREQUEST = request::Change;
    UPDATEINVSTD();
  }
  fs::path dir;
  RecordingOpener opener;
};

// 5001.PDF and 5001a.PDF are taken, so the third document becomes 5001b.PDF. It keeps its
// extension but loses the name Invoice, and the files already there are untouched. EXT_DOCS is
// checked in the buffer, because the form is cancelled afterwards.
TEST_F(ExternalDocuments, ShortNamesTakeTheFirstFreeLetterAndSetTheFlag) {
  putSetting("External Files Naming Format", "minimal");
  file(dir / "client" / "5001.PDF", "first");
  file(dir / "client" / "5001a.PDF", "second");
  const std::string chosen = file(dir / "scans" / "Invoice.PDF", "third");
  pressDocuments(chosen, [&](auto& s) {
    s.answer("Do you want to attach document " + chosen + " to this job?", Button::Yes).check([](Window&) {
      EXPECT_EQ(INV.EXT_DOCS.clip(), "Y");
    });
  });
  expectCleanRun();
  EXPECT_EQ(read(dir / "client" / "5001b.PDF"), "third");
  EXPECT_EQ(read(dir / "client" / "5001.PDF"), "first");
  ASSERT_FALSE(script.dialogs.empty());
  EXPECT_EQ(script.dialogs[0].title, "Job related files");
  EXPECT_EQ(script.dialogs[0].folder, (dir / "client").string());
  // The first 30 characters cover the whole first filter entry and the start of the next, enough
  // to show that the dialog begins with this job's files.
  EXPECT_EQ(script.dialogs[0].filter.substr(0, 30), "This Job Documents|5001*.*|All");
}

TEST_F(ExternalDocuments, LongNamesAskBeforeReplacingAndOwnDocumentsOpen) {
  file(dir / "client" / "5001_pod scan.final.pdf", "kept");
  const std::string chosen = file(dir / "scans" / "pod scan.final.pdf", "replacement");
  // The name with its job prefix is already in the client's folder, so a second question follows
  // the first. Answering No must leave the old file's contents as they were.
  pressDocuments(chosen, [&](auto& s) {
    s.answer("Do you want to attach document", Button::Yes)
        .answer("is already filed for this job", Button::No);
  });
  EXPECT_EQ(read(dir / "client" / "5001_pod scan.final.pdf"), "kept");
  EXPECT_TRUE(opener.opened.empty());
  // The job's own documents open through the desktop's opener; job 50012's do not count.
  const std::string own = (dir / "client" / "5001_pod scan.final.pdf").string();
  // A file already filed for the job is opened straight away, so no question is queued; one that
  // came up would spoil the clean run.
  pressDocuments(own, [](auto&) {});
  const std::string other = file(dir / "scans" / "50012.pdf");
  pressDocuments(other, [](auto& s) { s.answer("Do you want to attach document", Button::No); });
  expectCleanRun();
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], fs::path(own));
}

// The history holds what was saved, so it gives Mary and not the Fred that job 5001 had when it
// was opened. The value also replaces Bob for good, as OK stores it on job 5002.
TEST_F(JobWindows, JobFormFieldHistoryBringsBackTheLastSavedJobsValue) {
  putJob(5001, [](auto& j) { j.CONTACT = "Fred"; });
  script.expectWindow("Changing a Job Record").type("INV:CONTACT", "Mary").press("&OK");
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  putJob(5002, [](auto& j) { j.CONTACT = "Bob"; });
  script.expectWindow("Changing a Job Record")
      .key(Key::CtrlApostrophe, "INV:CONTACT")
      .check([](Window& w) { EXPECT_EQ(clip(w["INV:CONTACT"].value), "Mary"); })
      .press("&OK");
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(text("SELECT CONTACT FROM inv WHERE JOB_NO = 5002"), "Mary");
  EXPECT_EQ(script.opened().back().procedure, "UpdateINVstd");
}

}  // namespace
