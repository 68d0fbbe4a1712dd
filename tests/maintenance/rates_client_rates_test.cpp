// Client charge rates: the list of one rate date narrowed by "&Get Records", the copy of
// a rate with its weight breaks (all or none), the weight-break form, the rate form's
// look-ups, refresh lists and rights.
#include "dictionary/tables/rates.h"

#include <gtest/gtest.h>

#include "dictionary/tables/locfile.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rates_windows.h"
#include "platform/db/work.h"
#include "platform/ui/request.h"
#include "tests/maintenance/rates_test_support.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// Registering from a static initialiser puts the environment in place before main reaches
// RUN_ALL_TESTS, which is when googletest sets environments up. Googletest owns the object and
// deletes it, so nothing here frees it.
static auto* const ratesClientRatesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_rates_client"));

namespace {

// Drops the blanks on both sides: the search finds where the text begins and clip takes care of
// the end. An all-blank text returns early as empty, because substr called with npos would throw.
std::string trim(const std::string& text) {
  const auto from = text.find_first_not_of(' ');
  return from == std::string::npos ? std::string() : clip(text.substr(from));
}

// Has seven markers, filled in the order REC_ID, RATE_DATE, SERVICE, RATE_CODE, WEIGHT_BLOCK,
// WEIGHT_BRK_USAGE, ITEM_BRK_USAGE. Both locations are blank and VALID_FROM_KM is 0 in each row,
// so date, service and rate code are what tell the rates apart.
std::string rateInsert() {
  return "INSERT INTO rates (REC_ID, RATE_DATE, SERVICE, FR_LOC, TO_LOC, RATE_CODE, VALID_FROM_KM, "
         "WEIGHT_BLOCK, "
         "WEIGHT_BRK_USAGE, ITEM_BRK_USAGE) VALUES (?, ?, ?, '', '', ?, 0, ?, ?, ?)";
}

// Gives each test the same four rates, of which rate 10 alone has weight breaks. The tests compare
// whole lists and row counts, so a row added to the set-up changes the expected values of several
// of them.
class ClientRates : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    // Rows left by an earlier test would upset the counts and collide with the fixed record ids 10
    // to 13 used below.
    test::emptyTables({"RATES", "RATES_WBREAK", "RATEDATES", "SERVICE", "LOCFILE"});
    test::exec("INSERT INTO ratedates (RATE_DATE) VALUES ('2024-01-01'), ('2025-07-01')");
    // EXP is the beginning of EXPR, so narrowing by the text EXP has to show both services.
    test::exec(
        "INSERT INTO service (SERVICE, DESCR) VALUES ('EXP', 'Express'), ('EXPR', 'Priority'), ('LOC', "
        "'Local')");
    test::exec("INSERT INTO locfile (LOC) VALUES ('CARLTON'), ('CARLTON NORTH')");
    // Rate 10 is the one with usages other than S and a block other than 0. The copy test needs
    // that to tell start values from copied ones, and the break form test expects this 5.0 as the
    // block of a new break.
    test::exec(rateInsert(), {10, "2025-07-01", "EXP", "A", "5.0", "L", "R"});
    test::exec(rateInsert(), {11, "2025-07-01", "EXPR", "B", "0", "S", "S"});
    test::exec(rateInsert(), {12, "2025-07-01", "LOC", "A1", "0", "S", "S"});
    // Same service and rate code as rate 10 under the older date, so it turns up in a list when
    // the date is not applied.
    test::exec(rateInsert(), {13, "2024-01-01", "EXP", "A", "0", "S", "S"});
    // The two breaks meet at 50, and the second has a negative rate, so a copy that lost the sign
    // would be noticed.
    test::exec(
        "INSERT INTO rates_wbreak (REC_ID, FR_WEIGHT, TO_WEIGHT, UM, WEIGHT_RATE) VALUES "
        "(10, 0, 50, 5, 1.25), (10, 50, 100, 5, -0.5)");
  }
  test::TestRights rights;
};

}  // namespace

TEST_F(ClientRates, ListShowsTheNewestDateAndGetRecordsNarrowsIt) {
  struct Case {
    const char* date;
    const char* service;
    const char* rateCode;
    std::vector<std::string> services;
  };
  // Service and rate code both match as prefixes and both must hold. Code A finds A on EXP and A1
  // on LOC; service EX finds EXP and EXPR, but with code B just EXPR remains. Blank entries leave
  // the date as the sole condition, which for 2024 gives rate 13.
  const std::vector<Case> cases = {
      {"01/07/2025", "EXP", "", {"EXP", "EXPR"}},
      {"01/07/2025", "", "A", {"EXP", "LOC"}},
      {"01/07/2025", "EX", "B", {"EXPR"}},
      {"01/01/2024", "", "", {"EXP"}},
      {"01/07/2025", "%", "", {}},  // a wildcard typed matches only itself
  };
  // Before anything is typed the list stands on 2025-07-01, the later of the two rate dates, so
  // the EXP row here is rate 10 and not rate 13.
  script.expectWindow("Client Charge Rates File").check([](Window& w) {
    EXPECT_EQ(test::shown(w, 1), (std::vector<std::string>{"EXP", "EXPR", "LOC"}));
  });
  // Typing a prefix alone changes nothing; only "&Get Records" does.
  script.type("SEL_SERVICE", "LOC").check([](Window& w) {
    EXPECT_EQ(test::shown(w, 1), (std::vector<std::string>{"EXP", "EXPR", "LOC"}));
  });
  // The window stays open from one case to the next, so each case types all three entries again; a
  // blank one clears what the case before left there. The steps are just queued here and run
  // inside BrowseRATES below.
  for (const auto& c : cases) {
    script.type("SEL_RATE_DATE", c.date)
        .type("SEL_SERVICE", c.service)
        .type("SEL_RATE_CODE", c.rateCode)
        .press("&Get Records")
        .check(
            [c](Window& w) { EXPECT_EQ(test::shown(w, 1), c.services) << c.service << "/" << c.rateCode; });
  }
  script.press("&Close");
  BrowseRATES();
  expectCleanRun();
}

TEST_F(ClientRates, WithoutRateDatesTheListIsEmpty) {
  // The four rates stay in their table, so the empty list comes from having no rate date to show
  // and not from having no rates.
  test::exec("DELETE FROM ratedates");
  script.expectWindow("Client Charge Rates File")
      .check([](Window& w) { EXPECT_TRUE(test::shown(w, 1).empty()); })
      .press("&Get Records")
      .check([](Window& w) { EXPECT_TRUE(test::shown(w, 1).empty()); })
      .press("&Close");
  BrowseRATES();
  expectCleanRun();
}

TEST_F(ClientRates, CopyGivesTheNewRateItsOwnCopyOfTheBreaks) {
  test::SentRefreshLists sent;
  script.expectWindow("Client Charge Rates File")
      .chooseText("List", "EXP")
      .press("Copy Selected Rate")
      .expectWindow("Adding a Rate")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["RAT:SERVICE"].value), "EXP");
        // Read from the record buffer. The source, rate 10, has L and R here, so S in both proves
        // that these two fields are not carried over by the copy.
        EXPECT_EQ(RATES.WEIGHT_BRK_USAGE.clip(), "S");  // a new rate starts scaled
        EXPECT_EQ(RATES.ITEM_BRK_USAGE.clip(), "S");
        EXPECT_TRUE(w["BreakAdd"].disabled);
        EXPECT_EQ(test::shown(w, 1, "BreakList").size(), 2u);  // the source's breaks show
      })
      .type("RAT:RATE_CODE", "C")
      .press("OK")
      .check([](Window& w) {
        // Column 4 holds the rate codes. The rows run by service first: A and the new C under EXP,
        // then B under EXPR and A1 under LOC.
        EXPECT_EQ(test::shown(w, 4), (std::vector<std::string>{"A", "C", "B", "A1"}));
      })
      .press("&Close");
  BrowseRATES();
  expectCleanRun();
  const auto made =
      test::rowsOf("SELECT REC_ID, WEIGHT_BRK_USAGE, ITEM_BRK_USAGE FROM rates WHERE RATE_CODE = 'C'");
  // Has to stop the test on failure, since made[0] is read right after it.
  ASSERT_EQ(made.size(), 1u);
  // The columns of a row come back joined by bars, so the id is the text before the first one. The
  // new number is not fixed, hence the comparison with 10 alone.
  const std::string id = made[0].substr(0, made[0].find('|'));
  EXPECT_NE(id, "10");
  EXPECT_EQ(made[0].substr(made[0].find('|')), "|S|S");
  const char* breaks =
      "SELECT FR_WEIGHT, TO_WEIGHT, UM, WEIGHT_RATE FROM rates_wbreak WHERE REC_ID = ? ORDER BY FR_WEIGHT";
  // Equal lists alone would also pass if both rates had lost their breaks; the size check that
  // follows rules that out.
  EXPECT_EQ(test::rowsOf(breaks, {id}), test::rowsOf(breaks, {10}));
  EXPECT_EQ(test::rowsOf(breaks, {10}).size(), 2u);
  // One list goes out for the whole save: the two copied breaks do not send lists of their own.
  EXPECT_EQ(sent.lists(), (std::vector<std::string>{"|RATES|RATES_WBREAK|RATES_WBREAK|"}));
}

// The first OK fails because the copy still has the key values of its source. Code Z would make it
// valid, but the form is then left with No. The counts of 4 and 2 are those of the set-up, so
// neither the refused save nor the cancel left a rate or a break behind.
TEST_F(ClientRates, AnUnchangedCopyIsRefusedAndCancellingCopiesNothing) {
  script.expectWindow("Client Charge Rates File")
      .chooseText("List", "EXP")
      .press("Copy Selected Rate")
      .expectWindow("Adding a Rate")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .type("RAT:RATE_CODE", "Z")
      .press("&Cancel")
      .answer("Save Record", Button::No)
      .press("&Close");
  BrowseRATES();
  expectCleanRun();
  EXPECT_EQ(test::rowsOf("SELECT COUNT(*) FROM rates"), std::vector<std::string>{"4"});
  EXPECT_EQ(test::rowsOf("SELECT COUNT(*) FROM rates_wbreak"), std::vector<std::string>{"2"});
}

TEST_F(ClientRates, CopyingBreaksIsAllOrNothing) {
  // Rate 11 already has a break from 50 kg: the second copied break collides with it,
  // and the first is not kept either.
  test::exec(
      "INSERT INTO rates_wbreak (REC_ID, FR_WEIGHT, TO_WEIGHT, UM, WEIGHT_RATE) VALUES (11, 50, 60, 1, 9)");
  EXPECT_FALSE(maintenance::copyWeightBreaks(10, 11));
  // The 50.0 is the row rate 11 had before. Had the first copied break, from 0, been kept, a
  // second row would be listed.
  EXPECT_EQ(test::rowsOf("SELECT FR_WEIGHT FROM rates_wbreak WHERE REC_ID = 11"),
            std::vector<std::string>{"50.0"});
  // A failed copy must also end its own transaction; one left open on this thread's connection
  // would take in the statements that follow.
  EXPECT_FALSE(db::Connection::forThread().inTransaction());
  // Rate 12 has no breaks to collide with, so the same source now copies in full.
  EXPECT_TRUE(maintenance::copyWeightBreaks(10, 12));
  EXPECT_EQ(test::rowsOf("SELECT COUNT(*) FROM rates_wbreak WHERE REC_ID = 12"),
            std::vector<std::string>{"2"});
}

// Inside a caller's work the copy is a savepoint of it: it neither commits the caller's
// work nor, when it fails, undoes what the caller did before it.
TEST_F(ClientRates, CopyingBreaksInsideACallersWorkStaysPartOfIt) {
  {
    db::Work caller;
    ASSERT_TRUE(caller.ok());
    EXPECT_TRUE(maintenance::copyWeightBreaks(10, 12));
    // The caller's transaction is still open after a successful copy, so the copied breaks can
    // still be undone.
    EXPECT_TRUE(db::Connection::forThread().inTransaction());
    // Refusing makes finish report that the work is not done and rolls it back, and the two breaks
    // copied to rate 12 go with it.
    caller.refuse("Warning", "The new rate is not kept.");
    EXPECT_FALSE(caller.finish().done);
  }
  EXPECT_EQ(test::rowsOf("SELECT COUNT(*) FROM rates_wbreak WHERE REC_ID = 12"),
            std::vector<std::string>{"0"});
  test::exec(
      "INSERT INTO rates_wbreak (REC_ID, FR_WEIGHT, TO_WEIGHT, UM, WEIGHT_RATE) VALUES (11, 50, 60, 1, 9)");
  {
    // The caller writes a break for rate 13 first, then the copy to rate 11 fails on its break
    // from 50. The caller can still finish, and its own row is there afterwards.
    db::Work caller;
    ASSERT_TRUE(caller.run(
        "INSERT INTO rates_wbreak (REC_ID, FR_WEIGHT, TO_WEIGHT, UM, WEIGHT_RATE) VALUES (13, 1, 2, 1, 1)"));
    EXPECT_FALSE(maintenance::copyWeightBreaks(10, 11));
    EXPECT_TRUE(caller.finish().done);
  }
  EXPECT_EQ(test::rowsOf("SELECT COUNT(*) FROM rates_wbreak WHERE REC_ID = 13"),
            std::vector<std::string>{"1"});
}

TEST_F(ClientRates, ANewBreakTakesTheRateBlockSizeAndTheListShowsIt) {
  test::SentRefreshLists sent;
  script.expectWindow("Client Charge Rates File")
      .chooseText("List", "EXP")
      .press("&Edit")
      .expectWindow("Changing a Rate")
      .press("BreakAdd")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        EXPECT_EQ(trim(w["RWB:REC_ID"].value), "10");
        // The 5.0 is the WEIGHT_BLOCK of rate 10, filled in before the user types anything.
        EXPECT_EQ(trim(w["RWB:UM"].value), "5.0");
      })
      .type("RWB:FR_WEIGHT", "100")
      .type("RWB:TO_WEIGHT", "500")
      .type("RWB:WEIGHT_RATE", "0.75")
      .press("OK")
      .check([](Window& w) { EXPECT_EQ(test::shown(w, 0, "BreakList").size(), 3u); })
      .press("BreakAdd")
      .expectWindow("Record Will Be Added")
      .type("RWB:FR_WEIGHT", "50")  // a from-weight the rate has already
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .press("&Cancel")
      .answer("Save Record", Button::No)
      .press("&Cancel")
      .press("&Close");
  BrowseRATES();
  expectCleanRun();
  EXPECT_EQ(test::rowsOf("SELECT UM, WEIGHT_RATE FROM rates_wbreak WHERE REC_ID = 10 AND FR_WEIGHT = 100"),
            std::vector<std::string>{"5.0|0.7500"});
  // Two saves were tried on the break form, the good one and the refused duplicate, and each sent
  // a list. Leaving with No adds none.
  EXPECT_EQ(sent.lists(), (std::vector<std::string>{"|RATES_WBREAK|", "|RATES_WBREAK|"}));
}

// An entry that matches no row exactly opens its selection. 02/07/2025 is one day off the known
// date, and CARL is merely the beginning of two locations. Choosing a row replaces the typed text,
// while closing the selection leaves it; a blank location passes without a look-up.
TEST_F(ClientRates, LookUpsOpenTheSelectionForUnknownEntries) {
  script.expectWindow("Client Charge Rates File")
      .press("&Add")
      .expectWindow("Adding a Rate")
      .type("RAT:RATE_DATE", "02/07/2025")
      .expectWindow("Select Rate Increase Date")
      .chooseText("List", "01/07/2025")
      .press("Select")
      .type("RAT:SERVICE", "EXPR")  // found as typed: no selection
      .type("RAT:FR_LOC", "CARL")
      .expectWindow("City/Town/Suburb File")
      .chooseText("List", "CARLTON NORTH")
      .press("Select")
      .type("RAT:TO_LOC", "NOWHERE")
      .expectWindow("City/Town/Suburb File")
      .press("Close")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["RAT:TO_LOC"].value), "NOWHERE");  // kept as typed, focus back on it
        EXPECT_EQ(w.focus, w["RAT:TO_LOC"].id);
      })
      .type("RAT:TO_LOC", "")
      .press("OK")
      .press("&Close");
  BrowseRATES();
  expectCleanRun();
  // The rates of the set-up have a blank FR_LOC, so this condition picks out the new row.
  EXPECT_EQ(test::rowsOf("SELECT RATE_DATE, SERVICE, FR_LOC, TO_LOC FROM rates WHERE FR_LOC <> ''"),
            std::vector<std::string>{"2025-07-01|EXPR|CARLTON NORTH|"});
}

TEST_F(ClientRates, WithoutUpdateTheFormWritesNothingAndTheCopyAddsNoBreaks) {
  rights.set("UpdateRATES", 1);  // Access only
  script.expectWindow("Client Charge Rates File")
      .chooseText("List", "EXP")
      .press("Copy Selected Rate")
      .expectWindow("Adding a Rate")
      .check([](Window& w) { EXPECT_TRUE(w["OK"].hidden); })
      .type("RAT:RATE_CODE", "Q")
      .press("&Cancel")
      .answer("Save Record", Button::Yes)
      .press("&Close");
  BrowseRATES();
  expectCleanRun();
  EXPECT_EQ(test::rowsOf("SELECT COUNT(*) FROM rates"), std::vector<std::string>{"4"});
  EXPECT_EQ(test::rowsOf("SELECT COUNT(*) FROM rates_wbreak"), std::vector<std::string>{"2"});
}

TEST_F(ClientRates, TheDiscountCheckBoxStoresYOrZeroOnlyWhenTouched) {
  script.expectWindow("Client Charge Rates File")
      .chooseText("List", "EXP")
      .press("&Edit")
      .expectWindow("Changing a Rate")
      .press("OK")  // nothing touched: nothing written
      .chooseText("List", "EXPR")
      .press("&Edit")
      .expectWindow("Changing a Rate")
      .type("RAT:WTIME_DISC", "Y")
      .press("OK")
      .chooseText("List", "LOC")
      .press("&Edit")
      .expectWindow("Changing a Rate")
      .type("RAT:WTIME_DISC", "Y")
      .type("RAT:WTIME_DISC", "0")
      .press("OK")
      .press("&Close");
  BrowseRATES();
  expectCleanRun();
  // The set-up leaves WTIME_DISC out, so the untouched rate 10 reads back empty. Rate 12 was
  // ticked and cleared again and holds 0, which is not the same as untouched.
  EXPECT_EQ(test::rowsOf("SELECT REC_ID, WTIME_DISC FROM rates WHERE REC_ID IN (10, 11, 12) ORDER BY REC_ID"),
            (std::vector<std::string>{"10|", "11|Y", "12|0"}));
}
