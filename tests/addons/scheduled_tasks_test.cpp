// The scheduled tasks: the list and form over the SCHEDULE rows the report scheduler
// runs, driven headless against the real server: a task added, changed and deleted,
// input the scheduler could not run refused with a message that says why, and the one
// right that covers the writing buttons.
#include "addons/schedule/scheduled_tasks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dictionary/tables/schedule.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// Runs the task list BROWSESCHEDULE and its form UpdateSCHEDULE by script and reads the saved rows
// back with SQL. From the list, the form gets its record and request through the buttons. A test
// that opens the form by itself must first clear the global record SCHEDULE and set GLOBALREQUEST
// to Insert, since the form works on both. The last test goes past the windows and writes through
// ACCESS_SCHEDULE.
static auto* const scheduledTasksTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("addons_scheduled_tasks"));

namespace {

class ScheduledTasks : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"SCHEDULE", "CUSTFILE"});
    // ACME is the one client code the form can find; any other opens the client selection.
    test::exec("INSERT INTO custfile (CLIENT_CODE, NAME) VALUES ('ACME', 'ACME PTY LTD')");
  }
  // One text per task, with the columns joined by a bar, in the order they were added.
  // NEXT_SCHED_TIME is not included, so a test that cares about the time checks it separately.
  static std::vector<std::string> rows() {
    return test::rowsOf(
        "SELECT PROGRAM_NAME, CLIENT_CODE, EMAIL_ADDR, FREQUENCY, DAILY_DAYS_TO_RUN, MONTHLY_DAY_TO_RUN, "
        "NEXT_SCHED_DATE FROM schedule ORDER BY REC_ID");
  }
  static bool disabled(Window& w, const char* name) { return w[name].disabled; }
};

TEST_F(ScheduledTasks, AddChangeAndDeleteThroughTheList) {
  const std::string today = Date::today().toSql();
  // Filled by the checks while the window is open. The row is deleted before the window closes, so
  // its earlier states cannot be read afterwards.
  std::vector<std::string> afterAdd, afterChange, afterDelete;
  std::vector<std::string> listed;
  script.expectWindow("Scheduled Tasks")
      .press("Insert")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        EXPECT_TRUE(disabled(w, "SCH:DAILY_DAYS_TO_RUN")) << "a new task has no frequency yet";
        EXPECT_TRUE(disabled(w, "SCH:MONTHLY_DAY_TO_RUN"));
      })
      .chooseText("SCH:PROGRAM_NAME", "Client KPI (Excel)")
      .type("SCH:CLIENT_CODE", "ACME")
      .type("SCH:EMAIL_ADDR", "kpi@acme.test")
      .press("Monthly")
      .check([](Window& w) {
        // The frequency decides which day field is open: Monthly opens the day of the month, Daily
        // the days to run.
        EXPECT_TRUE(disabled(w, "SCH:DAILY_DAYS_TO_RUN"));
        EXPECT_FALSE(disabled(w, "SCH:MONTHLY_DAY_TO_RUN"));
      })
      .type("SCH:MONTHLY_DAY_TO_RUN", "31")
      .press("OK")
      .expectWindow("Scheduled Tasks")
      .check([&](Window& w) {
        // Read when the list is back in front, by which time OK has saved the row.
        afterAdd = rows();
        // The table holds one task, so this column has one entry; the date and time are appended
        // after the change as the second.
        listed = test::listColumn(w, 6);
        // Saved without a date and time: due at the scheduler's next cycle.
        EXPECT_EQ(test::column("SELECT COUNT(*) FROM schedule WHERE NEXT_SCHED_DATE = CURDATE() AND "
                               "NEXT_SCHED_TIME <= CURTIME()"),
                  (std::vector<std::string>{"1"}));
      })
      .choose("List", 0)
      .press("Change")
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) {
        // The form shows the program's title, while the row stores its key, ClientKpiExcel.
        EXPECT_EQ(w["SCH:PROGRAM_NAME"].value, "Client KPI (Excel)");
        EXPECT_FALSE(disabled(w, "SCH:MONTHLY_DAY_TO_RUN")) << "the monthly task's day is open";
        EXPECT_TRUE(disabled(w, "SCH:DAILY_DAYS_TO_RUN"));
      })
      .chooseText("SCH:PROGRAM_NAME", "Clients Not Trading")
      .press("Daily")
      .check([](Window& w) {
        EXPECT_FALSE(disabled(w, "SCH:DAILY_DAYS_TO_RUN"));
        EXPECT_TRUE(disabled(w, "SCH:MONTHLY_DAY_TO_RUN"));
      })
      .chooseText("SCH:DAILY_DAYS_TO_RUN", "Weekdays")
      .type("SCH:NEXT_SCHED_DATE", "01/02/2027")
      .type("SCH:NEXT_SCHED_TIME", "07:30")
      .press("OK")
      .expectWindow("Scheduled Tasks")
      .check([&](Window& w) {
        afterChange = rows();
        listed.push_back(test::listColumn(w, 0).at(0) + " " + test::listColumn(w, 1).at(0));
      })
      .choose("List", 0)
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([&](Window&) { afterDelete = rows(); })
      .press("Close");
  BROWSESCHEDULE();
  expectCleanRun();
  // The field between M and 31 is the empty days to run, and the date is today because none was
  // typed.
  EXPECT_EQ(afterAdd, (std::vector<std::string>{"ClientKpiExcel|ACME|kpi@acme.test|M||31|" + today}));
  // After the change to Daily the 31 is still stored, though its field is disabled. The typed
  // 01/02/2027 is day first and becomes 2027-02-01.
  EXPECT_EQ(afterChange,
            (std::vector<std::string>{"ClientsNotTrading|ACME|kpi@acme.test|D|Weekdays|31|2027-02-01"}));
  EXPECT_EQ(listed, (std::vector<std::string>{"ClientKpiExcel", "01/02/2027 07:30"}));
  EXPECT_TRUE(afterDelete.empty());
}

// What the form refuses, and the message that says why; nothing is saved.
TEST_F(ScheduledTasks, BadInputIsRefusedWithAClearMessage) {
  using Steps = std::function<void(ScriptedEventSource&)>;
  // Returns a step to be run later, which skips every argument that is empty. The lambda copies
  // bare pointers, which is enough for the string literals passed here because they live as long
  // as the program.
  auto fill = [](const char* program, const char* client, const char* email, const char* frequency) {
    return [=](ScriptedEventSource& s) {
      if (*program) s.chooseText("SCH:PROGRAM_NAME", program);
      if (*client) s.type("SCH:CLIENT_CODE", client);
      if (*email) s.type("SCH:EMAIL_ADDR", email);
      if (*frequency) s.press(frequency);
    };
  };
  struct Case {
    const char* name;
    Steps steps;
    // False where typing the value already brings the message, before OK is pressed.
    bool pressOk;
    const char* caption;
    const char* text;   // a part of the message
    const char* field;  // where the cursor is left
  } cases[] = {
      {"day of the month past 31",
       [&](ScriptedEventSource& s) {
         // Builds the common step and runs it at once, so the bad value is typed after the other
         // fields are filled.
         fill("Clients Not Trading", "", "a@b.test", "Monthly")(s);
         s.type("SCH:MONTHLY_DAY_TO_RUN", "32");
       },
       false, "Invalid Entry", "Day of the Month to Run must be a whole number from 0 to 31.",
       "SCH:MONTHLY_DAY_TO_RUN"},
      {"a date that is no day",
       [&](ScriptedEventSource& s) {
         fill("Clients Not Trading", "", "a@b.test", "Weekly")(s);
         s.type("SCH:NEXT_SCHED_DATE", "31/02/2027");
       },
       false, "Invalid Entry", "Next Scheduled Date must be a date", "SCH:NEXT_SCHED_DATE"},
      {"no frequency", fill("Clients Not Trading", "", "a@b.test", ""), true, "Scheduled Task",
       "Daily, Weekly or Monthly", "SCH:FREQUENCY"},
      {"a KPI workbook without its client", fill("Client KPI (Excel)", "", "a@b.test", "Monthly"), true,
       "Scheduled Task", "enter its Client Code", "SCH:CLIENT_CODE"},
      {"no address to send to", fill("Clients Not Trading", "", "", "Weekly"), true, "Scheduled Task",
       "e-mail address", "SCH:EMAIL_ADDR"},
      {"no program", fill("", "", "a@b.test", "Weekly"), true, "Value Error",
       "'Client KPI (Excel)','Clients Not Trading'", "SCH:PROGRAM_NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new source for each case keeps its messages and problems apart from those of the case
    // before.
    ScriptedEventSource s;
    ui::EventSource* previous = ui::setEventSource(&s);
    std::string focused;
    // Queued ahead of the steps, so the refusal is answered whenever it appears.
    s.answerAlways(c.caption, Button::Ok).expectWindow("Record Will Be Added");
    c.steps(s);
    if (c.pressOk) s.press("OK");
    s.check([&](Window& w) {
       // A focus of 0 names no control. The text then stays empty and the comparison with the
       // expected field fails.
       if (w.focus > 0) focused = w.control(w.focus).name;
     })
        .press("Cancel")
        .answer("Do you want to save the changes to this record?", Button::No);
    SCHEDULE = {};  // the list primes a new row so
    GLOBALREQUEST = request::Insert;
    UpdateSCHEDULE();
    // Put back before the first ASSERT, which would otherwise leave the test with the global
    // pointing at the destroyed s.
    ui::setEventSource(previous);
    const auto messages = s.messages();
    ASSERT_FALSE(messages.empty());
    // The refusal comes first; the question whether to save follows on Cancel.
    const MessageRecord& m = messages.front();
    EXPECT_EQ(m.caption, c.caption);
    EXPECT_NE(m.text.find(c.text), std::string::npos) << m.caption << ": " << m.text;
    EXPECT_EQ(focused, c.field);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(rows().empty()) << "nothing saved";
  }
}

// A client code that no client has opens the client selection from that code; leaving
// it without a choice keeps the cursor in Client Code.
TEST_F(ScheduledTasks, UnknownClientOpensTheClientSelection) {
  std::string focused;
  SCHEDULE = {};
  GLOBALREQUEST = request::Insert;
  // The unknown code brings up the selection without OK being pressed. Cancel there returns to the
  // same form, which then has to be left with its own Cancel and No.
  script.expectWindow("Record Will Be Added")
      .type("SCH:CLIENT_CODE", "NOSUCH")
      .expectWindow("Select Client")
      .press("Cancel")
      .expectWindow("Record Will Be Added")
      .check([&](Window& w) { focused = w.control(w.focus).name; })
      .press("Cancel")
      .answer("Do you want to save the changes to this record?", Button::No);
  UpdateSCHEDULE();
  expectCleanRun();
  EXPECT_EQ(focused, "SCH:CLIENT_CODE");
}

// The one right "Add/Change/Delete" shows or hides the three writing buttons; without
// "Access" the list does not open.
TEST_F(ScheduledTasks, TheWriteRightHidesAddEditAndDelete) {
  test::TestRights rights;
  // Grants access without the right to add, change and delete.
  rights.set("BrowseSCHEDULE", ui::kAccessRight);
  std::vector<bool> hidden;
  script.expectWindow("Scheduled Tasks")
      .check([&](Window& w) {
        // Close is asked for last and must stay visible, so the expected list ends in false.
        for (const char* b : {"Insert", "Change", "Delete", "Close"}) hidden.push_back(w[b].hidden);
      })
      .key(Key::CtrlF8)
      .press("Close");
  BROWSESCHEDULE();
  expectCleanRun();
  EXPECT_EQ(hidden, (std::vector<bool>{true, true, true, false}));
  // Ctrl+F8 in the list asks for its rights to be edited. The fixture records that request with
  // the procedure's name and the two rights it offers.
  ASSERT_EQ(rights.edited.size(), 1u);
  EXPECT_EQ(rights.edited[0], "BrowseSCHEDULE " + rightNameList({"Access", "Add/Change/Delete"}));

  rights.set("BrowseSCHEDULE", 0);
  // A source of its own, because script still holds the windows of the first opening and the check
  // for no opened window would fail on them.
  ScriptedEventSource refused;
  ui::EventSource* previous = ui::setEventSource(&refused);
  BROWSESCHEDULE();
  ui::setEventSource(previous);
  EXPECT_TRUE(refused.opened().empty());
  ASSERT_EQ(refused.messages().size(), 1u);
  EXPECT_EQ(refused.messages()[0].text, "You do not have the rights to use this window.");
}

// The table's own rules hold for any writer, not only the form.
TEST_F(ScheduledTasks, TheTableRefusesAnUnknownProgram) {
  SCHEDULE = {};
  SCHEDULE.PROGRAM_NAME = "Other";
  SCHEDULE.FREQUENCY = "D";
  // tryInsert() returns 0 on success. Between attempts one value is changed, so each refusal can
  // be traced to it: first the program name, then the day 32.
  EXPECT_NE(ACCESS_SCHEDULE.tryInsert(), 0);
  SCHEDULE.PROGRAM_NAME = "ClientsNotTrading";
  SCHEDULE.MONTHLY_DAY_TO_RUN = 32;
  EXPECT_NE(ACCESS_SCHEDULE.tryInsert(), 0);
  SCHEDULE.MONTHLY_DAY_TO_RUN = 31;
  // The same record with 31 is accepted, which shows that the day alone was refused before.
  EXPECT_EQ(ACCESS_SCHEDULE.tryInsert(), 0);
  EXPECT_EQ(rows().size(), 1u);
}

}  // namespace
