// RateIncreaseSel, RatesCopy and RateDateChangeForClients: the windows of the rate
// tools (rate_tools.h). A rate date typed into them must be one of RATEDATES (else the
// rate-date selection opens with it), a service one of SERVICE; the button runs the
// tool, shows a refusal, the copy's count or the rates an increase left as they were,
// and closes the window.
#include <string>
#include <vector>

#include "accounts/periodend/period_end_windows.h"
#include "accounts/periodend/rate_tools.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "platform/base/picture.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/windows/look_up_tables.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::periodend;

namespace {

// Serves all three tools: the caller passes in the button that starts the work and a callback that
// does it, and registers the entries to be checked before the window runs. It keeps pointers and
// references to the caller's locals, so those must outlive it.
class RateToolWindow : public WindowManager {
 public:
  RateToolWindow(const char* procedure, Window& w, Control& go, std::function<RateToolResult()> run)
      : WindowManager(procedure, w), go_(go), run_(std::move(run)) {}

  // The control's id is paired with the address of the caller's own variable, so a date chosen in
  // the selection lands directly in what the run callback later reads.
  void checkRateDate(Control& c, Date& d) { dates_.push_back({c.id, &d}); }
  void checkService(Control& c, std::string& code) {
    serviceControl_ = c.id;
    service_ = &code;
  }

 protected:
  // Checked entries are answered first, then the run button; whatever is neither goes to the base
  // class.
  int takeAccepted(Control& c) override {
    for (auto& [id, date] : dates_)
      if (c.id == id) {
        // A cancelled selection leaves the typed date in place and selects the same control again.
        if (!knownRateDate(*date)) select(c);
        window().display();
        return Level::Benign;
      }
    if (c.id == serviceControl_ && service_) {
      if (lookUpCode(svc::serviceLookUp(), *service_) == LookUpResult::Cancelled) select(c);
      window().display();
      return Level::Benign;
    }
    if (c.id != go_.id) return WindowManager::takeAccepted(c);
    // The 1 is the number runProtected ties to the OK button; without that right nothing runs and
    // the window stays open.
    if (!allowed(1)) return Level::Notify;
    // Entries are taken in before the callback reads the variables bound to them. When that fails
    // the tool is not started.
    if (!takeEntries()) return Level::Notify;
    const RateToolResult r = run_();
    // The result's caption picks the icon: "Error" gets the error icon, other refusals an
    // exclamation mark.
    if (!r.done) message(r.message, r.caption, r.caption == "Error" ? Icon::Error : Icon::Exclamation);
    if (r.done && showCount_)
      message(format(r.rows, "@n10") + " new rate records added to rate table.", "Information",
              Icon::Information);
    // An increase can be done and still have left rates out. With 12 rows changed and two skipped,
    // the warning starts with 12 and lists the two beneath it, one per line.
    if (r.done && !r.skipped.empty()) {
      std::string left;
      for (const std::string& s : r.skipped) left += "\n" + s;
      message(std::to_string(r.rows) +
                  " rates were changed. These rates could not be changed and were left as "
                  "they were:" +
                  left,
              "Warning", Icon::Exclamation);
    }
    // A refusal closes the window too, with 2 instead of 1, so another try means opening it again.
    closeWindow(r.done ? 1 : 2);
    return Level::Notify;
  }

 public:
  bool showCount_ = false;

 private:
  // A blank date, or one of RATEDATES, passes; another opens the rate-date selection,
  // whose choice replaces it. False when the selection was cancelled.
  static bool knownRateDate(Date& date) {
    if (date.empty()) return true;
    // The lookup by RATE_DATE_KEY takes its value from the shared RATEDATES record, so the field
    // must be set before the fetch.
    RATEDATES.RATE_DATE = date;
    if (ACCESS_RATEDATES.tryFetch(RATEDATES.RATE_DATE_KEY) == Level::Benign) return true;
    // The request tells the selection to open for choosing. Its answer is read right after the
    // call because GLOBALRESPONSE is shared state.
    GLOBALREQUEST = request::Select;
    SELECTRATEDATES();
    if (GLOBALRESPONSE != response::Completed) return false;
    // The selection hands back its choice in the shared record; a cancel has already returned
    // above, so the caller's date is then untouched.
    date = RATEDATES.RATE_DATE;
    return true;
  }

  Control& go_;
  std::function<RateToolResult()> run_;
  std::vector<std::pair<int, Date*>> dates_;
  // This and the null pointer below stand for "no service entry"; they change only when
  // checkService is called, as the rate increase does.
  int serviceControl_ = 0;
  std::string* service_ = nullptr;
};

// The common last step of the three windows. The tables, cancel button and rights must be set
// before run(), and the entry checks must be registered before this is called.
void runProtected(RateToolWindow& window, const FormButtons& buttons) {
  std::array<table::RelationAccess*, 2> tables{&RELATE_RATEDATES, &RELATE_SERVICE};
  window.openTables(tables);
  window.setCancelControl(&buttons.cancel);
  window.protect(rightNameList({"Access", "Update"}));
  window.restrictControl(1, buttons.ok, false);
  window.run();
}

// The entry is bound to `d` itself, which must therefore live as long as the window. The prompt's
// name is derived from the field's: FR_RATE_DATE gives FR_RATE_DATE:Prompt.
Control& dateEntry(Window& w, const char* name, const char* prompt, Date& d, const char* picture = "@d6") {
  return ui::CriteriaFields(w).entry(
      {std::string(name) + ":Prompt", prompt, name, Binding::local(d), picture});
}

}  // namespace

void RateIncreaseSel() {
  Date rateDate, nextReview;
  std::string service, rateCode, msg;
  // A signed percentage: 5.00 turns a price of 80.00 into 84.00, and -5.00 turns it into 76.00.
  Dec<5, 2> percent;
  Window w("Rate Increase Selection", {0, 0, 320, 200});
  Control& date = dateEntry(w, "SEL_RATE_DATE", "Rate Date", rateDate);
  w.string("SEL_RATE_DATE:Note", "The \"Rate Increase Date\" set of rates to be changed");
  Control& serviceEntry = ui::CriteriaFields(w).entry(
      {"SEL_SERVICE:Prompt", "Service Code", "SEL_SERVICE", Binding::local(service, 10), "@s10"});
  w.string("SEL_SERVICE:Note", "Leave blank to select all services");
  ui::CriteriaFields(w).entry(
      {"SEL_RATE_CODE:Prompt", "Rate Code", "SEL_RATE_CODE", Binding::local(rateCode, 10), "@s10"});
  w.string("SEL_RATE_CODE:Note", "Leave blank to select all rate codes");
  ui::CriteriaFields(w).entry(
      {"CHG_PERCENT:Prompt", "Charge Percent", "CHG_PERCENT", Binding::local(percent), "@n-7.2"});
  w.string("CHG_PERCENT:Note", "% to increase client charge by");
  dateEntry(w, "NEXT_REVIEW_DATE", "Next Review", nextReview, "@d5");
  w.string("NEXT_REVIEW_DATE:Note", "Written to each rate only when entered");
  w.messageLine("MSG1", Binding::local(msg, 20), "@s20");
  const FormButtons buttons = declareFormButtons(w, {.ok = "Change &Rates"});
  Window* shown = &w;
  RateToolWindow window("RateIncreaseSel", w, buttons.ok, [&] {
    // The values are matched to RateIncrease by position. Service and rate code are both strings,
    // so swapping them would still compile and change the wrong rates.
    return increaseRates({rateDate, service, rateCode, percent.value(), nextReview},
                         [&](const std::string& line) {
                           // Each progress line goes into the variable behind MSG1, and the window
                           // is redrawn at once because the tool is still running.
                           msg = line;
                           shown->display();
                         });
  });
  // Only the rate date is checked against RATEDATES. The next review is an ordinary date and is
  // not registered.
  window.checkRateDate(date, rateDate);
  window.checkService(serviceEntry, service);
  runProtected(window, buttons);
}

void RatesCopy() {
  Date from, to;
  std::string fromCode, toCode, msg;
  Window w("Copy Rate Records ", {0, 0, 320, 220});
  w.group("Dates", "Rate Increase Dates");
  Control& fromEntry = dateEntry(w, "FR_RATE_DATE", "Date to copy from", from);
  Control& toEntry = dateEntry(w, "TO_RATE_DATE", "Date to copy to", to);
  w.string("DatesNote",
           "Enter the existing rate date in \"Date to copy from\" and the new one in \"Date to copy "
           "to\"; both must exist in the \"Rate Increase Dates\" table.");
  w.group("Codes", "Rate Codes to duplicate");
  ui::CriteriaFields(w).entries(
      {{"FR_RATE_CODE:Prompt", "From Rate Code", "FR_RATE_CODE", Binding::local(fromCode, 10), "@s10"},
       {"TO_RATE_CODE:Prompt", "To Rate Code", "TO_RATE_CODE", Binding::local(toCode, 10), "@s10"}});
  w.string("CodesNote",
           "A blank \"From Rate Code\" takes the general rates (blank rate code). The \"To Rate Code\" "
           "must not exist in the rates of the target date. To copy the whole rate set leave the "
           "\"From ...\" field blank and enter \"zzzzzz\" as the \"To Rate Code\".");
  w.messageLine("MSG1", Binding::local(msg, 20), "@s20");
  const FormButtons buttons = declareFormButtons(w, {.ok = "Copy Rates"});
  Window* shown = &w;
  RateToolWindow window("RatesCopy", w, buttons.ok, [&] {
    // copyRates takes no progress callback, so this one line is drawn before the call and stands
    // until it returns.
    msg = "Please wait ...";
    shown->display();
    return copyRates(from, to, fromCode, toCode);
  });
  // Must be set before the window runs; the other two tools leave it false and report no count.
  window.showCount_ = true;
  window.checkRateDate(fromEntry, from);
  window.checkRateDate(toEntry, to);
  runProtected(window, buttons);
}

void RateDateChangeForClients() {
  Date current, next, effective;
  std::string msg;
  Window w("Change Rate Increase Date for Clients", {0, 0, 360, 180});
  Control& currentEntry =
      dateEntry(w, "CURR_RATE_DATE2", "Select Clients whose current applicable \"Rate Date\" is", current);
  Control& nextEntry =
      dateEntry(w, "NEW_RATE_DATE2", "Change the above \"Rate Date\" for all selected clients to", next);
  dateEntry(w, "NEW_RATE_DATE_CHANGE", "The NEW rates are to become effective for jobs dated from",
            effective);
  w.string("Note",
           "All clients whose rate date is the selected one are changed to the new date. Clients to be "
           "left out must be set back one by one afterwards, or change the dates client by client.");
  w.messageLine("MSG1", Binding::local(msg, 20), "@s20");
  const FormButtons buttons = declareFormButtons(w, {.ok = "Change Dates"});
  RateToolWindow window("RateDateChangeForClients", w, buttons.ok,
                        [&] { return changeClientRateDates(current, next, effective); });
  // The current and the new rate date must both be known. The effective date is compared with job
  // dates, so it is not registered here.
  window.checkRateDate(currentEntry, current);
  window.checkRateDate(nextEntry, next);
  runProtected(window, buttons);
}
