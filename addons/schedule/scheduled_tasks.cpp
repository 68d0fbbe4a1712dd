/*
 * Lists the SCHEDULE rows and edits one in a form that works on the shared SCHEDULE buffer. The
 * form enables the day fields according to the frequency, fills in a missing next run when the
 * task is saved, and then asks scheduleProblem() whether the task can run. A problem stops the
 * save and sends the operator back to the field it names. The list opens the same form through
 * UpdateSCHEDULE and puts its three writing buttons under one right.
 */
#include "addons/schedule/scheduled_tasks.h"

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/schedule.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace {

constexpr const char* kRefresh = "|SCHEDULE|";
using R = dict::SCHEDULE_Record;

// The programs as the form shows them and as the row stores them.
struct Program {
  const char* shown;
  const char* stored;
};
// A new program also needs an entry in the drop list of UpdateSCHEDULE, which names these two by
// index. The stored name "ClientKpiExcel" is repeated in scheduleProblem() and must stay the same
// there.
constexpr Program kPrograms[] = {{"Client KPI (Excel)", "ClientKpiExcel"},
                                 {"Clients Not Trading", "ClientsNotTrading"}};

// Translates between the two names on every read and write of the field: choosing "Client KPI
// (Excel)" puts "ClientKpiExcel" in the row, and reading the row turns it back.
Binding programBinding() {
  return Binding(
      Binding::Kind::Text,
      [] {
        const std::string stored = SCHEDULE.PROGRAM_NAME.clip();
        for (const Program& p : kPrograms)
          if (stored == p.stored) return std::string(p.shown);
        // A stored name that is not in the table is shown as it is, and the setter writes an
        // unknown text back unchanged, so such a row keeps its program.
        return stored;
      },
      [](const std::string& shown) {
        std::string stored = shown;
        for (const Program& p : kPrograms)
          if (shown == p.shown) stored = p.stored;
        SCHEDULE.PROGRAM_NAME = std::string_view(stored);
        return true;
      });
}

class ScheduleForm : public RecordForm {
 public:
  ScheduleForm(Window& w, Control& frequency, Control& daysToRun, Control& dayOfMonth)
      : RecordForm("UpdateSCHEDULE", w, RELATE_SCHEDULE, FormStyle::B, kRefresh),
        frequency_(frequency),
        daysToRun_(daysToRun),
        dayOfMonth_(dayOfMonth) {}

 protected:
  int open() override {
    const int level = RecordForm::open();
    // Run at opening as well as on a change of frequency, so that an existing row starts with the
    // right day field enabled.
    applyFrequency();
    return level;
  }

  int takeAccepted(Control& c) override {
    // A row that is only viewed is neither checked nor has its fields switched.
    if (request() != request::View) {
      if (c.id == frequency_.id) applyFrequency();
      // Checked as soon as the field is accepted, by the table's own rule for it; a refused day
      // puts the operator back in the field.
      if (c.id == dayOfMonth_.id && ACCESS_SCHEDULE.validateField(c.binding.fieldNo()) != 0) {
        select(c);
        return Level::Notify;  // also stops the pass that accepts every field on OK
      }
    }
    return RecordForm::takeAccepted(c);
  }

  int takeCompleted() override {
    // Other requests, such as a delete, skip the defaults and the check, so an incomplete task can
    // still be removed.
    if (request() == request::Insert || request() == request::Change) {
      // A task saved without a date and time is due at the scheduler's next cycle.
      if (SCHEDULE.NEXT_SCHED_DATE.empty()) SCHEDULE.NEXT_SCHED_DATE = Date::today();
      // Date and time are filled separately: a task given tomorrow's date but no time runs
      // tomorrow at the present time of day.
      if (SCHEDULE.NEXT_SCHED_TIME.empty()) {
        int h = 0, m = 0, s = 0, cs = 0;
        Time::now().toHms(h, m, s, cs);
        // The hundredths are left out, so 14:05:09.37 is stored as 14:05:09.
        SCHEDULE.NEXT_SCHED_TIME = Time::fromHms(h, m, s);
      }
      // Displayed before the check, so the operator sees the filled-in date and time even when the
      // save is then refused.
      window().display();
      std::string field;
      const std::string problem = addons::scheduleProblem(field);
      if (!problem.empty()) {
        message(problem, "Scheduled Task", Icon::Exclamation);
        // The problem's field name must equal a control's name on this form; if none is found, the
        // message alone is shown.
        if (Control* c = window().find(field)) select(*c);
        // Returns without the base class's completion, which leaves the form open for a
        // correction.
        return Level::Notify;
      }
    }
    return RecordForm::takeCompleted();
  }

 private:
  // "Days to run" belongs to daily tasks, "Day of the Month to Run" to monthly ones.
  void applyFrequency() {
    // Reads the buffer, not the control. "D" leaves only the days to run enabled, "M" only the day
    // of the month; "W" or an empty frequency disables both.
    const std::string f = SCHEDULE.FREQUENCY.clip();
    window().disable(daysToRun_, f != "D", "Only a daily task runs on chosen days.");
    window().disable(dayOfMonth_, f != "M", "Only a monthly task runs on a day of the month.");
  }

  Control& frequency_;
  Control& daysToRun_;
  Control& dayOfMonth_;
};

}  // namespace

// Reports one problem at a time, the first in the order frequency, client, e-mail address. It
// reads only the SCHEDULE buffer, so the caller must have the task there.
std::string vok::addons::scheduleProblem(std::string& field) {
  const std::string frequency = SCHEDULE.FREQUENCY.clip();
  // These letters are the values the form's Frequency option stores.
  if (frequency != "D" && frequency != "W" && frequency != "M") {
    field = "SCH:FREQUENCY";
    return "Choose how often the task runs: Daily, Weekly or Monthly.";
  }
  // Compares the stored name, not the text shown in the drop list.
  if (SCHEDULE.PROGRAM_NAME.clip() == "ClientKpiExcel" && SCHEDULE.CLIENT_CODE.empty()) {
    field = "SCH:CLIENT_CODE";
    return "The Client KPI (Excel) report is made for one client: enter its Client Code.";
  }
  if (SCHEDULE.EMAIL_ADDR.empty()) {
    field = "SCH:EMAIL_ADDR";
    return "Enter the e-mail address the report is sent to.";
  }
  // Emptied on success, so that a name left from an earlier call is not taken for a problem.
  field.clear();
  return {};
}

void UpdateSCHEDULE() {
  Window w("Update the SCHEDULE File", {0, 0, 320, 240});
  FormFields f(w, ACCESS_SCHEDULE, SCHEDULE);
  w.prompt("SCH:PROGRAM_NAME:Prompt", "Program to Run");
  // Built on the window directly with its own binding, because the text shown differs from the
  // value stored.
  Control& program =
      w.dropList("SCH:PROGRAM_NAME", programBinding(), {kPrograms[0].shown, kPrograms[1].shown});
  Control& client = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  f.entry(&R::EMAIL_ADDR, "@s250", "Send Email Address");
  Control& frequency =
      f.option(&R::FREQUENCY, "Frequency", {{"Daily", "D"}, {"Weekly", "W"}, {"Monthly", "M"}});
  Control& daysToRun = f.dropList(&R::DAILY_DAYS_TO_RUN, {"Every Day", "Weekdays"}, "Days to run");
  daysToRun.tip = "All Days OR Weekdays";
  Control& dayOfMonth = f.entry(&R::MONTHLY_DAY_TO_RUN, "@n2b", "Day of the Month to Run");
  f.entry(&R::NEXT_SCHED_DATE, "@d6b", "Next Scheduled Date");
  f.entry(&R::NEXT_SCHED_TIME, "@t1b", "Next Scheduled Time");
  f.shown(&R::REC_ID, "@n_10b", "Record ID");
  // The form keeps references to these three controls, so they have to be created first.
  ScheduleForm form(w, frequency, daysToRun, dayOfMonth);
  f.okCancel(form);
  form.addLookUp(client, svc::clientLookUp());
  form.setFirstField(&program);
  form.run();
}

void BROWSESCHEDULE() {
  Window w("Scheduled Tasks", {0, 0, 560, 240});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons =
      declareListButtons(w, {.add = "&Add", .edit = "&Edit", .remove = "&Delete", .close = "&Close"});
  SqlList rows(w, list, ACCESS_SCHEDULE, "SCH");
  rows.addColumn(
      "Next Run",
      rows.addSelectField(&dict::SCHEDULE_Record::NEXT_SCHED_DATE, dict::SCHEDULE_Record::SCHEDULE_KEY),
      "@d6b");
  rows.addColumn("", rows.addSelectField(&dict::SCHEDULE_Record::NEXT_SCHED_TIME), "@t1b");
  rows.addColumn("Client Code", rows.addSelectField(&dict::SCHEDULE_Record::CLIENT_CODE), "@s10");
  rows.addColumn("Freq", rows.addSelectField(&dict::SCHEDULE_Record::FREQUENCY), "@s1");
  rows.addColumn("Days of Week", rows.addSelectField(&dict::SCHEDULE_Record::DAILY_DAYS_TO_RUN), "@s10");
  rows.addColumn("Day of Month", rows.addSelectField(&dict::SCHEDULE_Record::MONTHLY_DAY_TO_RUN), "@n2b");
  rows.addColumn("Program", rows.addSelectField(&dict::SCHEDULE_Record::PROGRAM_NAME), "@s20");
  rows.addColumn("Email To", rows.addSelectField(&dict::SCHEDULE_Record::EMAIL_ADDR), "@s250");
  rows.addColumn("Rec. ID",
                 rows.addSelectField(&dict::SCHEDULE_Record::REC_ID, dict::SCHEDULE_Record::PRIMARY_KEY),
                 "@n_10");
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowseSCHEDULE", w, RELATE_SCHEDULE, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateSCHEDULE);
  browse.setDependencies(kRefresh);
  // One right covers the three buttons that write.
  browse.protect(rightNameList({"Access", "Add/Change/Delete"}));
  // The Close button is not among them and stays outside this right.
  for (Control* b : {buttons.insert, buttons.change, buttons.remove}) browse.restrictControl(1, *b, true);
  browse.run();
}
