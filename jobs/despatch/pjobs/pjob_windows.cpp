/*
 * Runs the dialog that books one weekday's permanent jobs for a chosen date. PjobsScheduleSel
 * builds the controls first, then the window manager, and ties the controls to its members before
 * the event loop starts. OK goes through checksPass before takeCompleted hands day, date and
 * branch to schedulePermanentJobs, which works on this same thread and reports back through a
 * callback. The CONTROL buffer is shared: the date lines show it, the checks read it again and the
 * run writes the new date into it.
 */
#include "jobs/despatch/pjobs/pjob_windows.h"

#include <string>
#include <utility>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "jobs/despatch/pjobs/pjob_schedule.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window_manager.h"
#include "services/settings/company_row.h"

using namespace vok;
using namespace vok::ui;

namespace {

struct ScheduleControls {
  Control* day = nullptr;
  Control* date = nullptr;
  Control* branchPrompt = nullptr;
  Control* branch = nullptr;
  Control* waitMsg = nullptr;
};

class ScheduleWindow : public WindowManager {
 public:
  ScheduleWindow(Window& w, const FormButtons& buttons, const ScheduleControls& c)
      : WindowManager("PjobsScheduleSel", w), c_(c) {
    buttons.handTo(*this);
  }

  // The controls are bound to these members, so they must outlive the event loop.
  std::string selectedDay, selBranch, waitMsg;
  Date assignJobDate;
  // Not owned: the drop list is a local of PjobsScheduleSel and is set before run(), because init
  // attaches it.
  FileDrop* branches = nullptr;

 protected:
  // The company row is read before the first display because the "last scheduled" lines are bound
  // to CONTROL.
  int init() override {
    (void)readCompanyRow();
    loginBranch_ = GLO.LOGIN_BRANCH.clip();
    if (!(GLO.MULTI_BRANCH == "Y")) {
      window().hide(*c_.branchPrompt);
      window().hide(*c_.branch);
    } else if (!loginBranch_.empty()) {
      selBranch = loginBranch_;
    }
    const int level = WindowManager::init();
    if (branches) branches->attach(*this);
    window().display();
    return level;
  }

  // An operator bound to a branch schedules only that branch.
  int takeFieldEvent(const Event& e) override {
    const int level = WindowManager::takeFieldEvent(e);
    if (e.control == c_.branch->id && !loginBranch_.empty()) {
      // The base class has handled the event by now, so another branch picked in the list is
      // overwritten and the field shows the login branch again.
      selBranch = loginBranch_;
      window().display(*c_.branch);
    }
    return level;
  }

  // The checks come before the press of OK is taken; a failing one keeps the window open
  // with the focus on the field to mend.
  int takeAccepted(Control& c) override {
    if (okControl() && c.id == okControl()->id && !checksPass()) return Level::Notify;
    return WindowManager::takeAccepted(c);
  }

  int takeCompleted() override {
    // Set once more because init leaves selBranch empty when the branch fields are hidden; an
    // empty branch would schedule the clients of every branch.
    if (!loginBranch_.empty()) selBranch = loginBranch_;
    despatch::PjobRun run{despatch::pjobWeekday(selectedDay), assignJobDate, clip(selBranch), Date::today()};
    // The run keeps this thread until it returns, so each progress text is displayed from inside
    // the callback.
    const auto outcome = despatch::schedulePermanentJobs(run, [this](const std::string& text) {
      waitMsg = text;
      window().display(*c_.waitMsg);
      ThreadContext::current().source().windowChanged(window());
    });
    // The weekday has passed the checks, so this means the lock was not obtained within the
    // default wait of 10 seconds; nothing was booked and the window stays open for another try.
    if (!outcome.ran) {
      message(
          "Permanent jobs are being scheduled at another workstation. Please try again when that run has "
          "finished.",
          "Warning", Icon::Exclamation);
      return Level::Notify;
    }
    if (outcome.takenOver) return Level::Notify;  // told as it stopped
    // Neither count keeps the window open. The templates not created were already named one by one
    // during the run; this gives their total.
    if (outcome.notCreated > 0)
      message(std::to_string(outcome.notCreated) +
                  " permanent job not created as jobs. You must manually schedule these jobs.",
              "Warning");
    if (outcome.alreadyBooked > 0)
      message(std::to_string(outcome.alreadyBooked) +
                  " permanent jobs already had a job on this date and were not booked again.",
              "Information");
    return WindowManager::takeCompleted();
  }

 private:
  // The day is checked before the date, since both the last scheduled date and the weekday test
  // depend on it.
  bool checksPass() {
    window().update(*c_.day);
    window().update(*c_.date);
    const int day = despatch::pjobWeekday(selectedDay);
    if (clip(selectedDay).empty() || day == 0) {
      message("Select Day to be processed", "Warning");
      select(*c_.day);
      return false;
    }
    (void)readCompanyRow();
    // CONTROL has just been read again, so a run finished elsewhere since the window opened counts
    // here, and the display below brings the date lines up to date.
    const Date last = despatch::pjobLastScheduled(CONTROL, day);
    window().display();
    // The day number modulo 7 must equal the weekday, 1 for Monday to 6 for Saturday. With
    // Wednesday (3) chosen, day number 79999 leaves 3 and passes, while 80000 leaves 4 and is
    // refused.
    if (assignJobDate.empty() || assignJobDate < last || assignJobDate.value() % 7 != day) {
      message("Date to be assigned to Jobs is not valid. Please check.", "Warning");
      select(*c_.date);
      return false;
    }
    // Repeating the last date is allowed after a Yes, because the run skips templates that already
    // have a job for it; this is how a broken-off run is completed.
    if (assignJobDate == last &&
        message("Date has already been used. Are you sure you want to run this again?", "Warning",
                Icon::Exclamation, Button::Yes | Button::No, Button::No) != Button::Yes) {
      select(*c_.date);
      return false;
    }
    return true;
  }

  ScheduleControls c_;
  // Empty when the operator is not bound to a branch; otherwise it overrides whatever selBranch
  // holds.
  std::string loginBranch_;
};

}  // namespace

void PjobsScheduleSel() {
  Window w("Schedule Permanent Jobs", {0, 0, 230, 170});
  ScheduleControls c;
  // The entries start with an empty Binding: their variables are members of ScheduleWindow, whose
  // constructor needs these controls first.
  c.day = &ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "DayPrompt", "Select Jobs performed on", "SELECTED_DAY", Binding(),
      std::vector<std::string>(std::begin(despatch::kWeekdays), std::end(despatch::kWeekdays))));
  c.date = &ui::CriteriaFields(w).entry(
      {"DatePrompt", "Date to be assigned to these Jobs", "ASSIGN_JOB_DATE", Binding(), "@d6"});
  c.branch = &ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("BranchPrompt", "Branch", "SEL_BRANCH", Binding(), {}, "@s3"));
  c.branchPrompt = &ui::CriteriaFields(w).promptOf(*c.branch);
  w.group("LastScheduled", "");
  using R = dict::CONTROL_Record;
  FormFields control(w, ACCESS_CONTROL, CONTROL);
  const std::pair<const char*, Date R::*> lines[] = {
      {"Monday jobs were last scheduled . . . .", &R::PJOB_MON},
      {"Tuesday Jobs were last scheduled . . .", &R::PJOB_TUE},
      {"Wednesday jobs were last scheduled", &R::PJOB_WED},
      {"Thursday jobs were last scheduled . . .", &R::PJOB_THU},
      {"Friday jobs were last scheduled  . . . . . .", &R::PJOB_FRI},
      {"Saturday jobs were last scheduled  . . .", &R::PJOB_SAT}};
  for (const auto& [prompt, member] : lines) {
    // Named by the field alone, as the schedule's date lines always were.
    const std::string name = control.column(member);
    ui::CriteriaFields(w).entry(
        ui::Criterion::shown(name + "Prompt", prompt, name, control.bind(member), "@d5-"));
  }
  c.waitMsg = &w.displayString("WAIT_MSG", Binding(), "@s20");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false});
  ScheduleWindow window(w, buttons, c);
  c.day->binding = Binding::local(window.selectedDay);
  c.date->binding = Binding::local(window.assignJobDate);
  c.branch->binding = Binding::local(window.selBranch);
  c.waitMsg->binding = Binding::local(window.waitMsg);
  FileDrop branches(*c.branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  window.branches = &branches;
  window.setFirstField(c.day);
  window.run();
}
