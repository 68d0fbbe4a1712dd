// Codes the booking windows must not store unchecked (a leg's town, service and address
// code; a driver line's driver, truck size and service; the cancelled-jobs client),
// the driver line's rights, the containers option, and a given-up new job leaving no
// row behind for the next job that takes its number.
#include "jobs/booking/job_cancel.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/base/text_util.h"
#include "services/settings/counters.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

// Drives the booking windows with a scripted operator and then checks the tables. A test first
// queues on script the window titles, typed values, button presses and checks it expects, then
// sets GLOBALREQUEST where the window needs one and calls the window's procedure, which plays the
// queue. Record buffers such as INV and the GLO settings are shared with the windows, so they must
// be loaded before the call. The environment is registered during static initialisation, before
// the tests run, and googletest owns and deletes it.
static auto* const bookingChecksTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_checks"));

namespace {

class BookingChecks : public BookingWindowTest {
 protected:
  void SetUp() override {
    BookingWindowTest::SetUp();
    // These five tables are not in kBookingTables, so the clearing loop of BookingTest does not
    // reach them and rows from an earlier test could stay.
    for (const char* t : {"trucksize", "inv_refs", "inv_packid", "inv_misc", "custfile_comp"})
      runOk(std::string("DELETE FROM ") + t);
    // With the number pool empty the next job number is 6001, well clear of the stored job 5001
    // used below.
    runOk("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 6000)");
    putTown("CLAYTON");
    runOk("INSERT INTO service (SERVICE, DESCR) VALUES ('EXP', 'Express')");
    putCurrentDriver(7, "Seven");
    runOk("INSERT INTO trucksize (TRUCK_SIZE) VALUES ('1T')");
    // The stored parent for the legs and containers; putJob reads it back, so INV holds job 5001
    // afterwards.
    putJob(5001, [](auto&) {});
  }
  static std::string focused(Window& w) { return w.control(w.focus).name; }
};

// Closing a selection must leave the cursor on the field, while choosing a row must write that
// row's code over the partial text. Each return to the form is queued as another expectWindow with
// the form's title.
TEST_F(BookingChecks, LegTownAndServiceNotOnFileOpenTheirSelections) {
  script.expectWindow("Record Will Be Added")
      .type("FOJ:POSITION", "10")
      .type("FOJ:TO_LOC", "CLAYTN")
      .expectWindow("City/Town/Suburb File")
      .close()
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        EXPECT_EQ(focused(w), "FOJ:TO_LOC");
        // The refused town must not have caused a leg to be written while the form is still open.
        EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 0);
      })
      .type("FOJ:TO_LOC", "CLAY")
      .expectWindow("City/Town/Suburb File")
      .choose("List", 0)
      .press("Select")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(clip(w["FOJ:TO_LOC"].value), "CLAYTON"); })
      .type("FOJ:SERVICE", "E")
      .expectWindow("Select Service Code")
      .choose("List", 0)
      .press("Select")
      .expectWindow("Record Will Be Added")
      .press("&OK");
  // The new record is primed before the form is asked to insert it; 0 means the priming worked.
  ASSERT_EQ(ACCESS_INV_FOJ.tryPrimeRecord(), 0);
  GLOBALREQUEST = request::Insert;
  UpdateINV_FOJ(5001, 10);
  expectCleanRun();
  // Only CLAY and E were typed, so the full codes prove that the chosen rows were stored.
  // CONCAT_WS skips NULL columns, so a missing code would shorten the string and fail the
  // comparison.
  EXPECT_EQ(text("SELECT CONCAT_WS('/', TO_LOC, SERVICE) FROM inv_foj WHERE JOB_NO = 5001"), "CLAYTON/EXP");
}

// A leg read with a town that is not on file cannot be saved with it unchecked.
TEST_F(BookingChecks, LegSavedWithAnUnknownTownAsksOnOkAndAnUnknownAddressCodeAsksAtOnce) {
  // Writing the leg straight to its table bypasses the form's check, which is how it can hold a
  // town that locfile lacks.
  putLeg(5001, 10, [](auto& l) { l.TO_LOC = "NOWHERE"; });
  // The two fields are caught at different moments: PUDEL_CODE as it is typed, the stored town
  // only on OK, because nobody typed in that field.
  script.expectWindow("Record Will Be Changed")
      .type("PUDEL_CODE", "NOPE")
      .expectWindow("Select Pickup/Delivery details")
      .close()
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) { EXPECT_EQ(focused(w), "PUDEL_CODE"); })
      .press("&OK")
      .expectWindow("City/Town/Suburb File")
      .close()
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) { EXPECT_EQ(focused(w), "FOJ:TO_LOC"); })
      .press("&Cancel")
      .answer("Do you want to save the changes to this record?", Button::No);
  GLOBALREQUEST = request::Change;
  UpdateINV_FOJ(5001, 0);
  // Answering No to the save question leaves the stored leg as it was, with neither the town nor
  // the typed address code forcing a change of TO_LOC.
  EXPECT_EQ(text("SELECT TO_LOC FROM inv_foj WHERE JOB_NO = 5001"), "NOWHERE");
}

// The three lookups share one pattern: an unknown code opens a selection, and closing it returns
// to the line without accepting the code. Driver 0 is the exception and counts as no entry, so the
// title count stays at 1.
TEST_F(BookingChecks, DriverLineTakesOnlyADriverTruckSizeAndServiceOnFile) {
  script.expectWindow("Adding a Job Driver Line")
      .type("INVD:DRIVER_CODE", "0")  // no driver yet: nothing is looked up
      .check([this](Window&) { EXPECT_EQ(script.titles().size(), 1u); })
      .type("INVD:DRIVER_CODE", "99")
      .expectWindow("Select Driver")
      .close()
      .expectWindow("Adding a Job Driver Line")
      .check([](Window& w) { EXPECT_EQ(focused(w), "INVD:DRIVER_CODE"); })
      .type("INVD:DRIVER_CODE", "98")
      .expectWindow("Select Driver")
      .choose("List", 0)
      .press("Select")
      .expectWindow("Adding a Job Driver Line")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["INVD:DRIVER_CODE"].value)), "7"); })
      .type("INVD:TRUCK_SIZE", "HUGE")
      .expectWindow("Select Truck Size")
      .close()
      .expectWindow("Adding a Job Driver Line")
      .check([](Window& w) { EXPECT_EQ(focused(w), "INVD:TRUCK_SIZE"); })
      .type("INVD:TRUCK_SIZE", "1T")
      .type("INVD:SERVICE", "NONE")
      .expectWindow("Select Service Code")
      .close()
      .expectWindow("Adding a Job Driver Line")
      .type("INVD:SERVICE", "EXP")
      .press("OK");
  ASSERT_EQ(ACCESS_INV_DRIV.tryPrimeRecord(), 0);
  GLOBALREQUEST = request::Insert;
  UpdateINV_DRIV();
  expectCleanRun();
  // Driver 98 was typed last but row 0 of the selection was chosen, so the line carries 7, the
  // driver SetUp put on file.
  EXPECT_EQ(text("SELECT CONCAT_WS('/', DRIVER_CODE, TRUCK_SIZE, SERVICE) FROM inv_driv"), "7/1T/EXP");
}

TEST_F(BookingChecks, DriverLineRightsGreyThePayOverrideAndCtrlF8EditsThem) {
  TestRights rights;
  // Access alone opens the form; without the second right the pay override stays grey.
  rights.set("UpdateINV_DRIV", kAccessRight);
  script.expectWindow("Adding a Job Driver Line")
      .check([](Window& w) { EXPECT_TRUE(w["INVD:PAY_OVERRIDE"].disabled); })
      .key(Key::CtrlF8)
      .check([&](Window& w) {
        // The assertion guards the index below: with no recorded edit, edited[0] would read past
        // the end.
        ASSERT_EQ(rights.edited.size(), 1u);
        EXPECT_EQ(rights.edited[0], "UpdateINV_DRIV " + rightNameList({"Access", "Pay Override"}));
        // Opening the rights editor changes nothing by itself, so the field is still grey
        // afterwards.
        EXPECT_TRUE(w["INVD:PAY_OVERRIDE"].disabled);
      })
      .type("INVD:DRIVER_CODE", "7")
      .press("OK");
  ASSERT_EQ(ACCESS_INV_DRIV.tryPrimeRecord(), 0);
  GLOBALREQUEST = request::Insert;
  UpdateINV_DRIV();
  expectCleanRun();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE DRIVER_CODE = 7"), 1)
      << "access alone writes the line";

  // With no rights at all the procedure must refuse before opening its form, so only a message is
  // queued here and no window.
  rights.set("UpdateINV_DRIV", 0);
  script.answer("AccessRestricted", Button::Ok);
  GLOBALREQUEST = request::Insert;
  UpdateINV_DRIV();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  // The titles add up over both calls: the first run opened one window, so a count still at 1
  // means the second opened none.
  EXPECT_TRUE(script.titles().size() == 1u) << "no second window opened";
}

TEST_F(BookingChecks, CancelledJobsClientNotOnFileOpensTheClientSelection) {
  script.expectWindow("Cancelled Jobs File")
      .type("SEL_CLIENT", "AC")
      .expectWindow("Select Client")
      .choose("List", 0)
      .press("Select")
      .expectWindow("Cancelled Jobs File")
      .check([](Window& w) { EXPECT_EQ(clip(w["SEL_CLIENT"].value), "ACME"); })
      .type("SEL_CLIENT", "NOBODY")
      .expectWindow("Select Client")
      .close()
      .expectWindow("Cancelled Jobs File")
      .check([](Window& w) {
        EXPECT_EQ(focused(w), "SEL_CLIENT");
        // Closing the selection keeps the typed text in the field and holds the cursor there; the
        // text is not blanked.
        EXPECT_EQ(clip(w["SEL_CLIENT"].value), "NOBODY");
      })
      .press("Close");
  BROWSEINV_CAN();
  expectCleanRun();
}

TEST_F(BookingChecks, ContainersOptionSetsTheItemsAndTheCaption) {
  // GLO outlives the test, so this setting is cleared again at the end to keep it from reaching
  // later tests.
  GLO.ENABLE_CONTAINERS = "Y";
  for (int i = 0; i < 3; ++i) runOk("INSERT INTO inv_cont (JOB_NO, POSITION) VALUES (5001, ?)", {i + 1});
  // The stored 9 differs from the three containers, so the form's value shows whether the count
  // replaced it.
  runOk("UPDATE inv SET ITEMS = 9 WHERE JOB_NO = 5001");
  // The option decides only the items: "yes" gives 3, while "N" and an empty value leave 9. The
  // caption counts the containers in all three cases.
  struct Case {
    const char* option;
    const char* items;
    const char* caption;
  } cases[] = {{"yes", "3", "3 Containers"}, {"N", "9", "3 Containers"}, {"", "9", "3 Containers"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // Removing the previous round's row leaves one value for the parameter, so each case is judged
    // by its own option.
    runOk("DELETE FROM config");
    runOk(
        "INSERT INTO config (PARAMETERNAME, PARAMETERVALUE) VALUES ('Update Items With Number Of "
        "Containers', ?)",
        {std::string(c.option)});
    script.expectWindow("Changing a Job Record")
        .press("Containers")
        .expectWindow("Containers")
        .press("Close")
        .expectWindow("Changing a Job Record")
        .check([&](Window& w) {
          EXPECT_EQ(clip(left(w["INV:ITEMS"].value)), c.items);
          EXPECT_EQ(w["Containers"].text, c.caption);
        })
        .press("&Cancel");
    // Reading the job again starts each round from the stored row. The first round shows 3 and is
    // cancelled, so the 9 expected in the second also shows that the 3 was not saved.
    loadJob(5001);
    GLOBALREQUEST = request::Change;
    UPDATEINVSTD();
  }
  expectCleanRun();
  GLO.ENABLE_CONTAINERS.clear();
}

TEST_F(BookingChecks, LegListShowsTheHighestPositionMet) {
  // The legs go in as 30 then 10, so the expected order of 10 then 30 cannot come from the order
  // of insertion.
  for (const std::uint8_t pos : {30, 10}) putLeg(5001, pos, [](auto&) {});
  script.expectWindow("Changing a Job Record")
      .check([](Window& w) {
        const auto& m = w.listOf(w["LegList"]);
        // Stops this check before the rows are indexed; in a lambda the assertion leaves only the
        // lambda, not the test.
        ASSERT_EQ(m.rows.size(), 2u);
        EXPECT_EQ(m.columns.back().header, "Pos");
        EXPECT_EQ(clip(left(m.rows[0].cells.back().text)), "10");
        EXPECT_EQ(clip(left(m.rows[1].cells.back().text)), "30");
      })
      .press("&Cancel");
  loadJob(5001);
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  expectCleanRun();
}

// Rows written under a new job's number before it was given up (by its windows, or by
// anything else that used the number) are gone with it, in every table that holds rows
// of one job; the next new job takes the number back from the pool with nothing on it.
TEST_F(BookingChecks, GivenUpNewJobLeavesNoRowForTheNextJobToInherit) {
  // Takes 6001 from the counter, so the form opened later must take 6002, which is number + 1.
  const std::uint32_t number = GET_NEXT_NUMBER("INV");
  const std::vector<db::Param> n{number};
  // One row for each of nine tables, all keyed by the job number alone, so the same statements
  // serve both numbers.
  const char* writes[] = {
      "INSERT INTO inv_refs (JOB_NO, REFERENCE) VALUES (?, 'R1')",
      "INSERT INTO inv_dim (JOB_NO, CUBIC_METRES) VALUES (?, 1.5)",
      "INSERT INTO inv_cont (JOB_NO, POSITION) VALUES (?, 1)",
      "INSERT INTO inv_triggers (JOB_NO, ACTION) VALUES (?, 'DELIVERY')",
      "INSERT INTO inv_packid (JOB_NO, PACK_ID) VALUES (?, 'P1')",
      "INSERT INTO inv_misc (JOB_NO, RECORD_TYPE) VALUES (?, 'QDEX')",
      "INSERT INTO inv_foj (JOB_NO, POSITION, TO_ACTION) VALUES (?, 10, 'D')",
      "INSERT INTO inv_notes (JOB_NO) VALUES (?)",
      "INSERT INTO inv_audit (JOB_NO) VALUES (?)",
  };
  for (const char* sql : writes) runOk(sql, n);
  const char* tables[] = {"inv_refs", "inv_dim", "inv_cont",  "inv_triggers", "inv_packid",
                          "inv_misc", "inv_foj", "inv_notes", "inv_audit"};
  script.expectWindow("Adding a Job Record")
      .check([&](Window&) { EXPECT_EQ(INV.JOB_NO, number + 1); })
      .press("&Cancel")
      .answer("You have decided not to create the job", Button::Ok);
  // The form's own new number is given up the same way.
  for (const char* sql : writes) runOk(sql, {number + 1});
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  expectCleanRun();
  // Only 6001 is given up directly; the form's Cancel has already done the same for 6002.
  ASSERT_TRUE(booking::giveUpNewJob(number));
  for (const char* t : tables) {
    SCOPED_TRACE(t);
    // One count covers both numbers, and SCOPED_TRACE names the table if rows remain.
    EXPECT_EQ(
        count(std::string("SELECT COUNT(*) FROM ") + t + " WHERE JOB_NO IN (?, ?)", {number, number + 1}), 0);
  }
  // The number comes back from the pool, where a fresh one from the counter would have been 6003.
  EXPECT_EQ(GET_NEXT_NUMBER("INV"), number);

  // A stored job's number is never given up: its rows stay.
  putJob(5002, [](auto&) {});
  runOk("INSERT INTO inv_refs (JOB_NO, REFERENCE) VALUES (5002, 'KEEP')");
  // The row in inv is what makes 5002 a stored job; the call returns false and must delete
  // nothing.
  EXPECT_FALSE(booking::giveUpNewJob(5002));
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_refs WHERE JOB_NO = 5002"), 1);
}

}  // namespace
