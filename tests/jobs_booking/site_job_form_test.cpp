// The site edition's job form driven headless on the real server: a new job with a
// shipment line, a pack ID and two drivers; a change that raises the customs event and
// carries the one driver's truck onto the lines; the rights on costs and pack IDs; the
// cancellation of a job.
#include "dictionary/library/glo.h"
#include "jobs/booking/site_fields.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/base/text_util.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

// Drives the site job forms from start to end and checks what they leave in the database. A test
// stores its rows, queues in the script the windows it expects with the keystrokes and answers for
// them, sets GLOBALREQUEST and calls the form procedure, which plays the script and ends by
// setting GLOBALRESPONSE. The script has to be complete before that call, because the form runs
// inside it. INV, GLO and the request are globals shared by test and form, so they are loaded or
// reset between runs. Two tests open no window and call the booking functions directly.
static auto* const siteJobFormTestEnv = ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_site"));

namespace {

class SiteJobForm : public BookingWindowTest {
 protected:
  void SetUp() override {
    BookingWindowTest::SetUp();
    // These tables have to start empty: some tests read or update inv_detail without naming a job,
    // so a line left by an earlier test would change their result.
    for (const char* t : {"inv_packid", "inv_detail", "servtype", "customsf"})
      runOk(std::string("DELETE FROM ") + t);
    // With 7000 as the last number used, the first new job of a test becomes 7001, the number the
    // insert tests look for.
    runOk("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 7000)");
    // Drivers 7 and 8 are the codes typed on the driver lines or passed to putDriverLine in the
    // tests below.
    for (const std::int16_t d : {7, 8}) putCurrentDriver(d);
    runOk("INSERT INTO servtype (DESCRIPTION) VALUES ('Door to Door')");
    runOk("INSERT INTO customsf (DESCRIPTION) VALUES ('Cleared')");
    GLO.SYSTEM_VERSION = "ZENTA";
  }
  void TearDown() override {
    // GLO outlives the test object, so the site's setting is taken back here; otherwise it would
    // still hold for whatever the test program runs next.
    GLO.SYSTEM_VERSION.clear();
    BookingWindowTest::TearDown();
  }
  // Strips the padding on both sides of a control's text, so that a right-aligned figure compares
  // as plain text such as "110.5".
  static std::string shown(Window& w, const char* control) { return clip(left(w[control].value)); }
};

// Follows one new job through its sub-forms. The shipment line and the pack ID show in the job's
// totals as soon as their windows close, while the drivers stay in the form's list until the job
// itself is saved.
TEST_F(SiteJobForm, NewJobWithAShipmentLineAPackIdAndTwoDriversIsSavedWhole) {
  script.expectWindow("Adding a Job Record")
      .check([](Window& w) {
        // The number is already taken from the counter when the window opens, before anything is
        // typed. The next two checks are defaults the form fills in by itself.
        EXPECT_EQ(INV.JOB_NO, 7001u);
        EXPECT_EQ(clip(INV.CUSTOM_CLEARED_BY.view()), "VTL");
        EXPECT_EQ(clip(INV.JOB_TYPE.view()), "OTH");
        EXPECT_FALSE(w["INV:INV_COST"].hidden);
      })
      .type("INV:CLIENT_CODE", "ACME")
      .type("INV:JOB_DATE", "02/03/2026")
      .type("XJOB_PRE", "DE")
      .type("XJOB_POST", "4711")
      .press("LineAdd")
      .expectWindow("Record Will Be Added  (New)")
      .type("IDET:DESCRIPTION", "Pallets")
      .type("IDET:ITEMS", "3")
      .type("IDET:WEIGHT", "100.5")
      .press("&OK")
      .expectWindow("Adding a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(shown(w, "INV:ITEMS"), "3");
        EXPECT_TRUE(w["Cancel"].disabled) << "a written line makes the save necessary";
        EXPECT_EQ(w.listOf(w["LineList"]).rows.size(), 1u);
      })
      .press("PackAdd")
      .expectWindow("Record Will Be Added")
      .type("IPK:PACK_ID", "PK-1")
      .type("IPK:ITEMS", "2")
      .type("IPK:WEIGHT", "10")
      .press("&OK")
      .expectWindow("Adding a Job Record")
      .check([](Window& w) {
        // The totals add shipment lines and pack IDs together: 3 + 2 gives 5 items, and 100.5 + 10
        // gives 110.5 in weight.
        EXPECT_EQ(shown(w, "INV:ITEMS"), "5");
        EXPECT_EQ(shown(w, "INV:WEIGHT"), "110.5");
      })
      .press("DriverAdd")
      .expectWindow("Adding a Job Driver Line")
      .type("INVD:DRIVER_CODE", "7")
      .type("INVD:TRUCK_REG", "ABC123")
      .press("OK")
      .expectWindow("Adding a Job Record")
      .press("DriverAdd")
      .expectWindow("Adding a Job Driver Line")
      .type("INVD:DRIVER_CODE", "8")
      .type("INVD:TRUCK_REG", "XYZ789")
      .press("OK")
      .expectWindow("Adding a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(w.listOf(w["DriverList"]).rows.size(), 2u);
        EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv"), 0) << "drivers wait for the save";
      })
      .close()
      .answer("Please use the \"OK\" or \"Cancel\" button.", Button::Ok)
      .press("&OK");
  GLOBALREQUEST = request::Insert;
  UpdateINVzenta();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  // The two typed parts DE and 4711 are stored joined as DE4711. The two 1s are comparisons that
  // came out true: nobody typed a despatch, yet the job saved with drivers carries today's date
  // and a time.
  EXPECT_EQ(text("SELECT CONCAT_WS('/', XREF_JOB_NO, ITEMS, WEIGHT, DATE_DESPATCHED = CURDATE(), "
                 "TIME_DESPATCHED IS NOT NULL, CUSTOM_CLEARED_BY) FROM inv WHERE JOB_NO = 7001"),
            "DE4711/5/110.5/1/1/VTL");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = 7001"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE FIELD_CHANGED = 'Add Driver to Job'"), 2);
  // With trucks ABC123 and XYZ789 on one job there is no single truck to copy, so the shipment
  // line's registration stays empty. The change test below covers the case of one driver.
  EXPECT_EQ(text("SELECT TRUCK_REG FROM inv_detail WHERE JOB_NO = 7001"), "")
      << "two drivers: lines keep theirs";
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0) << "a new job raises no event";
}

// A shipment line belongs to its job from its form's save: the form given up, or refused,
// writes nothing, and no line is ever stored under no job.
TEST_F(SiteJobForm, ShipmentLinesAreWrittenUnderTheirJobOnlyWhenSaved) {
  // Three lines are started and the first is abandoned, so the script covers both ways out of the
  // line window before the job is saved once at the end.
  script.expectWindow("Adding a Job Record")
      .type("INV:CLIENT_CODE", "ACME")
      .press("LineAdd")
      .expectWindow("Record Will Be Added  (New)")
      .type("IDET:DESCRIPTION", "Given up")
      .press("&Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Adding a Job Record")
      .press("LineAdd")
      .expectWindow("Record Will Be Added  (New)")
      .type("IDET:DESCRIPTION", "Pallets")
      .press("&OK")
      .expectWindow("Adding a Job Record")
      .press("LineAdd")
      .expectWindow("Record Will Be Added  (New)")
      .type("IDET:DESCRIPTION", "Crates")
      .press("&OK")
      .expectWindow("Adding a Job Record")
      .press("&OK");
  GLOBALREQUEST = request::Insert;
  UpdateINVzenta();
  expectCleanRun();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_detail WHERE JOB_NO = 0"), 0);
  // The abandoned line uses up no position: Pallets gets 1 and Crates 2, both under the job's real
  // number 7001. The query names no job, so a stray line under another number would show up here
  // too.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(JOB_NO, '/', POSITION, '/', DESCRIPTION) ORDER BY POSITION) "
                 "FROM inv_detail"),
            "7001/1/Pallets,7001/2/Crates");
}

// One typed customs time has several effects in a single save: audit rows, an event, and the
// driver's truck written to the shipment line.
TEST_F(SiteJobForm, ChangeAuditsRaisesTheCustomsEventAndCarriesTheOneTruck) {
  // The reference is one column in the table but two entries on the form: the first two
  // characters, AE, and the rest, 12345678. The last check makes sure that a save which touches
  // neither entry joins them back unchanged.
  putJob(7100, [](auto& j) {
    j.XREF_JOB_NO = "AE12345678";
    j.REFERENCE = "R1";
  });
  putDriverLine(7100, 7);
  runOk("UPDATE inv_driv SET TRUCK_REG = 'ABC123' WHERE JOB_NO = 7100");
  // The line starts with another registration, so finding ABC123 afterwards proves that the save
  // overwrites a filled value and does not merely fill an empty one.
  runOk("INSERT INTO inv_detail (JOB_NO, POSITION, DESCRIPTION, TRUCK_REG) VALUES (7100, 1, 'Box', 'OLD')");
  script.expectWindow("Changing a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["XJOB_PRE"].value), "AE");
        EXPECT_EQ(clip(w["XJOB_POST"].value), "12345678");
      })
      .type("INV:CUSTOM_ARRIVAL_TIME", "09:30")
      .press("&OK");
  loadJob(7100);
  GLOBALREQUEST = request::Change;
  UpdateINVzenta();
  expectCleanRun();
  // Only the customs time was typed. The second audit row comes from the save itself, which
  // records a despatch time for this job that already has a driver line.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(FIELD_CHANGED ORDER BY AUD_ID) FROM inv_audit WHERE JOB_NO = 7100"),
            "Time Arrived at Customs,Time Despatched");
  EXPECT_EQ(text("SELECT GROUP_CONCAT(ACTION) FROM inv_triggers WHERE JOB_NO = 7100"), "CustomsIn");
  EXPECT_EQ(text("SELECT TRUCK_REG FROM inv_detail WHERE JOB_NO = 7100"), "ABC123");
  EXPECT_EQ(text("SELECT XREF_JOB_NO FROM inv WHERE JOB_NO = 7100"), "AE12345678");
}

TEST_F(SiteJobForm, CostsAndPackDeletionFollowTheRights) {
  TestRights rights;
  rights.set("UpdateINVzenta", 1u);  // access only
  putJob(7200, [](auto&) {});
  script.expectWindow("Changing a Job Record")
      .check([](Window& w) {
        // Missing rights act in two ways: the cost fields disappear, while the pack ID Delete
        // button stays visible but disabled. Adding a pack ID needs no right beyond access.
        EXPECT_TRUE(w["INV:INV_COST"].hidden);
        EXPECT_TRUE(w["INV:MANUALLY_COSTED"].hidden);
        EXPECT_TRUE(w["PackDelete"].disabled);
        EXPECT_FALSE(w["PackAdd"].disabled);
      })
      .key(Key::CtrlF8)
      .check([&](Window&) {
        // TestRights records the request to edit rights instead of showing an editor. The entry
        // holds the procedure name followed by the names of its rights, in order.
        ASSERT_EQ(rights.edited.size(), 1u);
        EXPECT_EQ(rights.edited[0],
                  "UpdateINVzenta " + rightNameList({"Access", "Costing Information", "Delete Pack ID"}));
      })
      .press("&Cancel");
  GLOBALREQUEST = request::Change;
  UpdateINVzenta();
  expectCleanRun();

  // With no rights at all the form stops at the message. The script expects no window here, and
  // the caller gets Cancelled as if the operator had backed out.
  rights.set("UpdateINVzenta", 0);
  script.answer("AccessRestricted", Button::Ok);
  GLOBALREQUEST = request::Change;
  UpdateINVzenta();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
}

TEST_F(SiteJobForm, DeleteCancelsAJobInOperationsOnly) {
  // STATUS "A" puts the job outside operations, so the delete is refused before a reason is asked
  // for and the row stays.
  putJob(7300, [](auto& j) { j.STATUS = "A"; });
  script.answer("This record cannot be deleted. Only \"Jobs in Operations\" can be deleted.", Button::Ok);
  GLOBALREQUEST = request::Delete;
  UpdateINVzenta();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 7300"), 1);

  // This job has no status set by the test and may be cancelled. The row leaves inv, and the typed
  // reason is kept in inv_can under the same job number.
  putJob(7301, [](auto&) {});
  script.expectWindow("Job Cancellation Reason")
      .type("CANCELLATION_REASON", "booked twice")
      .press("OK")
      .answer("Job has been cancelled.", Button::Ok);
  GLOBALREQUEST = request::Delete;
  UpdateINVzenta();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(text("SELECT REASON_FOR_CANCELLATION FROM inv_can WHERE JOB_NO = 7301"), "booked twice");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 7301"), 0);
}

// A change of a despatched, undelivered job on a site with devices sends its job
// message again with the new date and ready time; a delivered job's is left alone.
TEST_F(SiteJobForm, ChangeOfAJobOnADeviceQueuesItAgain) {
  GLO.MDT_SYSTEM = "Y";
  for (const bool delivered : {false, true}) {
    SCOPED_TRACE(delivered ? "delivered" : "on the device");
    // Both rounds use job 7400, so the first round's job, driver line and message have to go
    // before the second can store its own.
    runOk("DELETE FROM inv");
    runOk("DELETE FROM inv_driv");
    runOk("DELETE FROM mdtxout");
    putJob(7400, [&](auto& j) {
      j.DATE_DESPATCHED = day(2026, 3, 2);
      j.TIME_DESPATCHED = hm(8, 0);
      if (delivered) {
        j.DATE_DELIVERED = day(2026, 3, 2);
        j.TIME_DELIVERED = hm(9, 0);
      }
    });
    putDriverLine(7400, 7);
    // The message starts as already sent, flag Y. Queuing it again therefore shows as the flag
    // going back to N.
    runOk("INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, JOB_NO, DRIVER) VALUES ('Y', 'JOB', 7400, 7)");
    script.expectWindow("Changing a Job Record").type("INV:TIME_READY", "10:30").press("&OK");
    loadJob(7400);
    GLOBALREQUEST = request::Change;
    UpdateINVzenta();
    expectCleanRun();
    // CONCAT_WS skips nulls, so COALESCE keeps a place for an empty ready time. The undelivered
    // job gives N/10:30:00.00; the delivered one keeps Y/- although the same time was typed on its
    // form.
    EXPECT_EQ(text("SELECT CONCAT_WS('/', MSG_SENT_FLAG, COALESCE(TIME_READY, '-')) FROM mdtxout"),
              delivered ? "Y/-" : "N/10:30:00.00");
  }
  GLO.MDT_SYSTEM.clear();
}

TEST_F(SiteJobForm, FieldRulesOfTheSiteEdition) {
  putJob(7500, [](auto& j) { j.JOB_DATE = day(2026, 3, 2); });
  // Shipment line positions: one above the highest.
  EXPECT_EQ(booking::nextShipmentLinePosition(7500), 1);
  // The gap at 3 and 4 is deliberate: the next position is 6, so gaps are not filled and a count
  // of the lines, which would give 4, is not enough.
  for (int pos : {1, 2, 5}) runOk("INSERT INTO inv_detail (JOB_NO, POSITION) VALUES (7500, ?)", {pos});
  EXPECT_EQ(booking::nextShipmentLinePosition(7500), 6);
  // Delivered time without a date: the job date, or the next day when the pick-up was not earlier.
  struct Case {
    Time pickedUp, delivered;
    Date expected;
  } cases[] = {{hm(7, 0), hm(8, 0), day(2026, 3, 2)}, {hm(17, 0), hm(8, 0), day(2026, 3, 3)}};
  for (const auto& c : cases) {
    // The rule fills in a missing date, and the first round leaves one behind, so it is emptied
    // before each case. With the job dated 2 March, 07:00 to 08:00 stays on that day, while a
    // pick-up at 17:00 puts a delivery at 08:00 on 3 March.
    INV.DATE_DELIVERED = {};
    INV.TIME_PICKED_UP = c.pickedUp;
    INV.TIME_DELIVERED = c.delivered;
    booking::siteTimeDeliveredAccepted();
    EXPECT_EQ(INV.DATE_DELIVERED, c.expected);
  }
  // Requested trucks from the partner file: the first three characters.
  EXPECT_EQ(booking::requestedTrucksLine(7500), "");
  runOk("INSERT INTO inv_misc (JOB_NO, RECORD_TYPE, DATA1) VALUES (7500, 'QDEX', 'ReqNumberTrucks=1234')");
  EXPECT_EQ(booking::requestedTrucksLine(7500), "Requested Number of Trucks: 123");
  // Totals from the lines and pack IDs.
  runOk("UPDATE inv_detail SET ITEMS = 3, WEIGHT = 100.5 WHERE POSITION IN (1, 2)");
  runOk("INSERT INTO inv_packid (JOB_NO, PACK_ID, ITEMS, WEIGHT) VALUES (7500, 'P', 2, 10)");
  ASSERT_TRUE(booking::recountShipmentTotals());
  EXPECT_EQ(INV.ITEMS, 8);
  EXPECT_EQ(INV.WEIGHT.value(), dec("211.0"));
}

// The client checks: stop credit first, the credit warning at more than 20 below the
// limit, an inactive client refused on a new job.
TEST_F(SiteJobForm, ClientChecksOfTheSiteEdition) {
  // Two functions decide in turn. A limit of 0 fails siteClientAccepted, so the second is not
  // called and that row's kept value goes unchecked. With a limit of 100 the warning starts above
  // 80.00: 80.00 passes silently, 80.01 warns, and the client is kept either way. The inactive
  // client passes the first function and is turned away by the second.
  struct Case {
    std::uint32_t limit;
    const char* outstanding;
    const char* status;
    bool accepted;
    bool warned;
    bool kept;
  } cases[] = {
      {0, "0", "A", false, false, false},     {999999, "5000000", "A", true, false, true},
      {100, "80.00", "A", true, false, true}, {100, "80.01", "A", true, true, true},
      {100, "0", "I", true, false, false},
  };
  booking::JobFormState form;
  // The inactive client's refusal is a rule for new jobs, so the request must be Insert for the
  // last case to hold.
  form.request = booking::Request::Insert;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + " " + c.outstanding + " " + c.status);
    runOk("DELETE FROM custfile");
    putClient("ACME", [&](auto& k) {
      k.CREDIT_LIMIT = c.limit;
      k.TOTAL_OS = dec(c.outstanding);
      k.STATUS = c.status;
    });
    INV = {};
    INV.CLIENT_CODE = "ACME";
    // The script keeps its messages from case to case. Remembering how many there were limits the
    // search below to this case's own, so an earlier warning is not counted again.
    const auto before = script.messages().size();
    script.answerAlways("Warning", Button::Ok);
    const bool accepted = booking::siteClientAccepted();
    EXPECT_EQ(accepted, c.accepted);
    if (accepted) {
      const bool kept = booking::siteClientEvent(form);
      EXPECT_EQ(kept, c.kept);
    }
    bool warned = false;
    const auto messages = script.messages();
    for (std::size_t i = before; i < messages.size(); ++i)
      warned |= messages[i].text.find("exceed Credit Limit") != std::string::npos;
    EXPECT_EQ(warned, c.warned);
  }
}

}  // namespace

namespace {

// The short form asks for its own rights: "Access" opens it, "Delete Pack ID" enables the
// pack IDs' Delete (disabled, not hidden, without it); the cost shows to everyone; Ctrl+F8
// edits its two names.
TEST_F(SiteJobForm, ShortFormAsksForItsAccessAndPackDeletionRights) {
  TestRights rights;
  putJob(7400, [](auto&) {});
  // The rights are bits in the order of their names: 1 is "Access" and 2 is "Delete Pack ID". Mask
  // 1 therefore opens the form with the button disabled, and 3 opens it with the button enabled.
  for (const std::uint32_t mask : {1u, 3u}) {
    SCOPED_TRACE(mask);
    // One rights object serves both rounds, and the check expects exactly one recorded edit, so
    // the first round's entry is dropped.
    rights.edited.clear();
    rights.set("UpdateINVzenta_short", mask);
    script.expectWindow("Changing a Job Record")
        .check([mask](Window& w) {
          EXPECT_EQ(w["PackDelete"].disabled, mask == 1u);
          EXPECT_FALSE(w["PackDelete"].hidden);
          EXPECT_FALSE(w["PackAdd"].disabled);
          EXPECT_FALSE(w["INV:INV_COST"].hidden);
        })
        .key(Key::CtrlF8)
        .check([&](Window&) {
          ASSERT_EQ(rights.edited.size(), 1u);
          EXPECT_EQ(rights.edited[0], "UpdateINVzenta_short " + rightNameList({"Access", "Delete Pack ID"}));
        })
        .press("&Cancel");
    loadJob(7400);
    GLOBALREQUEST = request::Change;
    UpdateINVzenta_short();
    expectCleanRun();
  }
  rights.set("UpdateINVzenta_short", 2u);  // no "Access"
  script.answer("AccessRestricted", Button::Ok);
  GLOBALREQUEST = request::Change;
  UpdateINVzenta_short();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_TRUE(script.finished());
}

TEST_F(SiteJobForm, ShortFormOkSavesCancelKeepsAndDeleteCancelsTheJob) {
  // The same job goes through the whole test: changed, changed but cancelled, left alone while a
  // new job is given up, and finally deleted. The order matters, as the later checks build on the
  // 09:30 saved first.
  putJob(7500, [](auto& j) { j.REFERENCE = "R1"; });
  // OK writes the change.
  script.expectWindow("Changing a Job Record").type("INV:CUSTOM_ARRIVAL_TIME", "09:30").press("&OK");
  loadJob(7500);
  GLOBALREQUEST = request::Change;
  UpdateINVzenta_short();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(text("SELECT TIME_FORMAT(CUSTOM_ARRIVAL_TIME, '%H:%i') FROM inv WHERE JOB_NO = 7500"), "09:30");
  EXPECT_EQ(text("SELECT GROUP_CONCAT(ACTION) FROM inv_triggers WHERE JOB_NO = 7500"), "CustomsIn");

  // Cancel on a change writes nothing.
  script.expectWindow("Changing a Job Record").type("INV:CUSTOM_ARRIVAL_TIME", "11:00").press("&Cancel");
  // The previous run worked in the INV buffer, so the stored row is read again before the form is
  // opened on it.
  loadJob(7500);
  GLOBALREQUEST = request::Change;
  UpdateINVzenta_short();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(text("SELECT TIME_FORMAT(CUSTOM_ARRIVAL_TIME, '%H:%i') FROM inv WHERE JOB_NO = 7500"), "09:30");

  // Cancel on a new job gives its number back.
  script.expectWindow("Adding a Job Record")
      .check([](Window&) { EXPECT_EQ(INV.JOB_NO, 7001u); })
      .press("&Cancel")
      .answer("You have decided not to create the job", Button::Ok);
  GLOBALREQUEST = request::Insert;
  UpdateINVzenta_short();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  // The number given back is stored in the pool together with its counter's name, INV.
  EXPECT_EQ(text("SELECT CONCAT_WS('/', COUNTER_NAME, UNUSED_NUMBER) FROM unused_num_pool"), "INV/7001");

  // Delete cancels the job with its reason; the window never opens.
  script.expectWindow("Job Cancellation Reason")
      .type("CANCELLATION_REASON", "not needed")
      .press("OK")
      .answer("Job has been cancelled.", Button::Ok);
  // The run before this one was for new job 7001, so INV has to be pointed at 7500 again or the
  // delete would not concern the intended job.
  loadJob(7500);
  GLOBALREQUEST = request::Delete;
  UpdateINVzenta_short();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(text("SELECT REASON_FOR_CANCELLATION FROM inv_can WHERE JOB_NO = 7500"), "not needed");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 7500"), 0);
  // The list holds the windows of all four runs in order. The delete adds just the reason window,
  // which shows that the job form itself was not opened for it.
  EXPECT_EQ(script.titles(), (std::vector<std::string>{"Changing a Job Record", "Changing a Job Record",
                                                       "Adding a Job Record", "Job Cancellation Reason"}));
}

// A billed job's pack IDs stay the office's, on both site forms: the shipment lines and
// OK are closed, the pack IDs (and the full form's drivers) open; a pack ID added or
// changed leaves the job's items, weight and cubic metres as invoiced, and Cancel still
// leaves the form.
TEST_F(SiteJobForm, ABilledJobsPackIdsAreKeptWithoutChangingItsTotals) {
  struct Case {
    const char* name;
    void (*form)();
    bool drivers;
  };
  // The same script runs against both forms through a function pointer. The flag limits the driver
  // button checks to the full form, and each form gets a job of its own, 7601 and 7602.
  const Case cases[] = {{"full form", &UpdateINVzenta, true}, {"short form", &UpdateINVzenta_short, false}};
  std::uint32_t no = 7600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putJob(++no, [](auto& j) {
      j.STATUS = "B";
      j.DATE_BILLED = day(2026, 3, 31);
      j.ITEMS = 2;
      j.WEIGHT = dec("40.0");
      j.CUBIC = dec("1.000");
      j.INV_CHG = dec("80.00");
    });
    runOk("INSERT INTO inv_packid (JOB_NO, PACK_ID, ITEMS) VALUES (?, 'PK-1', 1)", {no});
    // Reads the four invoiced figures from the table, not from the form, so the comparison before
    // and after covers what is really stored.
    const auto figures = [no] {
      return text("SELECT CONCAT_WS('/', ITEMS, WEIGHT, CUBIC, INV_CHG) FROM inv WHERE JOB_NO = ?", {no});
    };
    const std::string invoiced = figures();
    script.expectWindow("Changing a Job Record")
        .check([&c](Window& w) {
          for (const char* name : {"OK", "LineAdd", "LineEdit", "LineDelete"})
            EXPECT_TRUE(w[name].disabled) << name;
          for (const char* name : {"PackAdd", "PackEdit", "PackDelete", "Cancel"})
            EXPECT_TRUE(w[name].usable()) << name;
          if (c.drivers) {
            for (const char* name : {"DriverAdd", "DriverEdit", "DriverDelete"})
              EXPECT_TRUE(w[name].usable()) << name;
          }
        })
        .press("PackAdd")
        .expectWindow("Record Will Be Added")
        .type("IPK:PACK_ID", "PK-2")
        .type("IPK:ITEMS", "3")
        .type("IPK:WEIGHT", "12.5")
        .press("&OK")
        .expectWindow("Changing a Job Record")
        .chooseText("PackList", "PK-1")
        .press("PackEdit")
        .expectWindow("Record Will Be Changed")
        .type("IPK:WEIGHT", "7.5")
        .press("&OK")
        .expectWindow("Changing a Job Record")
        .check([](Window& w) {
          // Had the form recounted from the pack IDs, it would show 1 + 3 = 4 items and 7.5 + 12.5
          // = 20.0 in weight. The job keeps its invoiced 2 and 40.0 instead.
          EXPECT_EQ(shown(w, "INV:ITEMS"), "2");
          EXPECT_EQ(shown(w, "INV:WEIGHT"), "40.0");
          EXPECT_EQ(w.listOf(w["PackList"]).rows.size(), 2u);
          // On a new job a written shipment line disables Cancel, as the first test shows. Here OK
          // is closed as well, so Cancel must stay usable or the operator could not leave the
          // window.
          EXPECT_TRUE(w["Cancel"].usable());
        })
        .press("&Cancel");
    loadJob(no);
    GLOBALREQUEST = request::Change;
    c.form();
    expectCleanRun();
    EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
    // The job form ended with Cancel, yet both pack ID changes are in the table: they are written
    // by their own window's OK and do not depend on the job being saved.
    EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT_WS('/', PACK_ID, ITEMS, WEIGHT) ORDER BY PACK_ID) FROM "
                   "inv_packid WHERE JOB_NO = ?",
                   {no}),
              "PK-1/1/7.5,PK-2/3/12.5");
    EXPECT_EQ(figures(), invoiced);
  }
}

}  // namespace

// A count stored wider than the entry's picture (12345 items from a booking road that
// takes more than the form's four digits) shows whole, never as '#'s, and a save that
// does not touch it keeps it.
TEST_F(SiteJobForm, AStoredCountWiderThanItsPictureShowsWhole) {
  putJob(7200, [](auto& j) { j.ITEMS = 12345; });
  script.expectWindow("Changing a Job Record")
      .check([](Window& w) { EXPECT_EQ(shown(w, "INV:ITEMS"), "12,345"); })
      .type("INV:REFERENCE", "R2")
      .press("&OK");
  GLOBALREQUEST = request::Change;
  UpdateINVzenta();
  expectCleanRun();
  // The typed reference proves that the row really was written; without another change, an
  // unchanged count would show nothing. The comma belongs to the display, and the stored number is
  // still 12345.
  EXPECT_EQ(text("SELECT CONCAT_WS('/', ITEMS, REFERENCE) FROM inv WHERE JOB_NO = 7200"), "12345/R2");
}
