// Client complaints on the real server: the list's client and finalised filters, the
// complaint form whose saved texts only grow under stamp lines, and finalising.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custfile_comp.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Drives the complaint list and its form with scripted input and checks the custfile_comp row that
// results. The tests share one set of four complaints: ACME has an open and a finalised one, BOLT
// and O'NEIL an open one each. Texts already saved are extended through a separate notes window,
// which puts a stamp line with date, time and login above the addition, so the expectations are
// built from today's date and the login set in SetUp. Tests that need a second run swap in their
// own event source and restore the fixture's afterwards.
static auto* const pjobmaintComplaintsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_complaints"));

namespace {

// The parentheses matter: in braces the two values would be taken as a list of two characters
// instead of a count and a fill.
const std::string kEquals(39, '=');

std::string stored(const char* column) {
  // The argument goes into the SQL as it stands, so several columns separated by commas work too
  // and come back joined by bars. Leaving out 'Broken' reduces ACME to the single complaint under
  // test.
  const V r = test::rowsOf(std::string("SELECT ") + column +
                           " FROM custfile_comp WHERE CLIENT_CODE = 'ACME' AND SUBJECT <> 'Broken'");
  // The marker tells a missing row from a row whose column is empty.
  return r.empty() ? "<none>" : r[0];
}

class Complaints : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    // The login appears in the stamp lines and as the creator of a new complaint.
    GLO.LOGIN_ID = "OPER1";
    test::emptyTables({"CUSTFILE", "CUSTFILE_COMP"});
    // The client with a quote in its code proves that the list's filter handles such a code as
    // data.
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME) VALUES ('ACME', 'A', 'Acme'), "
        "('BOLT', 'A', 'Bolt'), ('O''NEIL', 'A', 'O''Neil')");
    // 'Broken' is both the oldest complaint and the one already finalised, so its place in a list
    // shows the date order and its absence shows the filter.
    test::exec(
        "INSERT INTO custfile_comp (CLIENT_CODE, COMP_DATE, COMP_TIME, SUBJECT, FINALISED, COMPLAINT, "
        "RESOLUTION) "
        "VALUES ('ACME', '2024-03-01', '10:00:00', 'Late', '', 'Was late', ''), "
        "('ACME', '2024-02-01', '09:00:00', 'Broken', 'Y', '', ''), "
        "('BOLT', '2024-03-02', '11:00:00', 'Lost', '', '', ''), "
        "('O''NEIL', '2024-03-03', '12:00:00', 'Rude', '', '', '')");
  }
  V subjects(Window& w) { return test::listColumn(w, 5); }
};

TEST(ComplaintStamp, DateTimeAndLoginBetweenEqualsSigns) {
  // Five signs stand before the date and 39 after the login. The seconds are dropped, 14:05:30
  // giving 14:05, and the padding of the login is trimmed.
  EXPECT_EQ(maint::complaintStamp(Date::fromYmd(2024, 3, 3), Time::fromHms(14, 5, 30), "OPER1   "),
            "=====03/03/2024 14:05 - OPER1" + kEquals);
}

TEST_F(Complaints, ListFiltersByClientAndFinalised) {
  script.expectWindow("Client Complaints")
      .check([this](Window& w) {
        // Finalised complaints are left out until they are asked for, so 'Broken' is missing from
        // the three.
        EXPECT_EQ(subjects(w), (V{"Late", "Lost", "Rude"}));
      })
      .type("INCLUDE_FINALISED", "Y")
      .check([this](Window& w) { EXPECT_EQ(subjects(w).size(), 4u); })
      .type("SELECTED_CLIENT", "ACME")
      .expectWindow("Client Complaints")
      .check([this](Window& w) {
        // Both filters now apply together, and the February complaint precedes the March one.
        EXPECT_EQ(subjects(w), (V{"Broken", "Late"}));
      })
      .type("INCLUDE_FINALISED", "")
      .check([this](Window& w) { EXPECT_EQ(subjects(w), (V{"Late"})); })
      .type("SELECTED_CLIENT", "O'NEIL")  // a quote in the code is a value, not SQL
      .expectWindow("Client Complaints")
      .check([this](Window& w) { EXPECT_EQ(subjects(w), (V{"Rude"})); })
      .type("SELECTED_CLIENT", "ZZ")
      .expectWindow("Select Client")
      .press("Cancel")
      .check([this](Window& w) {
        // An unknown client whose selection is cancelled gives an empty list, not the list of all
        // clients, and the cursor returns to the field.
        EXPECT_TRUE(subjects(w).empty());
        EXPECT_EQ(w.focus, w["SELECTED_CLIENT"].id);
      })
      .press("&Close");
  // An empty code opens the list over all clients; the call further down passes a code and gets
  // that client alone.
  BrowseCUSTFILE_COMP("");
  expectCleanRun();

  ScriptedEventSource one;  // opened from the client form
  one.check([this](Window& w) { EXPECT_EQ(subjects(w), (V{"Lost"})); }).press("&Close");
  // The source is a local object, so the fixture's script is put back before this one goes out of
  // scope.
  setEventSource(&one);
  BrowseCUSTFILE_COMP("BOLT");
  EXPECT_TRUE(one.problems().empty()) << ::testing::PrintToString(one.problems());
  setEventSource(&script);
}

TEST_F(Complaints, NewComplaintStartsOpenUnderTheClientAndLogin) {
  // With no complaints left, the client on the new form can only come from the code passed to the
  // list.
  test::exec("DELETE FROM custfile_comp");
  test::SentRefreshLists sent;
  script.press("&Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        // The client is filled in and passed over by the cursor. The add buttons and the finalised
        // box stay hidden, as they apply to a complaint that is already saved.
        EXPECT_EQ(clip(w["CCOMP:CLIENT_CODE"].value), "ACME");
        EXPECT_TRUE(w["CCOMP:CLIENT_CODE"].skip);
        EXPECT_EQ(clip(w["CCOMP:CREATED_BY"].value), "OPER1");
        for (const char* hidden : {"AddComplaint", "AddAction", "CCOMP:FINALISED"})
          EXPECT_TRUE(w[hidden].hidden);
      })
      .type("CCOMP:SUBJECT", "Damaged")
      .type("CCOMP:NAME_OF_PERSON", "Jo")
      .type("CCOMP:COMPLAINT", "Box crushed")
      .press("&OK")
      .check([this](Window& w) { EXPECT_EQ(subjects(w), (V{"Damaged"})); })
      .press("&Close");
  BrowseCUSTFILE_COMP("ACME");
  expectCleanRun();
  // The date defaults to today, the job number to 0, and the complaint starts unfinalised. The
  // first text is stored plainly, without a stamp line.
  EXPECT_EQ(stored("SUBJECT, NAME_OF_PERSON, COMPLAINT, CREATED_BY, FINALISED, COMP_DATE, JOB_NO"),
            "Damaged|Jo|Box crushed|OPER1||" + Date::today().toSql() + "|0");
  EXPECT_EQ(sent.lists(), (V{"|CUSTFILE_COMP|CUSTFILE_COMP|"}));
}

TEST_F(Complaints, SavedTextsOnlyGrowUnderStampLines) {
  script.press("&Edit")
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) {
        // The saved text cannot be edited in place, which makes the two add buttons the way to
        // extend it.
        EXPECT_TRUE(w["CCOMP:COMPLAINT"].readOnly);
        EXPECT_TRUE(w["CCOMP:SUBJECT"].readOnly);
        EXPECT_FALSE(w["AddAction"].hidden);
      })
      .press("Add to \"&Action Taken\"")
      .expectWindow("Add further notes")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["HELP_TEXT"].value), "Add further comments to \"Action Taken\"");
      })
      .type("EXTRA_TEXT", "Typed then cancelled")
      .press("&Cancel")
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) { EXPECT_FALSE(w["&Cancel"].disabled); })
      .press("Add to \"&Action Taken\"")
      .type("EXTRA_TEXT", "Called back")
      .press("&OK")
      .press("Add to \"Complaint Description\"")
      .type("EXTRA_TEXT", "More detail")
      .press("&OK")
      .check([](Window& w) { EXPECT_TRUE(w["&Cancel"].disabled); })
      .press("&OK")
      .press("&Close");
  BrowseCUSTFILE_COMP("ACME");
  expectCleanRun();
  // Rearranges the SQL date by position: 2024-03-01 gives "=====01/03/2024 ". It stops at the
  // blank before the time, which the test cannot know in advance.
  const std::string stampStart = "=====" + Date::today().toSql().substr(8, 2) + "/" +
                                 Date::today().toSql().substr(5, 2) + "/" +
                                 Date::today().toSql().substr(0, 4) + " ";
  const std::string action = stored("RESOLUTION");
  // The action text was empty, so the stamp is its very first line, with no blank line above it.
  EXPECT_EQ(action.rfind(stampStart, 0), 0u) << action;
  EXPECT_NE(action.find(" - OPER1" + kEquals + "\r\nCalled back"), std::string::npos) << action;
  const std::string complaint = stored("COMPLAINT");
  // The old text stays untouched at the front, followed by a blank line and the stamp.
  EXPECT_EQ(complaint.rfind("Was late\r\n\r\n" + stampStart, 0), 0u) << complaint;
  EXPECT_NE(complaint.find(kEquals + "\r\nMore detail"), std::string::npos);
  // Adding notes leaves the complaint open.
  EXPECT_EQ(stored("FINALISED"), "");
}

TEST_F(Complaints, FinalisingAndReopeningLeaveTheirMarkers) {
  struct Case {
    const char* tick;  // typed into the box, or nullptr to leave it
    const char* finalised;
    const char* marker;  // the end of the action taken afterwards, or "" for nothing added
  };
  // The order counts, because the cases work on one row in turn: first an untouched save, then
  // finalising, then reopening what the second case finalised. A null tick skips the box, while an
  // empty one clears it.
  for (Case c : {Case{nullptr, "", ""}, Case{"Y", "Y", "\r\n*** FINALISED ***"},
                 Case{"", "", "\r\n*** RE-OPENED ***"}}) {
    SCOPED_TRACE(c.marker);
    const std::string before = stored("RESOLUTION");
    ScriptedEventSource s;
    // Finalised complaints must be included or the third case would not find its row. 'Late' is
    // then picked by name, since 'Broken' is listed as well.
    s.type("INCLUDE_FINALISED", "Y").chooseText("List", "Late").press("&Edit");
    if (c.tick) s.type("CCOMP:FINALISED", c.tick);
    s.press("&OK").press("&Close");
    setEventSource(&s);
    BrowseCUSTFILE_COMP("ACME");
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    setEventSource(&script);
    const std::string after = stored("RESOLUTION");
    EXPECT_EQ(stored("FINALISED"), c.finalised);
    // An empty marker means that a save without a change to the box must leave the text exactly as
    // it was.
    if (!*c.marker) {
      EXPECT_EQ(after, before);
      continue;
    }
    // The earlier text must survive in full in front of the new block. For the finalising case it
    // is empty, so the stored text then begins with the blank line itself.
    EXPECT_EQ(after.rfind(before + "\r\n\r\n=====", 0), 0u) << after;
    // Compares the tail: 39 signs and the marker. For "FINALISED" that is 39 + 19 = 58 characters,
    // counting the line break, so nothing may follow the marker.
    EXPECT_EQ(after.substr(after.size() - kEquals.size() - std::string(c.marker).size()), kEquals + c.marker);
  }
}

}  // namespace
