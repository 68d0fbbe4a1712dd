// PeriodEndForClients: the window of the client period end. It proposes the dates of the
// chosen series from the control record and runs closeClientPeriod(); every outcome
// closes the window, so each series is closed by a new opening.
#include <string>

#include "accounts/periodend/client_period_end.h"
#include "accounts/periodend/period_end_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/settings/company_row.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::periodend;

namespace {

// The next period end of series W, F or M; empty without a company row.
Date nextPeriodEnd(char series) {
  const dict::CONTROL_Record c = companyRow();
  return series == 'W' ? c.NEXT_PEND_W : series == 'F' ? c.NEXT_PEND_F : c.NEXT_PEND_M;
}

struct Fields {
  std::string billingPer = "W";
  std::string pendOption = "Period";
  Date currPendDate, nextPendDate;
  std::string msg1, msg2;
};

class ClientPeriodEndWindow : public WindowManager {
 public:
  ClientPeriodEndWindow(Window& w, Fields& f, Control& period, Control& option, Control& ok)
      : WindowManager("PeriodEndForClients", w), f_(f), period_(period), option_(option), ok_(ok) {}

 protected:
  int init() override {
    proposeDates();
    return open();
  }

  // Reaching OK without a period or a next date sends the operator back to it.
  int takeSelected(Control& c) override {
    if (c.id == ok_.id && clip(f_.billingPer).empty()) {
      select(period_);
      return Level::Notify;
    }
    if (c.id == ok_.id && f_.nextPendDate.empty()) {
      select(*window().find("NEXT_PEND_DATE"));
      return Level::Notify;
    }
    return WindowManager::takeSelected(c);
  }

  int takeAccepted(Control& c) override {
    if (c.id == period_.id || c.id == option_.id) {
      proposeDates();
      window().display();
      return Level::Benign;
    }
    if (c.id != ok_.id) return WindowManager::takeAccepted(c);
    if (!allowed(1)) return Level::Notify;  // without "Update" OK does nothing
    if (!takeEntries()) return Level::Notify;
    ClientPeriodEndRequest r;
    r.period = f_.billingPer.empty() ? ' ' : f_.billingPer[0];
    r.periodEnd = f_.currPendDate;
    r.nextPeriodEnd = f_.nextPendDate;
    r.closeYear = clip(f_.pendOption) == "Year";
    auto result = closeClientPeriod(r, [this](const std::string& line1, const std::string& line2) {
      if (!line1.empty()) f_.msg1 = line1.substr(0, 20);
      f_.msg2 = line2.substr(0, 25);
      window().display();
    });
    if (!result.done)
      message(result.message, result.caption, result.caption == "Error" ? Icon::Error : Icon::Exclamation);
    closeWindow(result.done ? 1 : 2);
    return Level::Notify;
  }

 private:
  // The current date of the chosen series; the next one is proposed afresh only when
  // the series changed, so a date the operator typed stays until then.
  void proposeDates() {
    const std::string code = clip(f_.billingPer);
    if (code != "W" && code != "F" && code != "M") return;
    f_.currPendDate = nextPeriodEnd(code[0]);
    if (code != remembered_) {
      remembered_ = code;
      f_.nextPendDate = proposedNextPeriodEnd(code[0], f_.currPendDate);
    }
  }

  Fields& f_;
  Control& period_;
  Control& option_;
  Control& ok_;
  std::string remembered_;
};

}  // namespace

void PeriodEndForClients() {
  Fields f;
  Window w("Client Period End", {0, 0, 300, 260});
  w.string("Note1", "Make sure that Client Statements have been printed.");
  w.string("Note2", "Print all reports required and backup your files (if possible).");
  Control& period = w.option("BILLING_PER", "Period to Close", Binding::local(f.billingPer, 1));
  w.radio(period, "Weekly", "Weekly and Daily", "W");
  w.radio(period, "Fortnightly", "Fortnightly", "F");
  w.radio(period, "Monthly", "Monthly", "M");
  // The period closed is always the control record's current one.
  ui::CriteriaFields(w)
      .entry({"CURR_PEND_DATE:Prompt", "Current Period Date", "CURR_PEND_DATE",
              Binding::local(f.currPendDate), "@d6"})
      .readOnly = true;
  ui::CriteriaFields(w).entry(
      {"NEXT_PEND_DATE:Prompt", "Next Period Date", "NEXT_PEND_DATE", Binding::local(f.nextPendDate), "@d6"});
  Control& option = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("PEND_OPTION:Prompt", "Close option", "PEND_OPTION",
                              Binding::local(f.pendOption, 6), {"Period", "Year"}));
  w.displayString("MSG1", Binding::local(f.msg1, 20), "@s20");
  w.displayString("MSG2", Binding::local(f.msg2, 25), "@s25");
  w.string("Note3", "Note:");
  w.string("Note4", "Each Billing period must be closed separately.");
  w.string("Note5", "E.g. if all billing cycles occur on the same date");
  w.string("Note6", "then you must run this program 3 times, once");
  w.string("Note7", "for each billing period.");
  const FormButtons buttons = declareFormButtons(w);
  ClientPeriodEndWindow window(w, f, period, option, buttons.ok);
  window.setCancelControl(&buttons.cancel);
  window.protect(rightNameList({"Access", "Update"}));
  window.restrictControl(1, buttons.ok, false);
  window.run();
}
