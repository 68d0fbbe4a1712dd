// The driver form on the real server: its checks and look-ups, the driver's jobs, the
// deduction names of the control record, and the tabs of pay history, log, extra
// payments and extra deductions with their forms.
#include <gtest/gtest.h>

#include <functional>

#include "dictionary/library/glo.h"
#include "dictionary/tables/auxded.h"
#include "dictionary/tables/auxpay.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivhist.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/ratedates.h"
#include "jobs/library/job_procedures.h"
#include "maintenance/drivers/driver_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Most tests here queue steps in a ScriptedEventSource and pass it to run, which opens the form on
// driver 7 and checks that the script was used up. Tests that need another driver or an insert
// install the source themselves. The form works on the global DRIVFILE buffer, so the record has
// to be fetched or primed before UpdateDRIVFILE is called. Afterwards the stored rows are compared
// as text with columns joined by "|", and GLOBALRESPONSE tells whether the form completed or was
// cancelled.
static auto* const driversFormTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_drivers_form"));

namespace {

// Opens the driver form on driver `code` with `request`, as the list does.
void openDriver(std::int16_t code, int request) {
  // A failed ASSERT returns from this helper only; the calling test carries on after it.
  ASSERT_EQ(ACCESS_DRIVFILE.open(), 0);
  DRIVFILE.DRIVER_CODE = code;
  // The key field is set first and the fetch then fills the rest of the buffer, which is the
  // record the form edits. The file stays open until the form has returned.
  ASSERT_EQ(ACCESS_DRIVFILE.fetch(DRIVFILE.DRIVER_KEY), 0);
  GLOBALREQUEST = static_cast<std::uint8_t>(request);
  UpdateDRIVFILE();
  ACCESS_DRIVFILE.close();
}

V stored(const std::string& sql) { return test::rowsOf(sql); }

class DriverForm : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables(
        {"DRIVFILE", "AUXDED", "AUXPAY", "DRIVHIST", "DRIVLOG", "INV_DRIV", "RATEDATES", "CONTROL"});
    // The drivers are put while the file is open, and the SQL update below runs after it is
    // closed.
    ASSERT_EQ(ACCESS_DRIVFILE.open(), 0);
    test::putDriver(7, "SYD", 1, {});
    test::putDriver(8, "SYD", 1, {});
    ACCESS_DRIVFILE.close();
    // There is no WHERE, so both drivers get these values. The start date lets OK pass the form's
    // start date check, and the ticked agreement with a rate of 20 is the starting point of the
    // tax rate test.
    test::exec("UPDATE drivfile SET START_DATE = '2020-02-03', VOLUNTARY_AGREEMENT = 1, TAX_RATE = 20");
  }
  // Runs `s` against the form opened on driver 7.
  void run(ScriptedEventSource& s, int request = request::Change) {
    // The source may be the fixture's own script or one local to a test. The fixture's script is
    // put back at the end, because a local source is destroyed while the pointer to it would
    // otherwise stay installed.
    setEventSource(&s);
    openDriver(7, request);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    // Steps left over mean the form closed earlier than the script expected, which an empty
    // problem list alone might not tell.
    EXPECT_TRUE(s.finished());
    setEventSource(&script);
  }
};

TEST_F(DriverForm, ChangedDriverNeedsAStartDate) {
  test::SentRefreshLists sent;
  // Dates are typed day first: 04/05/2021 is stored as 2021-05-04. The blank date is refused at
  // OK, not when the field is left, and the focus goes back to it.
  script.expectWindow("Changing a Driver Record")
      .type("DRV:START_DATE", "")
      .press("&OK")
      .answer("Please enter a driver start date.", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["DRV:START_DATE"].id); })
      .type("DRV:START_DATE", "04/05/2021")
      .press("&OK");
  run(script);
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(stored("SELECT START_DATE FROM drivfile WHERE DRIVER_CODE = 7"), (V{"2021-05-04"}));
  EXPECT_EQ(sent.lists(), (V{maint::kDriverRefreshList}));  // once: the refused save wrote nothing
}

TEST_F(DriverForm, UntickingVoluntaryAgreementClearsTheTaxRate) {
  // Builds a check for the displayed rate. The shown value is stripped of blanks on both sides, so
  // the comparison does not depend on how the field pads its number.
  auto taxShown = [](const char* expected) {
    return [expected](Window& w) { EXPECT_EQ(clip(left(w["DRV:TAX_RATE"].value)), expected); };
  };
  // The rate starts at 20.00, survives an event on the ticked box and is blanked by unticking.
  // Later 9 is typed while the box is unticked, and merely passing through the box must blank it
  // again.
  script
      .type("DRV:VOLUNTARY_AGREEMENT", "1")  // an event while ticked leaves the rate
      .check(taxShown("20.00"))
      .type("DRV:VOLUNTARY_AGREEMENT", "0")
      .check(taxShown(""))
      .type("DRV:VOLUNTARY_AGREEMENT", "1")  // ticking again does not bring it back
      .check(taxShown(""))
      .type("DRV:TAX_RATE", "12.5")
      .type("DRV:VOLUNTARY_AGREEMENT", "0")
      .type("DRV:TAX_RATE", "9")
      .focus("DRV:VOLUNTARY_AGREEMENT")  // passing through the unticked box
      .check(taxShown(""))
      .press("&OK");
  run(script);
  EXPECT_EQ(stored("SELECT VOLUNTARY_AGREEMENT, TAX_RATE FROM drivfile WHERE DRIVER_CODE = 7"),
            (V{"0|0.00"}));
}

// The percentages take what their rules take (at most 100), and a refusal names the field
// as the form shows it with that range.
TEST_F(DriverForm, PercentagesAboveAHundredAreRefused) {
  struct Case {
    const char* field;
    const char* typed;
    const char* said;  // nullptr: taken
  };
  // 100 and 100.01 stand on either side of the limit. Accepted values stay stored for the
  // following cases, as the rows are not reset inside the loop.
  for (Case c :
       {Case{"DRV:COMM_RATE", "100", nullptr},
        Case{"DRV:COMM_RATE", "100.01", "Commission Rate Percentage (%) must be a number from 0 to 100."},
        Case{"DRV:TT_VIP_PER", "99.5", nullptr},
        Case{"DRV:TT_VIP_PER", "150", "% on VIP Taxi Truck must be a number from 0 to 100."}}) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    // A fresh source for each case keeps the message list separate, so its first entry belongs to
    // the value just typed.
    ScriptedEventSource s;
    s.type(c.field, c.typed);
    // A refused value brings the message twice, once when it is typed and again at OK. The form
    // can then be left only by cancelling, and No discards the entry.
    if (c.said)
      s.answer("Invalid Entry", Button::Ok)
          .check([&c](Window& w) { EXPECT_EQ(w.focus, w[c.field].id); })
          .press("&OK")  // OK stops at the same entry
          .answer("Invalid Entry", Button::Ok)
          .press("&Cancel")
          .answer("Save Record", Button::No);
    else
      s.press("&OK");
    run(s);
    EXPECT_EQ(GLOBALRESPONSE, c.said ? response::Cancelled : response::Completed);
    if (c.said) {
      // Calling front on an empty container is undefined behaviour, so the test stops here when no
      // message was recorded.
      ASSERT_FALSE(s.messages().empty());
      EXPECT_EQ(s.messages().front().text, c.said);
    }
  }
  // The refused 100.01 and 150 were cancelled, so the accepted 100 and 99.5 are still stored.
  EXPECT_EQ(stored("SELECT COMM_RATE, TT_VIP_PER FROM drivfile WHERE DRIVER_CODE = 7"), (V{"100.00|99.50"}));
}

TEST_F(DriverForm, CostsDatesAreRateDatesOrChosenFromThem) {
  test::exec("INSERT INTO ratedates (RATE_DATE) VALUES ('2024-07-01'), ('2025-01-01')");
  // Rows are counted from 0, so choosing row 1 takes the second rate date, 01/01/2025. The day
  // after a rate date, 02/07/2024, is enough to open the selection.
  script
      .type("DRV:RATE_DATE1", "01/07/2024")  // a rate date: no selection
      .type("DRV:RATE_DATE2", "02/07/2024")
      .expectWindow("Select Rate Increase Date")
      .choose("List", 1)
      .press("&Select")
      .check([](Window& w) { EXPECT_EQ(w["DRV:RATE_DATE2"].value, "01/01/2025"); })
      .type("DRV:RATE_DATE1", "03/07/2024")
      .expectWindow("Select Rate Increase Date")
      .press("Close")
      .check([](Window& w) {
        // Closing the selection without choosing leaves the typed date in place with the focus on
        // it.
        EXPECT_EQ(w["DRV:RATE_DATE1"].value, "03/07/2024");
        EXPECT_EQ(w.focus, w["DRV:RATE_DATE1"].id);
      })
      .type("DRV:RATE_DATE_CHANGE", "05/05/2025")  // a free date
      .press("&OK");
  run(script);
  // 2024-07-03 is stored although it is not among the rate dates: once the selection has been
  // closed, OK does not ask again.
  EXPECT_EQ(stored("SELECT RATE_DATE1, RATE_DATE_CHANGE, RATE_DATE2 FROM drivfile WHERE DRIVER_CODE = 7"),
            (V{"2024-07-03|2025-05-05|2025-01-01"}));
}

TEST_F(DriverForm, DriverJobsOpensTheListOfTheEdition) {
  // The form opens the job subsystem's list by name, as the program registers it.
  ui::registerProcedures(jobs::jobProcedures());
  // Only the number changes, so the name remains "Driver 7", which the last check relies on. Five
  // digits are needed because 1234 is the beginning of 12345, and a list that matched by prefix or
  // cut the number would show job 2 as well.
  test::exec("UPDATE drivfile SET DRIVER_CODE = 12345 WHERE DRIVER_CODE = 7");
  // A line of the five-digit driver and one of the driver whose number it begins with.
  test::exec(
      "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, STATUS, JOB_DATE, TRUCK_REG) VALUES "
      "(1, 12345, '', CURDATE(), ''), (2, 1234, '', CURDATE(), '')");
  // The lists of the editions are laid out differently, so each case also names the column that
  // holds the job number.
  struct Case {
    const char* version;
    int request;
    const char* title;
    int jobColumn;
  };
  // A blank version and STD lead to the same list. The last case also shows that the button works
  // in a view.
  for (Case c :
       {Case{"ZENTA", request::Change, "Driver Jobs (ZENTA)", 12},
        Case{"", request::Change, "Driver Jobs", 14}, Case{"STD", request::View, "Driver Jobs", 14}}) {
    SCOPED_TRACE(c.version);
    GLO.SYSTEM_VERSION = c.version;
    ScriptedEventSource s;
    // A view gets an empty string typed, so the same chain of steps serves all three cases. In a
    // change, "Typed" is an unsaved edit that must outlast the visit to the job list.
    s.type("DRV:NAME", c.request == request::View ? "" : "Typed")
        .press("Driver Jobs")
        .expectWindow(c.title)
        .check([&c](Window& w) { EXPECT_EQ(test::listColumn(w, c.jobColumn), (V{"1"})); })
        .press("&Close")
        .check([&c](Window& w) {
          if (c.request != request::View) {
            EXPECT_EQ(clip(w["DRV:NAME"].value), "Typed");  // not saved, kept
          }
        })
        .press("&Cancel");
    if (c.request != request::View) s.answer("Save Record", Button::No);
    // The source is installed by hand because run opens driver 7, which was renumbered above.
    setEventSource(&s);
    openDriver(12345, c.request);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    setEventSource(&script);
  }
  // The version is a global, so it is blanked again for the tests that follow.
  GLO.SYSTEM_VERSION = "";
  EXPECT_EQ(stored("SELECT NAME FROM drivfile WHERE DRIVER_CODE = 12345"), (V{"Driver 7"}));
}

TEST_F(DriverForm, DeductionNamesComeFromTheControlRecord) {
  // The pass without a control record must come first, since the second pass adds one and nothing
  // removes it before the test ends.
  for (bool withControl : {false, true}) {
    SCOPED_TRACE(withControl);
    if (withControl) {
      ASSERT_EQ(ACCESS_CONTROL.open(), 0);
      // The buffer is cleared before filling, so the added record holds nothing left from earlier
      // use.
      CONTROL = {};
      CONTROL.REC_NO = 1;
      CONTROL.DRIV_DED1 = "Union fees";
      CONTROL.DRIV_DED9 = "Uniforms";
      ASSERT_EQ(ACCESS_CONTROL.add(), 0) << ACCESS_CONTROL.errorText();
      ACCESS_CONTROL.close();
    }
    ScriptedEventSource s;
    // Without a control record the captions are blank, but the deduction amounts can still be
    // entered and saved.
    s.check([withControl](Window& w) {
       EXPECT_EQ(clip(w["CON:DRIV_DED1"].value), withControl ? "Union fees" : "");
       EXPECT_EQ(clip(w["CON:DRIV_DED9"].value), withControl ? "Uniforms" : "");
     })
        .type("DRV:PER_DED1", withControl ? "-4.5" : "3")
        .press("&OK");
    run(s);
    // Negative deductions are accepted: -4.5 is stored as -4.50.
    EXPECT_EQ(stored("SELECT PER_DED1 FROM drivfile WHERE DRIVER_CODE = 7"),
              (V{withControl ? "-4.50" : "3.00"}));
  }
}

TEST_F(DriverForm, ExtraDeductionsAndPaymentsFromTheTabs) {
  test::SentRefreshLists sent;
  // The additions start from the tab buttons, with the forms opening on the record's driver.
  // Driver 55 does not exist, so the selection opens and row 1, counted from 0, is driver 8. That
  // payment then belongs to another driver and stays out of this form's list.
  script.press("AuxDedAdd")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["AXD:DRIVER_CODE"].value)), "7"); })
      .type("AXD:DED_AMT", "12.5")
      .type("AXD:DED_DESCR", "Uniform")
      .press("&OK")
      .press("AuxDedAdd")
      .type("AXD:DED_AMT", "3")
      .type("AXD:DED_DESCR", "Radio")
      .press("&OK")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, "AuxDedList", 3), (V{"Uniform", "Radio"}));
        EXPECT_EQ(test::listColumn(w, "AuxDedList", 1), (V{"A", "A"}));
      })
      .press("AuxPayAdd")
      .expectWindow("Adding an Extra Payment")
      .type("AXP:DRIVER_CODE", "55")  // no such driver
      .expectWindow("Select Driver")
      .choose("List", 1)
      .press("&Select")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["AXP:DRIVER_CODE"].value)), "8"); })
      .type("AXP:PAY_AMT", "40")
      .press("&OK")
      .check([](Window& w) { EXPECT_TRUE(w.listOf(w["AuxPayList"]).rows.empty()); })  // driver 8's
      .chooseText("AuxDedList", "Radio")
      .press("AuxDedChange")
      .expectWindow("Record Will Be Changed")
      .type("AXD:DED_AMT", "4")
      .press("&OK")
      .chooseText("AuxDedList", "Uniform")
      .press("AuxDedDelete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, "AuxDedList", 3), (V{"Radio"})); })
      .press("&Cancel");
  run(script);
  // Uniform was deleted and Radio went from 3 to 4. The period deducted is still null, since no
  // step here sets it.
  EXPECT_EQ(stored("SELECT DRIVER_CODE, STATUS, PERIOD_DEDUCTED, DED_AMT, DED_DESCR FROM auxded"),
            (V{"7|A|<null>|4.00|Radio"}));
  EXPECT_EQ(stored("SELECT DRIVER_CODE, STATUS, PAY_AMT FROM auxpay"), (V{"8|A|40.00"}));
  // Five saves give five lists in the order they happened: two deductions added, one payment
  // added, one deduction changed and one deleted.
  EXPECT_EQ(sent.lists(), (V{"|AUXDED|", "|AUXDED|", "|AUXPAY|", "|AUXDED|", "|AUXDED|"}));
}

TEST_F(DriverForm, PayHistoryRowsOnePerPeriod) {
  // Driver 8 has a row for the same period as driver 7's first. It must neither appear in the list
  // nor count as a duplicate.
  test::exec(
      "INSERT INTO drivhist (DRIVER_CODE, PAY_PERIOD, PER_GROSS) VALUES (7, '2024-01-07', 100), "
      "(7, '2024-02-04', 200), (7, '2024-03-03', 300), (8, '2024-01-07', 999)");
  script
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, "HistoryList", 1), (V{"07-01-24", "04-02-24", "03-03-24"}));
      })
      .type("HistoryLocator", "01/02/2024")
      .check([](Window& w) {
        auto& m = w.listOf(w["HistoryList"]);
        // A list without a selection must stop the check here, because a negative index cast to
        // size_t would become a huge one.
        ASSERT_GE(m.selected, 0);
        // No period equals 01/02/2024, so the locator stops at the next later one, 04-02-24.
        EXPECT_EQ(clip(m.rows[static_cast<std::size_t>(m.selected)].cells[1].text), "04-02-24");
      })
      .press("HistoryInsert")
      .expectWindow("Adding a Pay History Line")
      .type("DH:PAY_PERIOD", "04/02/2024")
      .type("DH:PER_GROSS", "50")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .type("DH:PAY_PERIOD", "31/03/2024")
      .press("OK")
      .check([](Window& w) {  // still from the period searched for
        // The January row is missing because the list now begins at the period located, and the
        // new row of 31 March follows at the end.
        EXPECT_EQ(test::listColumn(w, "HistoryList", 1), (V{"04-02-24", "03-03-24", "31-03-24"}));
      })
      .press("&Cancel");
  run(script);
  EXPECT_EQ(stored("SELECT PER_GROSS FROM drivhist WHERE DRIVER_CODE = 7 AND PAY_PERIOD = '2024-03-31'"),
            (V{"50.00"}));
}

TEST_F(DriverForm, ViewShowsTheRowsWithoutButtons) {
  // Each of the four lists gets one row for driver 7, so an empty list in the view means a list
  // that failed to load.
  test::exec("INSERT INTO drivhist (DRIVER_CODE, PAY_PERIOD) VALUES (7, '2024-01-07')");
  test::exec("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, LOG_ON) VALUES (7, '2024-01-02', '07:30:00')");
  test::exec("INSERT INTO auxpay (DRIVER_CODE, STATUS, PAY_AMT) VALUES (7, 'P', 5)");
  test::exec("INSERT INTO auxded (REC_NO, DRIVER_CODE, STATUS, DED_AMT) VALUES (1, 7, 'A', 10)");
  script.expectWindow("View Record")
      .check([](Window& w) {
        for (const char* list : {"HistoryList", "LogList", "AuxPayList", "AuxDedList"})
          EXPECT_EQ(w.listOf(w[list]).rows.size(), 1u) << list;
        EXPECT_EQ(test::listColumn(w, "LogList", 2), (V{"07:30"}));
        // The buttons exist in the window but are hidden, so they are looked up by name and tested
        // for that flag.
        for (const char* b : {"HistoryInsert", "HistoryChange", "HistoryDelete", "AuxPayAdd", "AuxPayChange",
                              "AuxPayDelete", "AuxDedAdd", "AuxDedChange", "AuxDedDelete"})
          EXPECT_TRUE(w[b].hidden) << b;
        EXPECT_TRUE(w["DRV:NAME"].readOnly);
        // The log tab never has buttons.
        for (const auto& c : w.controls())
          if (c.kind == ControlKind::Button) {
            EXPECT_NE(c.parent, w["LogTab"].id) << c.name;
          }
      })
      .press("&OK");
  run(script, request::View);
  // Leaving a view with OK reports Cancelled, not Completed, so a caller can tell that nothing was
  // saved.
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
}

TEST_F(DriverForm, ListsFollowRefreshListsOfOtherWindows) {
  script
      .check([](Window& w) {
        EXPECT_TRUE(w.listOf(w["AuxDedList"]).rows.empty());
        // The row is written straight to the table, past the form, so the open list has no way of
        // knowing about it until a refresh list names AUXDED.
        test::exec(
            "INSERT INTO auxded (REC_NO, DRIVER_CODE, STATUS, DED_AMT, DED_DESCR) VALUES (5, 7, 'A', 1, "
            "'Fine')");
        // The list is sent while the form is running. The wait of up to 2000 ms that follows gives
        // the posted refresh time to arrive before the rows are compared.
        ThisNetRefresh.send("|AUXDED|");
      })
      .waitPosted(std::chrono::milliseconds(2000))
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, "AuxDedList", 3), (V{"Fine"})); })
      .press("&Cancel");
  run(script);
}

// The forms behind the pay tabs look drivers up through the same buffer and access
// object as the driver form (a code found, or chosen from the selection); the driver
// form's save still goes to its own driver, and the other driver keeps his rows.
TEST_F(DriverForm, ASaveAfterDriverLookUpsInThePayTabsChangesOnlyTheFormsDriver) {
  using Steps = std::function<void(ScriptedEventSource&)>;
  // The look-up steps are held as functions because they are appended to a new source on each
  // pass, after the step that expects the form.
  struct Case {
    const char* name;
    Steps lookUp;
    bool paysTheOther = false;  // the payment is stored for driver 8
  };
  const Steps paymentFound = [](ScriptedEventSource& s) {
    s.press("AuxPayAdd")
        .expectWindow("Adding an Extra Payment")
        .type("AXP:DRIVER_CODE", "8")
        .press("&Cancel")
        .answer("Save Record", Button::No);
  };
  // Code 55 is unknown, so the driver is chosen from the selection: row 1, counted from 0, is
  // driver 8. The deduction is then dropped, which leaves the look-up as its only possible trace.
  const Steps deductionChosen = [](ScriptedEventSource& s) {
    s.press("AuxDedAdd")
        .type("AXD:DRIVER_CODE", "55")  // no such driver
        .expectWindow("Select Driver")
        .choose("List", 1)
        .press("&Select")
        .press("&Cancel")
        .answer("Save Record", Button::No);
  };
  // Here the payment is really saved, so a write for driver 8 comes between opening the form and
  // saving driver 7.
  const Steps paymentSavedForTheOther = [](ScriptedEventSource& s) {
    s.press("AuxPayAdd").type("AXP:DRIVER_CODE", "8").type("AXP:PAY_AMT", "15").press("&OK");
  };
  for (const Case& c : {Case{"extra payment, driver found", paymentFound},
                        Case{"extra deduction, driver chosen", deductionChosen},
                        Case{"extra payment saved for the other driver", paymentSavedForTheOther, true}}) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same rows. The names are reset as well, because the case before
    // left driver 7 called "Seven Again".
    test::emptyTables({"AUXPAY", "AUXDED", "DRIVHIST"});
    test::exec("UPDATE drivfile SET NAME = CONCAT('Driver ', DRIVER_CODE)");
    test::exec("INSERT INTO drivhist (DRIVER_CODE, PAY_PERIOD, PER_GROSS) VALUES (8, '2024-01-07', 80)");
    // The form is opened twice per case, so the second round starts with whatever the first left
    // in the shared buffer and access object. Two different names make sure that each save really
    // writes.
    for (const char* name : {"Seven", "Seven Again"}) {
      ScriptedEventSource s;
      s.expectWindow("Changing a Driver Record");
      c.lookUp(s);
      s.type("DRV:NAME", name).press("&OK");
      run(s);
      EXPECT_EQ(GLOBALRESPONSE, response::Completed);
      // Had the save gone to the driver last looked up, driver 8 would carry the new name or
      // driver 7 would keep the old one.
      EXPECT_EQ(stored("SELECT DRIVER_CODE, NAME FROM drivfile ORDER BY DRIVER_CODE"),
                (V{std::string("7|") + name, "8|Driver 8"}));
    }
    EXPECT_EQ(stored("SELECT DRIVER_CODE, PER_GROSS FROM drivhist"), (V{"8|80.00"}));
    // Two rounds store two payments for driver 8 in the saving case; in the others the tab forms
    // were cancelled.
    EXPECT_EQ(stored("SELECT DRIVER_CODE FROM auxpay"), (c.paysTheOther ? V{"8", "8"} : V{}));
  }
}

}  // namespace

namespace {

// A new driver's number must be a whole number from 1 up: a refused number stops OK with
// the field's message, and nothing is stored under 0, a negative or a rounded number.
TEST_F(DriverForm, ARefusedNewDriverNumberIsNeverSaved) {
  struct Case {
    const char* typed;
    bool refusedAsTyped;  // a fraction, a sign its picture does not show, or a number below the
                          // field's range (0, blank) never reaches the field
  };
  for (const Case c : {Case{"-1", true}, Case{"0", true}, Case{"12.5", true}, Case{"", true}}) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    ScriptedEventSource s;
    s.expectWindow("Adding a Driver Record").type("DRV:DRIVER_CODE", c.typed);
    if (c.refusedAsTyped) s.answer("Driver Number must be a whole number", Button::Ok);
    // Filling in the name leaves the number as the sole reason for OK to refuse. The message comes
    // a second time there, and the focus returns to the number.
    s.type("DRV:NAME", "New Driver")
        .press("&OK")
        .answer("Driver Number", Button::Ok)
        .check([](Window& w) { EXPECT_EQ(w.focus, w["DRV:DRIVER_CODE"].id); })
        .press("&Cancel")
        .answer("Save Record", Button::No);
    setEventSource(&s);
    ASSERT_EQ(ACCESS_DRIVFILE.open(), 0);
    // An insert has no record to fetch, so the buffer is primed instead, with the file open around
    // the form as in openDriver.
    ASSERT_EQ(ACCESS_DRIVFILE.primeRecord(), 0);
    GLOBALREQUEST = request::Insert;
    UpdateDRIVFILE();
    ACCESS_DRIVFILE.close();
    setEventSource(&script);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    // Drivers 7 and 8 are still the only rows, so neither a row 0, a row -1 nor 12.5 rounded to 12
    // or 13 was stored.
    EXPECT_EQ(stored("SELECT DRIVER_CODE FROM drivfile ORDER BY DRIVER_CODE"), (V{"7", "8"}));
  }
}

}  // namespace
