// The service code list and form on the real server: what they show and store, the
// field checks on accept, the rights of each button, and the refresh list.
#include <gtest/gtest.h>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custpayx.h"
#include "dictionary/tables/service.h"
#include "maintenance/services/service_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Drives the service code windows with queued events and compares what they show with what the
// table then holds. A test first fills script with expected windows, key presses and check
// lambdas, then calls BrowseSERVICE, which plays the script until the list closes; the lambdas
// therefore run during that call and the stored() checks after it. The fixture empties the tables
// and loads LOC and OVN before a test, and sent gathers the refresh lists. Two tests swap in event
// sources of their own through a global setting and put script back at the end.
static auto* const servicesCodesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_services_codes"));

namespace {

// The list test relies on these numbers to show its formatting: 1500 appears as 1,500, 12.5 as
// 12.50 and 00:15:00 as 00:15. A failed ASSERT_TRUE returns from this helper but not from the test
// that called it.
void addService(const std::string& code, const std::string& descr) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(
      c.execute("INSERT INTO service (SERVICE, DESCR, CUB_CONV, AWARD_CLASS, DRIV_FREE_T, MAX_WEIGHT, "
                "DRIV_NETT, COMM_PAY_PER) VALUES (?, ?, 250, 'VIP', '00:15:00', 1500, 12.5, 7.25)",
                {code, descr}))
      << c.lastError().describe();
}

// One column of a stored service as text ("<none>" when there is no such service).
std::string stored(const std::string& code, const std::string& column) {
  db::Statement st;
  // The column name is joined into the SQL because a ? marker can stand for a value but not for a
  // name.
  EXPECT_TRUE(st.run("SELECT " + column + " FROM service WHERE SERVICE = ?", {code}))
      << st.error().describe();
  if (!st.fetch()) return "<none>";
  // A null comes back as "<null>", so a test that expects "" passes for a stored empty string and
  // fails for a null.
  return st.text(1).value_or("<null>");
}

class ServiceCodes : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"SERVICE", "CUSTPAYX"});
    addService("LOC", "Local");
    addService("OVN", "Overnight");
  }
  // Built with the fixture, before SetUp runs. The rows SetUp inserts by plain SQL add no list, so
  // the tests count what the forms send.
  test::SentRefreshLists sent;
};

TEST_F(ServiceCodes, ListShowsItsColumnsAndTheFormStoresWhatWasEntered) {
  script.expectWindow("Service Code File")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"LOC", "OVN"}));
        EXPECT_EQ(test::listColumn(w, 2), (V{"250", "250"}));
        EXPECT_EQ(test::listColumn(w, 3), (V{"VIP", "VIP"}));
        EXPECT_EQ(test::listColumn(w, 4), (V{"00:15", "00:15"}));  // waiting time in hours and minutes
        EXPECT_EQ(test::listColumn(w, 5), (V{"1,500", "1,500"}));
        EXPECT_EQ(test::listColumn(w, 6), (V{"12.50", "12.50"}));
        EXPECT_EQ(test::listColumn(w, 7), (V{"7.25", "7.25"}));
      })
      .press("&Add")
      .expectWindow("Adding a Service Code")
      .type("SER:SERVICE", "EMPTY")
      .press("&OK")
      .press("&Add")
      .type("SER:SERVICE", "EXP")
      .type("SER:DESCR", "Express")
      .press("SER:CHARGE_TOLL")
      .type("SER:TIME_TO_PICKUP", "1:30")
      .type("SER:AWARD_CLASS", "HH")
      .type("SER:DRIV_HH_RATE", "31.5")
      .press("&OK")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"EMPTY", "EXP", "LOC", "OVN"}));
      })
      .chooseText("List", "EXP")
      .press("&Edit")
      .expectWindow("Changing a Service Code")
      .press("SER:CHARGE_TOLL")
      .type("SER:DESCR", "Express road")
      .press("&OK")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 1)[1], "Express road"); })
      .type("Locator", "M")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 0).front(), "OVN"); })  // the first at or after it
      .press("&Close");
  // Returns once the script has closed the list, so the whole script has to be queued before this
  // call.
  BrowseSERVICE();
  expectCleanRun();
  // Saved with nothing but a code: zeros and blanks, no defaults.
  for (const char* c : {"CUB_CONV", "MAX_WEIGHT", "CHANNEL_NUM1", "TIME_TO_DELIVER"})
    EXPECT_EQ(stored("EMPTY", c), "0") << c;
  for (const char* c : {"DESCR", "AWARD_CLASS", "CHARGE_TOLL", "DISPLAY_ON_WEB"})
    EXPECT_EQ(stored("EMPTY", c), "") << c;
  EXPECT_EQ(stored("EXP", "DESCR"), "Express road");
  EXPECT_EQ(stored("EXP", "AWARD_CLASS"), "HH");
  EXPECT_EQ(stored("EXP", "DRIV_HH_RATE"), "31.50");
  // The value counts hundredths of a second starting from 1: 90 minutes are 5,400 seconds or
  // 540,000 hundredths, plus 1. That keeps 0 free for "no time", as in the EMPTY record.
  EXPECT_EQ(stored("EXP", "TIME_TO_PICKUP"), "540001");  // 1:30 as a time value
  EXPECT_EQ(stored("EXP", "CHARGE_TOLL"), "");           // ticked, then cleared again
  // One list for each save: EMPTY added, EXP added, EXP changed.
  EXPECT_EQ(sent.lists(), (V{"|SERVICE|", "|SERVICE|", "|SERVICE|"}));
}

// The commission and the channels take what their fields' rules take, and a refusal
// names the field as the form shows it and the rule's range.
TEST_F(ServiceCodes, CommissionAndChannelsAreCheckedWhenAccepted) {
  struct Case {
    const char* field;
    const char* value;
    const char* message;  // empty: accepted
  };
  // The upper limits are tested from both sides: 100.00 passes and 100.01 is refused, 4 passes and
  // 5 is refused.
  const Case cases[] = {
      {"SER:COMM_PAY_PER", "100.00", ""},
      {"SER:COMM_PAY_PER", "0", ""},
      {"SER:COMM_PAY_PER", "100.01", "Commission % must be a number from 0 to 100."},
      {"SER:CHANNEL_NUM1", "4", ""},
      {"SER:CHANNEL_NUM1", "5",
       "Channel for jobs up to the first weight must be a whole number from 0 to 4."},
      {"SER:CHANNEL_NUM2", "4", ""},
      {"SER:CHANNEL_NUM2", "5",
       "Channel for jobs up to the second weight must be a whole number from 0 to 4."},
      {"SER:CHANNEL_NUM3", "4", ""},
      {"SER:CHANNEL_NUM3", "5", "Channel for all other jobs must be a whole number from 0 to 4."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    test::emptyTables({"SERVICE"});
    // A fresh source for each case, so that its problems and messages hold nothing from the case
    // before.
    ScriptedEventSource s;
    setEventSource(&s);
    const bool refused = *c.message != '\0';
    s.type("SER:SERVICE", "CHK").type(c.field, c.value);
    if (refused) {
      // A bad value is reported twice, once on leaving the field and once on OK, which is why two
      // messages are expected below. The 0 typed last is valid for all four fields and lets the
      // shared OK save the record.
      s.answer("Invalid Entry", Button::Ok)
          .check([&c](Window& w) { EXPECT_EQ(w.focus, w[c.field].id); })
          .press("&OK")  // OK stops at the field again
          .answer("Invalid Entry", Button::Ok)
          .type(c.field, "0");
    }
    s.press("&OK");
    // The form is called here without its list, so the test itself has to ready the record and set
    // the request to Insert before the call.
    ASSERT_EQ(ACCESS_SERVICE.primeRecord(), 0);
    GLOBALREQUEST = request::Insert;
    UpdateSERVICE();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
    const auto shown = s.messages();
    ASSERT_EQ(shown.size(), refused ? 2u : 0u);
    if (refused) {
      EXPECT_EQ(shown[0].text, c.message);
    }
    EXPECT_EQ(std::stod(stored("CHK", c.field + 4)), refused ? 0.0 : std::stod(c.value));
  }
  // The last case's source was destroyed with its loop pass, so the global setting must point at
  // the fixture's script again.
  setEventSource(&script);
}

TEST_F(ServiceCodes, EachButtonFollowsItsOwnRight) {
  test::TestRights rights;
  // The bits follow the order of the names in the rights text checked below, lowest first: Access,
  // Add, Change, Delete. So 0b0101 grants the first and the third.
  rights.set("BrowseSERVICE", 0b0101);  // Access and Change
  script
      .check([](Window& w) {
        EXPECT_TRUE(w["&Add"].disabled);
        EXPECT_FALSE(w["&Edit"].disabled);
        EXPECT_TRUE(w["&Delete"].disabled);
      })
      .key(Key::Insert, "List")  // runs no form
      .key(Key::Delete, "List")
      .chooseText("List", "OVN")
      .press("&Edit")
      .type("SER:DESCR", "Overnight road")
      .press("&OK")
      .check([&rights](Window&) { rights.set("UpdateSERVICE", 0b01); })
      .press("&Edit")
      .check([](Window& w) { EXPECT_TRUE(w["&OK"].hidden); })
      .press("&Cancel")
      .key(Key::CtrlF8)
      .press("&Close");
  BrowseSERVICE();
  expectCleanRun();
  // Two form titles, both from the Edit button, prove that the Insert and Delete keys opened
  // nothing.
  EXPECT_EQ(script.titles(), (V{"Service Code File", "Changing a Service Code", "Changing a Service Code"}));
  EXPECT_EQ(stored("OVN", "DESCR"), "Overnight road");
  EXPECT_EQ(stored("LOC", "DESCR"), "Local");
  ASSERT_EQ(rights.edited.size(), 1u);
  EXPECT_EQ(rights.edited[0], "BrowseSERVICE Access|Add|Change|Delete||||||||||||||||||||||||||||");
  // Without Access the list does not open.
  rights.set("BrowseSERVICE", 0);
  // The refusal is a message shown before a window opens, so this source needs one answer, and
  // opened() stays empty.
  ScriptedEventSource s;
  setEventSource(&s);
  s.answer("AccessRestricted", Button::Ok);
  BrowseSERVICE();
  setEventSource(&script);
  EXPECT_TRUE(s.opened().empty());
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
}

TEST_F(ServiceCodes, DeletingAServiceLeavesThePayExceptionsThatNameItAndOtherCopiesAreHeard) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(
      c.execute("INSERT INTO custpayx (CLIENT_CODE, SERVICE, PERCENTAGE_RATE, DOLLAR_AMT) VALUES ('C1', "
                "'LOC', 50, 0)"));
  // The new service goes in by plain SQL, which the open list cannot notice, and the received list
  // stands in for the other copy's notice. SERVICE is second in it, so the name must be found
  // among several. The wait comes before the check because the reread happens through a posted
  // event.
  script.chooseText("List", "LOC")
      .press("&Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 0), V{"OVN"}); })
      .check([](Window&) {
        addService("AIR", "Air");  // written by another desktop copy
        ThisNetRefresh.receive("|CUSTFILE|SERVICE|");
      })
      .waitPosted(std::chrono::seconds(2))
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"AIR", "OVN"}));
      })
      .press("&Close");
  BrowseSERVICE();
  expectCleanRun();
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT COUNT(*) FROM custpayx WHERE SERVICE = 'LOC'"));
  ASSERT_TRUE(st.fetch());
  // The fallback of -1 keeps a null count from passing as a real one.
  EXPECT_EQ(st.integer(1).value_or(-1), 1);
}

}  // namespace
