// The control record form on the real server: the row created when missing, every
// kind of entry written back, OK without changes, and the "Update" right.
#include <gtest/gtest.h>

#include "dictionary/tables/control.h"
#include "maintenance/system/system_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const systemControlTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_control"));

namespace {

// The stored value of one column of the control row(s), "<none>" without a row.
std::string storedControl(const std::string& column) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT " + column + " FROM control ORDER BY REC_NO"));
  if (!st.fetch()) return "<none>";
  return clip(st.text(1).value_or("<null>"));
}

long long rows() {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT COUNT(*) FROM control"));
  EXPECT_TRUE(st.fetch());
  return st.integer(1).value_or(-1);
}

void run(const std::string& sql) {
  db::Statement st;
  ASSERT_TRUE(st.run(sql)) << st.error().describe();
}

class ControlRecord : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL"});
  }
  void putControl() {
    run("INSERT INTO control (REC_NO, COY_NAME, PJOB_SUN, LAST_STMNT, DRIV_DED2_TX) "
        "VALUES (1, 'Acme Couriers', '2026-03-01', 41, '')");
  }
};

}  // namespace

TEST_F(ControlRecord, EmptyTableGetsRowOneAndCancelLeavesIt) {
  GLOBALREQUEST = request::Insert;  // whatever was asked, the one row is changed
  script.expectWindow("Company settings")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["CON:COY_NAME"].value), "");
        EXPECT_EQ(clip(w["CON:LAST_STMNT"].value), "");  // blank when zero
        EXPECT_EQ(clip(w["CON:NEXT_PEND_W"].value), "");
      })
      .type("CON:COY_NAME", "Typed then dropped")
      .press("&Cancel");
  UpdateCONTROL();
  expectCleanRun();
  EXPECT_TRUE(script.messages().empty());
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(storedControl("REC_NO"), "1");
  EXPECT_EQ(storedControl("COY_NAME"), "");
}

TEST_F(ControlRecord, OkStoresEveryKindOfEntryAsTyped) {
  putControl();
  auto before = ThisNetRefresh.received();
  struct Case {
    const char* control;
    const char* typed;  // "Y"/"" for tick boxes
    const char* column;
    const char* stored;
  };
  const Case cases[] = {
      {"CON:COY_NAME", "Acme Freight", "COY_NAME", "Acme Freight"},
      {"CON:ADMIN_FEE", "12.5", "ADMIN_FEE", "12.50"},
      {"CON:LAST_STMNT", "5000", "LAST_STMNT", "5000"},
      // an older period's date later than the current one is taken as typed
      {"CON:NEXT_PEND_W", "01/03/2026", "NEXT_PEND_W", "2026-03-01"},
      {"CON:AGE_PER13_M", "15/06/2026", "AGE_PER13_M", "2026-06-15"},
      {"CON:PJOB_SAT", "07/03/2026", "PJOB_SAT", "2026-03-07"},
      {"CON:GST_PERCENT2", "15", "GST_PERCENT2", "15.00"},
      {"CON:FUEL_INTERSTATE_RATE_A", "7.25", "FUEL_INTERSTATE_RATE_A", "7.25"},
      {"CON:UNIT_RATE", "1.2345", "UNIT_RATE", "1.2345"},
      {"CON:DRIV_DED2_TX", "Y", "DRIV_DED2_TX", "Y"},
      {"CON:INV_MSG4", "Thank you", "INV_MSG4", "Thank you"},
      {"CON:DEFAULT_JOB_TO_CON", "1", "DEFAULT_JOB_TO_CON", "1"},
      {"CON:REFERENCE_REQUIRED", "Y", "REFERENCE_REQUIRED", "Y"},
  };
  script.expectWindow("Company settings").check([](Window& w) {
    EXPECT_EQ(clip(w["CON:COY_NAME"].value), "Acme Couriers");
    EXPECT_EQ(w.find("CON:PJOB_SUN"), nullptr);  // never shown
    EXPECT_EQ(w.find("CON:REC_NO"), nullptr);
  });
  for (const Case& c : cases) script.type(c.control, c.typed);
  script.press("&OK");
  UpdateCONTROL();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  for (const Case& c : cases) EXPECT_EQ(storedControl(c.column), c.stored) << c.control;
  EXPECT_EQ(storedControl("PJOB_SUN"), "2026-03-01");  // written back unchanged
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(ThisNetRefresh.received(), before);  // no refresh notice
}

// Other programs write the control record too (statement numbers, scheduling dates):
// OK writes only what the operator changed, so their values written meanwhile stay.
TEST_F(ControlRecord, OkWritesOnlyWhatTheOperatorChanged) {
  putControl();
  script.expectWindow("Company settings")
      .check([](Window&) { run("UPDATE control SET COY_NAME = 'Changed elsewhere', LAST_STMNT = 42"); })
      .press("&OK");  // nothing changed: nothing written
  UpdateCONTROL();
  expectCleanRun();
  EXPECT_EQ(storedControl("COY_NAME"), "Changed elsewhere");
  EXPECT_EQ(storedControl("LAST_STMNT"), "42");

  ScriptedEventSource s;
  setEventSource(&s);
  s.type("CON:TOLL_RATE", "3.5")
      .check([](Window&) { run("UPDATE control SET LAST_STMNT = 43"); })
      .press("&OK");
  UpdateCONTROL();
  setEventSource(&script);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_EQ(storedControl("TOLL_RATE"), "3.50");
  EXPECT_EQ(storedControl("LAST_STMNT"), "43");
}

TEST_F(ControlRecord, CloseBoxAsksToSaveWithTheUpdateRight) {
  struct Case {
    unsigned answer;
    const char* stored;
  };
  for (Case c : {Case{Button::Yes, "Saved"}, Case{Button::No, "Acme Couriers"}}) {
    test::emptyTables({"CONTROL"});
    putControl();
    ScriptedEventSource s;
    setEventSource(&s);
    s.type("CON:COY_NAME", "Saved").close().answer("Save Record", c.answer);
    UpdateCONTROL();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(storedControl("COY_NAME"), c.stored);
  }
  setEventSource(&script);
}

TEST_F(ControlRecord, RightsGateOpeningAndWriting) {
  putControl();
  test::TestRights rights;
  rights.set("UpdateCONTROL", 0);
  script.answer("AccessRestricted", Button::Ok);
  UpdateCONTROL();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_TRUE(script.opened().empty());

  // Access without Update: no OK button; the close box writes nothing and asks nothing.
  rights.set("UpdateCONTROL", 0b01);
  script.expectWindow("Company settings")
      .check([](Window& w) { EXPECT_TRUE(w["&OK"].hidden); })
      .type("CON:COY_NAME", "Not stored")
      .key(Key::CtrlF8)
      .close();
  UpdateCONTROL();
  expectCleanRun();
  EXPECT_EQ(storedControl("COY_NAME"), "Acme Couriers");
  ASSERT_EQ(rights.edited.size(), 1u);
  EXPECT_EQ(rights.edited[0], "UpdateCONTROL Access|Update||||||||||||||||||||||||||||||");
}
