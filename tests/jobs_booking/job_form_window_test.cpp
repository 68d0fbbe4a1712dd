// The job form and its windows driven headless through the scripted event source.
#include "jobs/booking/job_form_state.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_save.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/field_history.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/unsaved_windows.h"
#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_booking/operator_desk.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const jobFormWindowTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_window"));

namespace {

class JobFormWindow : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    ErrorManager::current()->setSink(nullptr);
    installMessageWindows();
    previous_ = setEventSource(&script);
    putClient("ACME", [](auto& c) { c.NAME = "Acme Freight"; });
    runOk("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 6000)");
    for (const std::int16_t driver : {7, 8}) putCurrentDriver(driver);
  }
  void TearDown() override {
    setEventSource(previous_);
    BookingTest::TearDown();
  }
  void expectCleanRun() {
    EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
    EXPECT_TRUE(script.finished());
  }
  ScriptedEventSource script;

 private:
  EventSource* previous_ = nullptr;
};

TEST_F(JobFormWindow, NewJobWithAnExtraChargeAndADriverIsPricedCostedAndSaved) {
  script.expectWindow("Adding a Job Record")
      .check([](Window&) { EXPECT_EQ(INV.JOB_NO, 6001u); })
      .type("INV:CLIENT_CODE", "ACME")
      .press("INV:QUOTED_JOB")
      .type("INV_CHG_EXFUEL", "100.00")
      .type("INV:JOB_DATE", "02/03/2026")
      .type("INV:TO_TIME", "15:30")
      .press("AdditionalCharges")
      .expectWindow("Additional Job Charges")
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("INVA:DESCRIPTION", "Tailgate")
      .type("INVA:CHARGE_AMT", "12.00")
      .press("OK")
      .expectWindow("Additional Job Charges")
      .press("Close")
      .press("DriverAdd")
      .expectWindow("Adding a Job Driver Line")
      .type("INVD:DRIVER_CODE", "7")
      .type("INVD:PAY_OVERRIDE", "40.00")
      .press("OK")
      .press("Calculate")
      .check([](Window&) {
        EXPECT_EQ(INV.ADDITIONAL_CHGS.value(), dec("12.00"));
        EXPECT_EQ(INV.INV_CHG.value(), dec("112.00"));
        EXPECT_EQ(INV.INV_COST.value(), dec("40.00"));
      })
      .press("&OK")
      .answer("This job has no delivery suburb or address, no weight and no reference.", Button::Yes);
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(text("SELECT CONCAT_WS('/', JOB_NO, CLIENT_CODE, INV_CHG, ADDITIONAL_CHGS, INV_COST, BOOKED_BY) "
                 "FROM inv"),
            "6001/ACME/112.00/12.00/40.00/TESTER");
  EXPECT_EQ(text("SELECT CONCAT_WS('/', LINE_NO, CHARGE_AMT) FROM inv_addc WHERE JOB_NO = 6001"), "5/12.00");
  EXPECT_EQ(text("SELECT JOB_REVENUE FROM inv_driv WHERE JOB_NO = 6001 AND DRIVER_CODE = 7"), "112.00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE FIELD_CHANGED = 'Add Driver to Job'"
                  " AND VALUE_AFTER_CHANGE = 'Driver: 7'"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers WHERE JOB_NO = 6001 AND ACTION = 'DELIVERY'"), 1);
}

// A job the save would take without a place to go or a weight is saved only when the
// clerk says so: the form names what is missing (the reference too, then); No keeps the
// form open with the cursor in the first of them. A change asks only about what the job
// had when it opened.
TEST_F(JobFormWindow, AJobWithoutDestinationWeightOrReferenceIsSavedOnlyWhenConfirmed) {
  script.expectWindow("Adding a Job Record")
      .type("INV:CLIENT_CODE", "ACME")
      .type("INV:WEIGHT", "0")
      .press("&OK")
      .answer("This job has no delivery suburb or address, no weight and no reference.|Save it as it is?",
              Button::No)
      .check([](Window& w) {
        EXPECT_EQ(w.control(w.focus).name, "INV:TO_LOC");
        EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
      })
      .type("INV:TO_DET1", "12 Dock Road")
      .type("INV:WEIGHT", "5")
      .press("&OK");  // no reference alone is not asked about
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(text("SELECT CONCAT_WS('/', JOB_NO, TO_DET1, WEIGHT, REFERENCE) FROM inv"),
            "6001/12 Dock Road/5.0/");
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Confirm");

  // Changed without a reference as it was booked: nothing new is missing, nothing asked.
  // Taking the weight away asks again.
  script.expectWindow("Changing a Job Record")
      .type("INV:CONTACT", "Sam")
      .press("&OK")
      .expectWindow("Changing a Job Record")
      .type("INV:WEIGHT", "0")
      .press("&OK")
      .answer("This job has no weight.|Save it as it is?", Button::No)
      .check([](Window& w) { EXPECT_EQ(w.control(w.focus).name, "INV:WEIGHT"); })
      .press("&Cancel");
  for (int i = 0; i < 2; ++i) {
    INV = {};
    INV.JOB_NO = 6001;
    ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
    GLOBALREQUEST = request::Change;
    UPDATEINVSTD();
  }
  expectCleanRun();
  EXPECT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(text("SELECT CONCAT_WS('/', CONTACT, WEIGHT) FROM inv WHERE JOB_NO = 6001"), "Sam/5.0");
}

// Asked to close because the program closes, a form holding changes stays open as its
// close box leaves it, which calls the program's close off: a typed value, text still
// being typed (its entry not left), or text the form refused though the job is unchanged. A new form holding
// nothing closes without a word and gives its number back.
TEST_F(JobFormWindow, ClosingWithTheProgramStopsAtAChangedForm) {
  auto watch = std::make_shared<ui::CloseWatch>();
  ui::ThreadContext::current().setCloseWatch(watch);
  auto closeWithProgram = [](Window&) {
    ui::postEvent(ui::currentThreadNo(), ui::WindowManager::programClosing());
  };
  struct Change {
    const char* field;
    const char* typed;
    const char* refusal;  // none when the form takes it
    bool left = true;     // false: still being typed, the entry not left
  } changes[] = {{"INV:CLIENT_CODE", "ACME", nullptr},
                 {"INV:ITEMS", "1,5", "Items/Parcels must be a whole number from 0 to 32767."},
                 {"INV:FR_DET1", "1 Pick St", nullptr, false}};
  for (const Change& c : changes) {
    script.expectWindow("Adding a Job Record").focus(c.field);
    if (c.left)
      script.type(c.field, c.typed);
    else
      script.typeWithoutLeaving(c.field, c.typed);
    if (c.refusal) script.answer(c.refusal, Button::Ok);
    script.check(closeWithProgram)
        .waitPosted(std::chrono::seconds(5))
        .answer("Please use the \"OK\" or \"Cancel\" button.", Button::Ok)
        .check([&](Window& w) {
          EXPECT_EQ(w.title, "Adding a Job Record");
          EXPECT_EQ(clip(w[c.field].value), c.typed);
          EXPECT_TRUE(watch->calledOff) << c.field;
          watch->calledOff = false;
        })
        .press("&Cancel")
        .answer("Warning", Button::Ok);
    GLOBALREQUEST = request::Insert;
    UPDATEINVSTD();
    EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  }
  script.expectWindow("Adding a Job Record").check(closeWithProgram).waitPosted(std::chrono::seconds(5));
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  ui::ThreadContext::current().setCloseWatch(nullptr);
  // The request waits for the thread's next window (this thread has none to come).
  EXPECT_TRUE(ui::ThreadContext::current().takeProgramCloseWaiting());
  expectCleanRun();
  EXPECT_FALSE(watch->calledOff);
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(script.messages().size(), 7u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
}

// A form tells the frame while it holds changes the clerk has not saved; when the
// program is closed over them it closes without asking and gives the new number back.
TEST_F(JobFormWindow, UnsavedChangesAreKnownToTheFrameAndDroppedWhenItClosesOverThem) {
  std::vector<std::string> before, after;
  script.expectWindow("Adding a Job Record")
      .check([&](Window&) { before = ui::unsavedWindows(); })
      .type("INV:CLIENT_CODE", "ACME")
      .check([&](Window&) {
        after = ui::unsavedWindows();
        ui::setClosingOverChanges(true);
      })
      .close();
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  ui::setClosingOverChanges(false);
  expectCleanRun();
  EXPECT_TRUE(before.empty());
  EXPECT_EQ(after, (std::vector<std::string>{"Adding a Job Record"}));
  EXPECT_TRUE(ui::unsavedWindows().empty());  // closed: nothing held any more
  EXPECT_TRUE(script.messages().empty());     // nothing asked
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM unused_num_pool"), 1);  // 6001 given back
}

// The form shows the job number as the digits the clerk quotes on the phone (no
// thousands separator, even past 999) and the job date as dd/mm/yyyy; the billed
// invoice number likewise, blank while the job is not billed.
// Items/Parcels takes what its picture shows, a count without a sign; text it refuses
// keeps the cursor. The Tab that left the entry ("1,5") does not carry the cursor into
// Weight, so the key pressed next (Ctrl+', the field's value in the last job saved)
// works on the items: the weight stays as typed and the entry as typed until mended.
TEST_F(JobFormWindow, ARefusedItemsCountKeepsTheCursorAndAMinusIsRefused) {
  dict::INV_Record lastSaved{};
  lastSaved.WEIGHT = dec("99.0");
  ui::fieldHistory("UpdateINVstd", dict::INV_meta).assign(&lastSaved);
  const char* refusal = "Items/Parcels must be a whole number from 0 to 32767.";
  script.expectWindow("Adding a Job Record")
      .type("INV:CLIENT_CODE", "ACME")
      .type("INV:TO_DET1", "12 Dock Road")
      .type("INV:WEIGHT", "12.5")
      .focus("INV:ITEMS")
      .type("INV:ITEMS", "1,5")
      .answer(refusal, Button::Ok)
      .focus("INV:WEIGHT")  // the Tab that left the entry, queued behind the text
      .key(Key::CtrlApostrophe)
      .check([](Window& w) {
        EXPECT_EQ(w.control(w.focus).name, "INV:ITEMS");
        EXPECT_EQ(w["INV:ITEMS"].value, "1,5");
        EXPECT_EQ(clip(left(w["INV:WEIGHT"].value)), "12.5");
      })
      .type("INV:ITEMS", "-5")
      .answer(refusal, Button::Ok)
      .type("INV:ITEMS", "15")
      .focus("INV:WEIGHT")  // a mended entry lets the cursor go
      .check([](Window& w) { EXPECT_EQ(w.control(w.focus).name, "INV:WEIGHT"); })
      .press("&OK");
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(text("SELECT CONCAT_WS('/', ITEMS, WEIGHT) FROM inv"), "15/12.5");
}

// The channel number entry takes what the field's rule lets the job store (0 to 4), not
// what its byte or picture could hold: 255 is refused as typed, naming that range, and a
// channel it takes is saved.
TEST_F(JobFormWindow, TheChannelNumberTakesOnlyTheChannelsTheJobMayStore) {
  putJob(106002, [](auto&) {});
  const char* refusal = "Channel Number must be a whole number from 0 to 4.";
  script.expectWindow("Changing a Job Record")
      .type("INV:CHANNEL_NUM", "255")
      .answer(refusal, Button::Ok)
      .type("INV:CHANNEL_NUM", "5")
      .answer(refusal, Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.control(w.focus).name, "INV:CHANNEL_NUM"); })
      .type("INV:CHANNEL_NUM", "4")
      .press("&OK");
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(text("SELECT CHANNEL_NUM FROM inv WHERE JOB_NO = 106002"), "4");
}

// A job stored with a channel its rule refuses (booked from a template under the
// template's former rule, 0 to 9) opens as stored; OK names the field and the range it
// takes, never an error number, and the job saves once the channel is mended.
TEST_F(JobFormWindow, ASaveAFieldRuleRefusesNamesTheFieldAndItsRange) {
  putJob(106003, [](auto& j) { j.CHANNEL_NUM = 7; });
  script.expectWindow("Changing a Job Record")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["INV:CHANNEL_NUM"].value)), "7"); })
      .press("&OK")
      .answer("Warning", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.title, "Changing a Job Record"); })
      .type("INV:CHANNEL_NUM", "2")
      .press("&OK");
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages().front().text, "The value of Channel Number must be in range 0 .. 4.");
  EXPECT_EQ(text("SELECT CHANNEL_NUM FROM inv WHERE JOB_NO = 106003"), "2");
}

TEST_F(JobFormWindow, JobNumberWithoutSeparatorsAndJobDateAsDayMonthYear) {
  putJob(106001, [](auto& j) { j.JOB_DATE = day(2026, 12, 13); });
  script.expectWindow("View Record")
      .check([](Window& w) {
        EXPECT_EQ(clip(left(w["INV:JOB_NO"].value)), "106001");
        EXPECT_EQ(w["INV:JOB_DATE"].value, "13/12/2026");
        EXPECT_EQ(clip(w["INV:INVOICE_BILLED"].value), "");
      })
      .press("&Cancel");
  GLOBALREQUEST = request::View;
  UPDATEINVSTD();
  expectCleanRun();
}

// One picture, one text: an entry on a job's field and a list column of the same field
// through the same picture show the same text, for the pictures the job windows declare
// (job numbers with and without grouping, the date styles, money and times).
TEST_F(JobFormWindow, EntryAndListColumnShowAFieldAsItsPictureWritesIt) {
  putJob(106001, [](auto& j) {
    j.JOB_DATE = day(2026, 12, 5);
    j.INV_CHG = dec("1234.5");
    j.GST_AMT = dec("-5");
    j.TIME_READY = Time::fromHms(9, 5, 42);
  });
  using R = dict::INV_Record;
  struct Case {
    const char* field;
    table::MemberField member;
    const char* picture;
    const char* shows;
  } cases[] = {
      {"JOB_NO", &R::JOB_NO, "@n_10", "    106001"},
      {"JOB_NO", &R::JOB_NO, "@n13", "      106,001"},
      {"INVOICE_BILLED", &R::INVOICE_BILLED, "@n_10b", "          "},
      {"JOB_DATE", &R::JOB_DATE, "@D6", "05/12/2026"},
      {"JOB_DATE", &R::JOB_DATE, "@d6b", "05/12/2026"},
      {"JOB_DATE", &R::JOB_DATE, "@D5-", "05-12-26"},
      {"JOB_DATE", &R::JOB_DATE, "@D5", "05/12/26"},
      {"JOB_DATE", &R::JOB_DATE, "@d17", "05/12/2026"},
      {"JOB_DATE", &R::JOB_DATE, "@D10-", "2026-12-05"},
      {"DATE_BILLED", &R::DATE_BILLED, "@d6b", ""},
      {"INV_CHG", &R::INV_CHG, "@n9.2", " 1,234.50"},
      {"INV_CHG", &R::INV_CHG, "@n$10.2", " $1,234.50"},
      {"INV_CHG", &R::INV_CHG, "@n_10.2", "   1234.50"},
      {"GST_AMT", &R::GST_AMT, "@n-10.2", "     -5.00"},
      {"GST_AMT", &R::GST_AMT, "@n10.2-", "     5.00-"},
      {"TIME_READY", &R::TIME_READY, "@T1", "09:05"},
      {"TIME_READY", &R::TIME_READY, "@T4", "09:05:42"},
  };
  for (const Case& c : cases) {
    Window w("Pictures", {0, 0, 200, 100});
    Control& entry =
        w.entry("Entry", Binding::fieldNamed(ACCESS_INV.meta(), ACCESS_INV.buffer(), c.field), c.picture);
    SqlList rows(w, w.list("List"), ACCESS_INV, "INV");
    const int jobNo = rows.addSelectField(&R::JOB_NO, R::JOB_NO_KEY);
    rows.addColumn("Shown", std::string_view(c.field) == "JOB_NO" ? jobNo : rows.addSelectField(c.member),
                   c.picture);
    rows.setWhereText("INV.JOB_NO = ?", {106001});
    ASSERT_TRUE(rows.load()) << c.picture;
    w.display(entry);
    EXPECT_EQ(entry.value, c.shows) << c.field << " " << c.picture;
    const auto& shown = w.listOf(w["List"]).rows;
    ASSERT_EQ(shown.size(), 1u) << c.picture;
    EXPECT_EQ(shown[0].cells.at(0).text, c.shows) << c.field << " " << c.picture;
  }
}

// A billed job opens with its writing buttons disabled, each saying why in its tip;
// the buttons that only read stay usable.
TEST_F(JobFormWindow, ABilledJobsDisabledButtonsSayWhy) {
  putJob(6200, [](auto& j) {
    j.STATUS = "B";
    j.DATE_BILLED = day(2026, 3, 31);
  });
  script.expectWindow("Changing a Job Record")
      .check([](Window& w) {
        for (const char* name : {"OK", "MovePickup", "DriverAdd", "DriverDelete"}) {
          EXPECT_TRUE(w[name].disabled) << name;
          EXPECT_EQ(w[name].disabledWhy, booking::kBilledJobWhy) << name;
        }
        EXPECT_FALSE(w["DriverEdit"].disabled);
        EXPECT_FALSE(w["Cancel"].disabled);
        EXPECT_EQ(w["Cancel"].disabledWhy, "");
      })
      .press("&Cancel");
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
}

TEST_F(JobFormWindow, CancelOnANewJobGivesTheNumberBack) {
  script.expectWindow("Adding a Job Record")
      .press("&Cancel")
      .answer("You have decided not to create the job", Button::Ok)
      .expectWindow("Adding a Job Record")
      .press("&Cancel")
      .answer("You have decided not to create the job", Button::Ok);
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  expectCleanRun();
  // Both forms showed the same number: the first was given back and taken again.
  const auto titles = script.opened();
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM unused_num_pool"), 1);
}

// A new job opened after viewing another shows no client until one is typed: nothing of
// the job viewed before stays under the empty Client Code. The form starts in the Client
// Code, not in the read-only Job Number, and Esc cancels it as Cancel does.
TEST_F(JobFormWindow, ANewJobShowsNoEarlierClientStartsInClientCodeAndEscCancels) {
  runOk("UPDATE custfile SET PHONE = '02 9999 0000' WHERE CLIENT_CODE = 'ACME'");
  putJob(6100, [](auto& j) { j.CLIENT_CODE = "ACME"; });
  script.expectWindow("View Record")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["CST:NAME"].value), "Acme Freight");
        EXPECT_EQ(clip(w["CST:PHONE"].value), "02 9999 0000");
      })
      .press("&Cancel")
      .expectWindow("Adding a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["CST:NAME"].value), "");
        EXPECT_EQ(clip(w["CST:PHONE"].value), "");
        EXPECT_EQ(w.control(w.focus).name, "INV:CLIENT_CODE");
      })
      .key(Key::Esc)
      .answer("You have decided not to create the job", Button::Ok);
  INV = {};
  INV.JOB_NO = 6100;
  ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
  GLOBALREQUEST = request::View;
  UPDATEINVSTD();
  INV = {};
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO <> 6100"), 0);
}

TEST_F(JobFormWindow, DeleteRequestCancelsTheJobWithItsReason) {
  putJob(6100, [](auto&) {});
  putLeg(6100, 10, [](auto&) {});
  script.expectWindow("Job Cancellation Reason")
      .type("CANCELLATION_REASON", "booked twice")
      .press("OK")
      .answer("Job has been cancelled.", Button::Ok);
  GLOBALREQUEST = request::Delete;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(
      text("SELECT CONCAT_WS('/', REASON_FOR_CANCELLATION, CANCELLED_BY) FROM inv_can WHERE JOB_NO = 6100"),
      "booked twice/TESTER");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj WHERE JOB_NO = 6100"), 0);
}

TEST_F(JobFormWindow, DriverLineDeleteAuditsOnlyWhenTheLineIsDeleted) {
  putJob(6200, [](auto&) {});
  putDriverLine(6200, 7);
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "declined");
    INV_DRIV.JOB_NO = 6200;
    INV_DRIV.DRIVER_CODE = 7;
    INV_DRIV.TRUCK_REG.clear();
    ASSERT_EQ(ACCESS_INV_DRIV.tryFetch(dict::INV_DRIV_Record::JOB_NO_KEY), 0);
    script.answer("Confirm Delete", confirm ? Button::Yes : Button::No);
    GLOBALREQUEST = request::Delete;
    UpdateINV_DRIV();
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE FIELD_CHANGED = 'Delete Driver from Job'"
                    " AND VALUE_BEFORE_CHANGE = 'Driver: 7'"),
              confirm ? 1 : 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv"), confirm ? 0 : 1);
  }
  expectCleanRun();
}

// A driver added on the form stays on the form until OK: the database has no line and
// no audit row meanwhile, Cancel leaves none, OK writes both.
TEST_F(JobFormWindow, DriverAddedOnTheFormIsWrittenOnlyByTheSave) {
  putJob(6300, [](auto& j) {
    j.QUOTED_JOB = "Y";
    j.INV_CHG = dec("80.00");
  });
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "OK" : "Cancel");
    auto nothingStored = [](Window& w) {
      EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv"), 0);
      EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit"), 0);
      const ListModel& drivers = w.listOf(w["DriverList"]);
      ASSERT_EQ(drivers.rows.size(), 1u);
      EXPECT_EQ(drivers.rows[0].cells[0].text, "      7");
      EXPECT_EQ(INV.TIME_DESPATCHED.empty(), false) << "the form shows the job despatched";
    };
    script.expectWindow("Changing a Job Record")
        .press("DriverAdd")
        .expectWindow("Adding a Job Driver Line")
        .type("INVD:DRIVER_CODE", "7")
        .press("OK")
        .expectWindow("Changing a Job Record")
        .check(nothingStored)
        .press(save ? "&OK" : "&Cancel");
    loadJob(6300);
    GLOBALREQUEST = request::Change;
    UPDATEINVSTD();
    expectCleanRun();
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv"), save ? 1 : 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE FIELD_CHANGED = 'Add Driver to Job'"),
              save ? 1 : 0);
    EXPECT_EQ(text("SELECT IFNULL(MAX(JOB_REVENUE), '-') FROM inv_driv"), save ? "80.00" : "-");
    EXPECT_EQ(text("SELECT TIME_DESPATCHED IS NULL FROM inv"), save ? "0" : "1");
  }
}

// Another operator saves the job while this form is open: OK is refused with the
// message, the form shows the job as it is now and stays open.
TEST_F(JobFormWindow, SaveOverAnotherOperatorsChangeIsRefusedAndTheJobShownAgain) {
  putControl([](auto& c) {
    c.GST_START_DATE1 = day(2000, 1, 1);
    c.GST_PERCENT1 = dec("10.00");
  });
  putJob(6400, [](auto& j) {
    j.QUOTED_JOB = "Y";
    j.INV_CHG = dec("100.00");
    j.GST_AMT = dec("10.00");
  });
  Desk other;
  script.expectWindow("Changing a Job Record")
      .type("INV_CHG_EXFUEL", "150.00")
      .check([&](Window&) {
        other.run([] {
          INV = {};
          INV.JOB_NO = 6400;
          ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
          booking::JobFormState form;
          form.request = booking::Request::Change;
          booking::takeOpeningCopy(form);
          EXPECT_EQ(booking::okJob(form, dec("200.00")), booking::SaveOutcome::Saved);
        });
      })
      .press("&OK")
      .answer(booking::kRecordChangedText, Button::Ok)
      .expectWindow("Changing a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(INV.INV_CHG.value(), dec("200.00"));
        EXPECT_NE(w["INV_CHG_EXFUEL"].value.find("200.00"), std::string::npos) << w["INV_CHG_EXFUEL"].value;
      })
      .press("&Cancel");
  loadJob(6400);
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(text("SELECT INV_CHG FROM inv WHERE JOB_NO = 6400"), "200.00");
}

// A driver taken off on the form, and another's pay changed, reach the database only
// with the save: the removed line is deleted there with its audit row.
TEST_F(JobFormWindow, DriverRemovedAndChangedOnTheFormAreWrittenByTheSave) {
  putJob(6500, [](auto& j) {
    j.QUOTED_JOB = "Y";
    j.INV_CHG = dec("90.00");
    j.TIME_DESPATCHED = hm(9, 0);
  });
  putDriverLine(6500, 7);
  putDriverLine(6500, 8);
  script.expectWindow("Changing a Job Record")
      .press("DriverDelete")
      .answer("Are you sure you want to delete the highlighted record?", Button::Yes)
      .expectWindow("Changing a Job Record")
      .press("DriverEdit")
      .expectWindow("Changing a Job Driver Line")
      .type("INVD:PAY_OVERRIDE", "25.00")
      .press("OK")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = 6500"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit"), 0);
        const ListModel& drivers = w.listOf(w["DriverList"]);
        ASSERT_EQ(drivers.rows.size(), 1u);
        EXPECT_EQ(drivers.rows[0].cells[0].text, "      8");
      })
      .press("&OK");
  loadJob(6500);
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT_WS('/', DRIVER_CODE, PAY_OVERRIDE, JOB_REVENUE)) FROM inv_driv"),
            "8/25.00/90.00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE FIELD_CHANGED = 'Delete Driver from Job'"
                  " AND VALUE_BEFORE_CHANGE = 'Driver: 7'"),
            1);
}

// The office takes the line of the driver who holds a job off on the job form: the save
// leaves the job as the desk's take-off of its last holder does. Waiting for its pick-up,
// it is back on the board and a "Message Only" driver's line goes with his (the office is
// told), so no driver is left with the whole charge of a job nobody despatched. The form's
// list says which line holds nothing.
TEST_F(JobFormWindow, TakingTheLastHolderOffOnTheFormTakesTheMessageOnlyDriverOffToo) {
  putCurrentDriver(9);
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE) VALUES (9, CURDATE())");
  putJob(6600, [](auto& j) {
    j.INV_CHG = dec("90.00");
    j.JOB_DATE = Date::today();
  });
  loadJob(6600);
  ASSERT_TRUE(despatch::allocateJobToDriver(6600, 7, Date::today(), Time::fromHms(8, 0, 0)));
  ASSERT_TRUE(despatch::handJobToDriver({6600, 7, 9, "Message Only", "Call the office"}));
  script.expectWindow("Changing a Job Record")
      .check([](Window& w) {
        const ListModel& drivers = w.listOf(w["DriverList"]);
        ASSERT_EQ(drivers.rows.size(), 2u);
        EXPECT_EQ(drivers.rows[0].cells.back().text, "");
        EXPECT_EQ(drivers.rows[1].cells.back().text, "Message only");
      })
      .press("DriverDelete")
      .answer("Are you sure you want to delete the highlighted record?", Button::Yes)
      .expectWindow("Changing a Job Record")
      .press("&OK")
      .answer("Job 6600 is back on the board; also taken off it: driver 9 (message only).", Button::Ok);
  loadJob(6600);
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = 6600"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 6600 AND TIME_DESPATCHED IS NULL"), 1);
}

// The line of the driver who holds a job is not given to another driver on the job form
// either: his device may have the job and the other's has not.
TEST_F(JobFormWindow, TheHoldersLineIsNotGivenToAnotherDriverOnTheForm) {
  putJob(6610, [](auto& j) {
    j.INV_CHG = dec("90.00");
    j.JOB_DATE = Date::today();
  });
  ASSERT_TRUE(despatch::allocateJobToDriver(6610, 7, Date::today(), Time::fromHms(8, 0, 0)));
  script.expectWindow("Changing a Job Record")
      .press("DriverEdit")
      .expectWindow("Changing a Job Driver Line")
      .type("INVD:DRIVER_CODE", "8")
      .press("OK")
      .answer(
          "Driver 7 holds job 6610: his line cannot be given to driver 8 here. Take him off the job and "
          "allocate driver 8 on the driver jobs board.",
          Button::Ok)
      .press("&Cancel")
      .answer("Do you want to save the changes to this record?", Button::No)
      .expectWindow("Changing a Job Record")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["DriverList"]).rows[0].cells[0].text, "      7"); })
      .press("&OK");
  loadJob(6610);
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
  EXPECT_EQ(text("SELECT GROUP_CONCAT(DRIVER_CODE) FROM inv_driv WHERE JOB_NO = 6610"), "7");
}

}  // namespace
