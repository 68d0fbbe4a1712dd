// The job form's look-ups through the shared selection windows, and its buttons that
// open the job's sub-record windows; the notes window's address and message pickers.
#include "dictionary/library/glo.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/booking/windows/quote_printer.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "platform/base/text_util.h"
#include "platform/ui/procedure_registry.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

// Each test stores its rows, queues a script of expected windows, keystrokes and checks, and only
// then opens the form or the notes window, which plays the script until it closes. The job form is
// told what to do through globals: the job in INV and the request in GLOBALREQUEST. What the run
// left behind, such as script problems, the titles of opened windows or recorded calls, is checked
// afterwards. Tests that run the form several times with a script of their own swap the event
// source and put the previous one back.
static auto* const jobFormLinksTestEnv = ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_links"));

namespace {

class JobFormLinks : public BookingWindowTest {
 protected:
  void SetUp() override {
    BookingWindowTest::SetUp();
    // Set before any form opens, because the button test below expects Containers and Dimensions
    // to be usable.
    GLO.ENABLE_CONTAINERS = "Y";
    GLO.ENABLE_DIMENSIONS = "Y";
    putJob(5001, [](auto&) {});
  }
  // Takes no job number: the form works on the job INV holds at the call. It returns once the form
  // has closed, so the whole script, including the press that closes the form, must be queued
  // beforehand.
  void changeJob() {
    GLOBALREQUEST = request::Change;
    UPDATEINVSTD();
  }
  // An empty client makes the address common to all clients. A code may repeat under different
  // clients, and DET1 is built from the town, so "Acme Town" gives "Acme Town street".
  void putAddress(const char* code, const char* client, const char* loc) {
    runOk("INSERT INTO pudeladdr (CODE, CLIENT_CODE, LOC, DET1) VALUES (?, ?, ?, ?)",
          {code, client, loc, std::string(loc) + " street"});
  }
};

TEST_F(JobFormLinks, UnknownClientCodeOpensTheClientSelectionAndTakesTheChoice) {
  putClient("ZED", [](auto& c) { c.NAME = "Zed Couriers"; });
  script.expectWindow("Changing a Job Record")
      .type("INV:CLIENT_CODE", "Z")
      .expectWindow("Select Client")
      .check([](Window& w) {
        ASSERT_EQ(w.listOf(w["List"]).rows.size(), 1u);  // only codes beginning with "Z"
        EXPECT_EQ(clip(w.listOf(w["List"]).rows[0].cells[0].text), "ZED");
      })
      .choose("List", 0)
      .press("Select")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["INV:CLIENT_CODE"].value), "ZED");
        // The script never types the name, so seeing it here shows that the choice brought in the
        // client's details along with the code.
        EXPECT_EQ(clip(w["CST:NAME"].value), "Zed Couriers");
      })
      .type("INV:CLIENT_CODE", "NOBODY")
      .expectWindow("Select Client")
      .press("Cancel")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) { EXPECT_EQ(w.control(w.focus).name, "INV:CLIENT_CODE"); })
      .press("&Cancel");
  changeJob();
  expectCleanRun();
}

TEST_F(JobFormLinks, AddressCodeNotFoundOpensTheAddressSelection) {
  // Of these three rows the picker should offer two for job 5001: the common DEPOT and ACME's
  // HOME. That leaves a single HOME to choose by its text.
  putAddress("DEPOT", "", "Common Town");
  putAddress("HOME", "ACME", "Acme Town");
  putAddress("HOME", "OTHER", "Other Town");
  script.expectWindow("Changing a Job Record")
      .type("PU_CODE", ".")
      .expectWindow("Select Pickup/Delivery details")
      .check([](Window& w) {
        // The common addresses and the job client's, never another client's.
        EXPECT_EQ(w.listOf(w["List"]).rows.size(), 2u);
      })
      .chooseText("List", "HOME")
      .press("Select")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) {
        // Both HOME rows share their code, so only the town tells whether the right client's
        // address was taken.
        EXPECT_EQ(clip(INV.FR_LOC.view()), "Acme Town");
        // The code entry only finds an address; it is empty again once the address is filled in.
        EXPECT_EQ(clip(w["PU_CODE"].value), "");
      })
      .type("DEL_CODE", "DEPOT")  // found at once: no selection window
      .check([](Window&) { EXPECT_EQ(clip(INV.TO_LOC.view()), "Common Town"); })
      .press("&Cancel");
  changeJob();
  expectCleanRun();
  // A return to a window already open adds no title, so the form is listed once although the
  // script expects it twice. DEPOT, found directly, adds none.
  EXPECT_EQ(script.titles(),
            (std::vector<std::string>{"Changing a Job Record", "Select Pickup/Delivery details"}));
}

TEST_F(JobFormLinks, ServiceAndTownLookUpsReplaceTheEntryWithTheChoice) {
  runOk("INSERT INTO service (SERVICE, DESCR) VALUES ('OVN', 'Overnight')");
  runOk("INSERT INTO locfile (LOC) VALUES ('Springfield')");
  script.expectWindow("Changing a Job Record")
      .type("INV:SERVICE", "O")
      .expectWindow("Select Service Code")
      .choose("List", 0)
      .press("Select")
      .expectWindow("Changing a Job Record")
      .type("INV:TO_LOC", "Spr")
      .expectWindow("City/Town/Suburb File")
      .choose("List", 0)
      .press("Select")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["INV:SERVICE"].value), "OVN");
        EXPECT_EQ(clip(w["INV:TO_LOC"].value), "Springfield");
      })
      .type("INV:FR_LOC", "Springfield")  // found: no window
      .press("&Cancel");
  changeJob();
  expectCleanRun();
  EXPECT_EQ(script.titles(), (std::vector<std::string>{"Changing a Job Record", "Select Service Code",
                                                       "City/Town/Suburb File"}));
}

// The leave caption must match the window's own button, ampersand included: one window closes with
// "Close", another with "&Close".
struct ButtonCase {
  const char* button;
  const char* title;
  const char* leave;
};

TEST_F(JobFormLinks, SubRecordButtonsOpenTheirWindows) {
  const ButtonCase cases[] = {{"References", "References", "Close"},
                              {"PodSignatures", "POD Signatures", "&Cancel"},
                              {"Images", "Job Images", "&Cancel"},
                              {"Dimensions", "Job Dimensions", "&Close"},
                              {"Containers", "Containers", "Close"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // A script for each button keeps its problems and titles apart from those of the other passes.
    ScriptedEventSource s;
    EventSource* previous = setEventSource(&s);
    s.expectWindow("Changing a Job Record")
        .check([&c](Window& w) { EXPECT_TRUE(w[c.button].usable()); })
        .press(c.button)
        .expectWindow(c.title)
        .press(c.leave)
        .expectWindow("Changing a Job Record")
        .press("&Cancel");
    // Reads the stored job again, so no pass starts from what the previous form left in INV.
    loadJob(5001);
    changeJob();
    // The event source is held by pointer and s ends with this pass, so the previous one must be
    // back before then.
    setEventSource(previous);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(s.titles(), (std::vector<std::string>{"Changing a Job Record", c.title}));
  }
}

// "External Carrier Details" opens the carrier invoices (kept by the back-office library,
// found by its name) for the job on show, with the form's screen taken in first.
TEST_F(JobFormLinks, ExternalCarrierDetailsOpensTheCarrierInvoicesOfTheJob) {
  std::vector<std::string> asked;
  // The procedure only records its argument and opens no window, so the script goes straight on to
  // Cancel on the form.
  registerProcedure("BROWSEINV_CARRINV", [&asked](const std::string& job) { asked.push_back(job); });
  script.expectWindow("Changing a Job Record")
      .check([](Window& w) { EXPECT_TRUE(w["CarrierDetails"].usable()); })
      .press("CarrierDetails")
      .press("&Cancel");
  changeJob();
  // The registered procedure refers to the local vector, so it must be gone before the test
  // returns.
  unregisterProcedure("BROWSEINV_CARRINV");
  expectCleanRun();
  EXPECT_EQ(asked, (std::vector<std::string>{"5001"}));
}

TEST_F(JobFormLinks, NotesPickersOpenTheAddressAndMessageWindows) {
  for (const char* button : {"SelectTo", "SelectCC", "SelectBCC"}) {
    SCOPED_TRACE(button);
    script.expectWindow("Job Notes - Record to disk and Email")
        .press(button)
        .expectWindow("Select Email Address")
        .press("Cancel")
        .expectWindow("Job Notes - Record to disk and Email")
        .press("Exit");
    JobNotes(5001);
  }
  script.expectWindow("Job Notes - Record to disk and Email")
      .type("GLO:EMAILMESSAGETEXT", "typed first")
      .press("SelectMessage")
      .expectWindow("Select Predefined Email Message")
      .press("&Cancel")
      .expectWindow("Job Notes - Record to disk and Email")
      .check([](Window& w) { EXPECT_EQ(clip(w["GLO:EMAILMESSAGETEXT"].value), "typed first"); })
      .press("Exit");
  JobNotes(5001);
  expectCleanRun();
  // Four separate calls of JobNotes, each opening the notes window and one picker, give eight
  // titles in the shared script.
  EXPECT_EQ(script.titles(), (std::vector<std::string>{
                                 "Job Notes - Record to disk and Email", "Select Email Address",
                                 "Job Notes - Record to disk and Email", "Select Email Address",
                                 "Job Notes - Record to disk and Email", "Select Email Address",
                                 "Job Notes - Record to disk and Email", "Select Predefined Email Message"}));
}

}  // namespace

TEST_F(JobFormLinks, PrintQuoteButtonPrintsThroughTheInstalledQuote) {
  // This changes only the stored row, not INV, so each pass loads the job before opening the form.
  runOk("UPDATE inv SET STATUS = 'Q' WHERE JOB_NO = 5001");
  // Being static, the vector can be used by the printer without a capture. It also outlives the
  // test, hence the clear for a repeated run in one process.
  static std::vector<std::uint32_t> printed;
  printed.clear();
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    booking::QuotePrinter printer = [](std::uint32_t job) { printed.push_back(job); };
    booking::setQuotePrinter(installed ? printer : nullptr);
    ScriptedEventSource s;
    EventSource* previous = setEventSource(&s);
    s.expectWindow("Changing a Job Record").check([installed](Window& w) {
      EXPECT_EQ(w["PrintQuote"].usable(), installed);
    });
    // Pressed only in the pass where the button is usable, so the two passes together print job
    // 5001 exactly once.
    if (installed) s.press("PrintQuote");
    s.press("&Cancel");
    loadJob(5001);
    changeJob();
    setEventSource(previous);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  // The printer is set outside the fixture and would otherwise stay installed for later tests.
  booking::setQuotePrinter(nullptr);
  EXPECT_EQ(printed, (std::vector<std::uint32_t>{5001}));
}
