// Permanent jobs on the real server: the two lists, the job form with its legs, its
// number from the "PJOB" counter, its checks and look-ups, and the refresh it sends.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pjob.h"
#include "dictionary/tables/pjob_foj.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/unused_num_pool.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Drives the two permanent job lists and the job and leg forms from scripted input, then checks
// the pjob, pjob_foj and counters tables. A job gets its number when the form opens, so legs can
// be saved under it before the job itself exists, and cancelling has to clear them again. The list
// for one client takes that client from the shared CUSTFILE buffer, which the fixture fills before
// the call. Some tests run several scripts in turn and give the event source back to the fixture's
// script at the end.
static auto* const pjobmaintPjobsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_pjobs"));

namespace {

V pjobRows(const std::string& sql) { return test::rowsOf(sql); }

// The cells of a list row, each without its padding.
std::string cells(Window& w, std::size_t row) {
  // Joins the clipped cells with bars, so blank, "Y", blank cells in the middle of a row stay
  // countable: "Y", "", "Y" reads "Y||Y". The bar is written once some text has been collected, so
  // the expected rows begin with a filled cell. An absent row makes at() throw.
  std::string out;
  for (const auto& c : w.listOf(w["List"]).rows.at(row).cells)
    out += (out.empty() ? "" : "|") + clip(left(c.text));
  return out;
}

class Pjobs : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    // With this setting the tests expect numbers that follow on from the counter row below.
    GLO.USE_NUM_POOL = "N";
    test::emptyTables({"PJOB", "PJOB_FOJ", "CUSTFILE", "SERVICE", "LOCFILE", "COUNTERS", "UNUSED_NUM_POOL"});
    // The last number used is 40, so the first job opened for adding gets 41 and the next 42.
    test::exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('PJOB', 40)");
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME) VALUES ('ACME', 'A', 'Acme'), ('BOLT', 'A', "
        "'Bolt')");
    test::exec("INSERT INTO service (SERVICE, DESCR) VALUES ('LOC', 'Local'), ('VAN', 'Van')");
    // RYDE and PARRAMATTA are known places; a test that wants the look-up to open types a name
    // that is not among them.
    test::exec(
        "INSERT INTO locfile (LOC, STATE, PCODE) VALUES ('PARRAMATTA', 'NSW', '2150'), "
        "('RYDE', 'NSW', '2112')");
  }
  // Stores a job directly, without the form. The days text needs six characters, Monday to
  // Saturday, with a blank for a day not worked; Sunday is left empty. The details, charge and pay
  // are fixed values that a later test expects to find unchanged.
  void addJob(int recNo, const char* client, const char* days) {
    test::exec(
        "INSERT INTO pjob (REC_NO, CLIENT_CODE, MON, TUE, WED, THU, FRI, SAT, SUN, FR_LOC, TO_LOC, "
        "FR_DET4, TO_DET4, LEG_CHG, DRIVER_PAY, TO_ACTION) VALUES (" +
        std::to_string(recNo) + ", '" + client + "', '" + std::string(1, days[0]) + "', '" +
        std::string(1, days[1]) + "', '" + std::string(1, days[2]) + "', '" + std::string(1, days[3]) +
        "', '" + std::string(1, days[4]) + "', '" + std::string(1, days[5]) +
        "', '', 'RYDE', 'PARRAMATTA', 'Gate 4', 'Dock 2', 12.50, 30.00, 'D')");
  }
  // The client list opened as the client form opens it: the client in the buffer.
  static void openClientJobs(const char* client) {
    // The buffer is cleared first so that no field of an earlier client is left beside the new
    // code.
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = client;
    BrowsePJOBbyClient();
  }
};

TEST(PjobWeek, ParityFollowsWholeWeeksFromDayZero) {
  struct Case {
    Date day;
    const char* parity;
  };
  // Day 82529 lies in whole week 82529 / 7 = 11789, an odd number. The next day, 82530, is exactly
  // 7 x 11790 and starts an even week.
  EXPECT_EQ(Date::fromYmd(2026, 12, 12).value(), 82529);
  // The pairs sit on both edges of one week: the 13th and the 19th are its first and last day, the
  // 12th and the 20th the days just outside.
  for (Case c : {Case{Date::fromYmd(2026, 12, 12), "ODD"}, Case{Date::fromYmd(2026, 12, 13), "EVEN"},
                 Case{Date::fromYmd(2026, 12, 19), "EVEN"}, Case{Date::fromYmd(2026, 12, 20), "ODD"}}) {
    // Labels a failure with the day number from which the parity is worked out.
    SCOPED_TRACE(c.day.value());
    EXPECT_STREQ(maint::weekParity(c.day), c.parity);
  }
}

TEST_F(Pjobs, AddedJobTakesItsNumberOnOpeningAndKeepsItsLegs) {
  test::SentRefreshLists sent;
  script.expectWindow("Permanent Jobs")
      .press("&Add")
      .expectWindow("Adding a Permanent Job")
      .check([](Window& w) {
        // The number is there as soon as the form opens, before anything has been typed or saved.
        EXPECT_EQ(clip(left(w["PJ:REC_NO"].value)), "41");
        EXPECT_EQ(clip(w["EVEN_ODD"].value), maint::weekParity(Date::today()));
      })
      .type("PJ:MON", "Y")
      .type("PJ:THU", "Y")
      .type("PJ:CLIENT_CODE", "ACME")
      .type("PJ:SERVICE", "LOC")
      .type("PJ:FR_LOC", "RYDE")
      .type("PJ:TO_LOC", "PARRAMATTA")
      .type("PJ:TIME_READY", "09:30")
      .press("&Add")  // a leg before the job is saved
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["PJF:REC_NO"].value)), "41"); })
      .type("PJF:POSITION", "1")
      .type("PJF:SERVICE", "VAN")
      .type("PJF:TO_LOC", "RYDE")
      .press("&OK")
      .expectWindow("Adding a Permanent Job")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, "LegList", 1), (V{"1"})); })
      .press("&OK")
      .expectWindow("Permanent Jobs")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 0), (V{"ACME"})); })
      .press("&Close");
  BrowsePJOB();
  expectCleanRun();
  // Days that were not ticked stay empty, and TO_ACTION gets 'D' although the script does not
  // touch it.
  EXPECT_EQ(
      pjobRows(
          "SELECT REC_NO, MON, TUE, WED, THU, FRI, SAT, SUN, FREQUENCY, TO_ACTION, TIME_READY FROM pjob"),
      (V{"41|Y|||Y|||||D|09:30:00.00"}));
  // The leg was saved while the job was still unsaved, yet it carries the same number 41, which
  // ties the two together.
  EXPECT_EQ(pjobRows("SELECT REC_NO, POSITION, SERVICE, TO_LOC, TO_ACTION FROM pjob_foj"),
            (V{"41|1|VAN|RYDE|D"}));
  // The order follows the saves: the leg announces its own table first, and the job's list comes
  // when the job is stored.
  EXPECT_EQ(sent.lists(), (V{"|PJOB_FOJ|", maint::kPjobRefreshList}));
}

TEST_F(Pjobs, CancelledNewJobUsesUpItsNumberAndLeavesNoLegs) {
  test::exec("INSERT INTO pjob_foj (REC_NO, POSITION, TO_ACTION) VALUES (40, 1, 'D')");  // an older job's leg
  // The first cancelled form uses number 41. The second takes 42 and saves a leg under it before
  // it is cancelled too.
  script.press("&Add")
      .expectWindow("Adding a Permanent Job")
      .press("&Cancel")
      .press("&Add")
      .expectWindow("Adding a Permanent Job")
      .press("&Add")
      .type("PJF:POSITION", "1")
      .press("&OK")
      .expectWindow("Adding a Permanent Job")
      .press("&Cancel")
      .press("&Close");
  BrowsePJOB();
  expectCleanRun();
  // Neither number is handed back: 40 plus two openings leaves 42.
  EXPECT_EQ(pjobRows("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'PJOB'"), (V{"42"}));
  EXPECT_EQ(pjobRows("SELECT COUNT(*) FROM pjob"), (V{"0"}));
  // The leg of cancelled job 42 is gone, while that of job 40 remains, so the clearing goes by job
  // number.
  EXPECT_EQ(pjobRows("SELECT REC_NO FROM pjob_foj"), (V{"40"}));
}

// The channel a job is booked on lies from 0 to 4, as the job's own rule takes it.
TEST_F(Pjobs, ChannelMustLieFromZeroToFour) {
  addJob(5, "ACME", "Y     ");
  struct Case {
    const char* typed;
    bool refused;
  };
  // Takes the values on both sides of the upper limit as well as the lower limit. The refused
  // cases come first, while the stored channel is still 0, which is what they expect to find
  // afterwards.
  for (Case c : {Case{"5", true}, Case{"10", true}, Case{"0", false}, Case{"4", false}}) {
    SCOPED_TRACE(c.typed);
    ScriptedEventSource s;
    s.press("&Edit").expectWindow("Changing a Permanent Job").type("PJ:DEFAULT_CHANNEL_NUM", c.typed);
    // A refused value is reported on leaving the field and again on OK, so the message is answered
    // twice. Cancel then asks about saving, and No drops the change.
    if (c.refused)
      s.answer("Invalid Entry", Button::Ok)
          .check([](Window& w) { EXPECT_EQ(w.focus, w["PJ:DEFAULT_CHANNEL_NUM"].id); })
          .press("&OK")
          .answer("Invalid Entry", Button::Ok)
          .press("&Cancel")
          .answer("Save Record", Button::No);
    else
      s.press("&OK");
    // Both branches end back on the list, which is closed here.
    s.press("&Close");
    setEventSource(&s);
    BrowsePJOB();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    // The case's own source is about to go out of scope, so the fixture's takes over again.
    setEventSource(&script);
    // After a refusal the row keeps its former 0; otherwise it holds the number typed.
    EXPECT_EQ(pjobRows("SELECT DEFAULT_CHANNEL_NUM FROM pjob"), (V{c.refused ? "0" : c.typed}));
  }
}

// A template stored with a channel of the former rule (5 to 9) opens as stored; its save
// names the field and the range it takes, and saves once the channel is mended.
TEST_F(Pjobs, AStoredChannelBeyondTheRangeIsToldOnSaveAndMended) {
  addJob(5, "ACME", "Y     ");
  // Written by SQL, because the form would not accept a 7 from the keyboard.
  test::exec("UPDATE pjob SET DEFAULT_CHANNEL_NUM = 7 WHERE REC_NO = 5");
  script.press("&Edit")
      .expectWindow("Changing a Permanent Job")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["PJ:DEFAULT_CHANNEL_NUM"].value)), "7"); })
      .type("PJ:REFERENCE", "R-2")
      .press("&OK")
      .answer("Range Error", Button::Ok)
      .check([](Window& w) {
        // The form stays open with the cursor on the faulty channel, even though the user had
        // changed another field.
        EXPECT_EQ(w.title, "Changing a Permanent Job");
        EXPECT_EQ(w.focus, w["PJ:DEFAULT_CHANNEL_NUM"].id);
      })
      .type("PJ:DEFAULT_CHANNEL_NUM", "2")
      .press("&OK")
      .press("&Close");
  BrowsePJOB();
  expectCleanRun();
  // front() on an empty list is undefined, so the test stops here if no message was shown.
  ASSERT_FALSE(script.messages().empty());
  EXPECT_EQ(script.messages().front().text, "The value of Assign to channel number must be in range 0 .. 4.");
  // The reference typed before the refusal is kept and saved together with the mended channel.
  EXPECT_EQ(pjobRows("SELECT CONCAT(REFERENCE, '|', DEFAULT_CHANNEL_NUM) FROM pjob"), (V{"R-2|2"}));
}

TEST_F(Pjobs, ChangeKeepsTheFieldsTheFormDoesNotShow) {
  addJob(5, "ACME", "Y     ");
  script.press("&Edit")
      .type("PJ:FR_DET1", "Acme Pty")
      .type("PJ:REFERENCE", "R-1")
      .press("&OK")
      .press("&Close");
  BrowsePJOB();
  expectCleanRun();
  // The first two values were typed. The other four come from addJob and were not typed in this
  // test, so saving must not blank them or reset the amounts to zero.
  EXPECT_EQ(pjobRows("SELECT FR_DET1, REFERENCE, FR_DET4, TO_DET4, LEG_CHG, DRIVER_PAY FROM pjob"),
            (V{"Acme Pty|R-1|Gate 4|Dock 2|12.50|30.00"}));
}

TEST_F(Pjobs, LookUpsReplaceOrKeepWhatWasTyped) {
  addJob(5, "ACME", "Y     ");
  // The two look-ups end differently. A service chosen from the list replaces the typed "V",
  // whereas closing the place list leaves "NOWHERE" in its field, and the following OK accepts it.
  script.press("&Edit")
      .type("PJ:SERVICE", "V")
      .expectWindow("Select Service Code")
      .chooseText("List", "VAN")
      .press("Select")
      .check([](Window& w) { EXPECT_EQ(clip(w["PJ:SERVICE"].value), "VAN"); })
      .type("PJ:TO_LOC", "NOWHERE")
      .expectWindow("City/Town/Suburb File")
      .press("Close")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["PJ:TO_LOC"].value), "NOWHERE");
        EXPECT_EQ(w.focus, w["PJ:TO_LOC"].id);
      })
      .press("&OK")
      .press("&Close");
  BrowsePJOB();
  expectCleanRun();
  // A place outside the place file is stored as typed.
  EXPECT_EQ(pjobRows("SELECT SERVICE, TO_LOC FROM pjob"), (V{"VAN|NOWHERE"}));
}

TEST_F(Pjobs, ClientListMarksDaysAndTheAllClientsListShowsThemAsStored) {
  // Monday is stored as 'X' and Wednesday as 'Y', which lets the two lists show whether they mark
  // a day or repeat the stored letter.
  addJob(5, "ACME", "X Y   ");
  addJob(6, "BOLT", "Y     ");
  script.expectWindow("Client's Permanent Jobs")
      .check([](Window& w) {
        ASSERT_EQ(w.listOf(w["List"]).rows.size(), 1u);
        // The stored 'X' appears as "Y" here. Reading across, the first seven cells are Monday to
        // Sunday, and the row has neither client nor job number.
        EXPECT_EQ(cells(w, 0), "Y||Y|||||||RYDE|PARRAMATTA|");
      })
      .press("&Close");
  openClientJobs("ACME");
  expectCleanRun();

  ScriptedEventSource all;
  all.check([](Window& w) {
       ASSERT_EQ(w.listOf(w["List"]).rows.size(), 2u);
       // The same job in the other list: the client comes first, Monday keeps its 'X', and the job
       // number closes the row.
       EXPECT_EQ(cells(w, 0), "ACME|X||Y|||||||RYDE|PARRAMATTA||5");
     })
      .press("&Close");
  // The first script is used up, so the second list runs from a source of its own.
  setEventSource(&all);
  BrowsePJOB();
  EXPECT_TRUE(all.problems().empty()) << ::testing::PrintToString(all.problems());
  setEventSource(&script);
}

TEST_F(Pjobs, ClientWithoutJobsAddsUnderItsCode) {
  // BOLT has no jobs, so the code on the new form has to come from the client in the buffer and
  // not from a selected row.
  script.check([](Window& w) { EXPECT_TRUE(w.listOf(w["List"]).rows.empty()); })
      .press("&Add")
      .check([](Window& w) { EXPECT_EQ(clip(w["PJ:CLIENT_CODE"].value), "BOLT"); })
      .type("PJ:FRI", "Y")
      .press("&OK")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["List"]).rows.size(), 1u); })
      .press("&Close");
  openClientJobs("BOLT");
  expectCleanRun();
  EXPECT_EQ(pjobRows("SELECT REC_NO, CLIENT_CODE, FRI FROM pjob"), (V{"41|BOLT|Y"}));
  // Adding a job works through the client file as well, so this guards the buffer that the calling
  // form still relies on.
  EXPECT_EQ(clip(CUSTFILE.CLIENT_CODE.view()), "BOLT");  // the caller's client stays in the buffer
}

TEST_F(Pjobs, DeletingAJobRemovesItsLegs) {
  addJob(5, "ACME", "Y     ");
  addJob(6, "ACME", " Y    ");
  // Job 5 has legs with both actions, 'D' and 'P', and job 6 shares position 1 with it, so a
  // deletion by position or by action alone would show up.
  test::exec(
      "INSERT INTO pjob_foj (REC_NO, POSITION, TO_ACTION) VALUES (5, 1, 'D'), (5, 2, 'D'), (5, 3, 'P'), "
      "(6, 1, 'D')");
  // Row 0 is job 5.
  script.choose("List", 0).press("&Delete").answer("Confirm Delete", Button::Yes).press("&Close");
  openClientJobs("ACME");
  expectCleanRun();
  EXPECT_EQ(pjobRows("SELECT REC_NO FROM pjob"), (V{"6"}));
  // All three legs of job 5 went with it, and the leg of job 6 was left alone.
  EXPECT_EQ(pjobRows("SELECT REC_NO, POSITION FROM pjob_foj"), (V{"6|1"}));
}

TEST_F(Pjobs, ClientListReadsAgainWhenAnotherCopySavesAJob) {
  // The list opens empty; the job is then inserted from inside a check step, while the window is
  // still open.
  script.check([](Window& w) { EXPECT_TRUE(w.listOf(w["List"]).rows.empty()); })
      .check([this](Window&) {
        addJob(7, "ACME", "Y     ");
        // Sent after the insert, so that the row is already in the table when the list reads
        // again. The wait that follows allows up to two seconds for the notice to arrive.
        ThisNetRefresh.send("|PJOB|");
      })
      .waitPosted(std::chrono::milliseconds(2000))
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["List"]).rows.size(), 1u); })
      .press("&Close");
  openClientJobs("ACME");
  expectCleanRun();
}

}  // namespace
