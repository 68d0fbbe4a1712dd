// CalculateStorageCharges: the window that runs the weekly storage charge for the week
// ending on the company's next weekly period end.
#include "platform/base/picture.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "warehouse/stock/stock_windows.h"
#include "warehouse/stock/storage_run.h"

using namespace vok;
using namespace vok::ui;

// Lends its local week and message lines to the window manager by pointer; they outlive run(), and
// the fields on screen are bound to the same variables. open() finds the week and settles whether
// it may be charged, and takeAccepted runs the charge on OK.
void CalculateStorageCharges() {
  Window w("Calculate Storage Charges", {0, 0, 260, 110});
  vok::wh::StorageWeek week;
  std::string msg1, msg2;
  ui::CriteriaFields(w).entry(ui::Criterion::shown("WeekEnd:Prompt",
                                                   "Calculate Storage charge for Week ending", "WeekEnd",
                                                   Binding::local(week.weekEnd), "@d6b"));
  w.messageLine("MSG1", Binding::local(msg1, 50), "@s50");
  w.messageLine("MSG2", Binding::local(msg2, 50), "@s50");
  Control& ok = w.button("OKBUTTON", "&OK");
  Control& cancel = w.button("CANCELBUTTON", "&Cancel");
  struct Storage : WindowManager {
    using WindowManager::WindowManager;
    vok::wh::StorageWeek* week = nullptr;
    std::string *msg1 = nullptr, *msg2 = nullptr;
    Control* ok = nullptr;
    // Set by open() once the week may be charged; takeAccepted looks at it before it runs
    // anything, besides the button being disabled.
    bool ready = false;
    // True only after a Yes to the question about existing rows. Without it runStorage refuses a
    // week that has rows.
    bool recalculate = false;

    int open() override {
      const int level = WindowManager::open();
      // Fills the week even when it refuses for the date, so the lines can name the first possible
      // day: the 15th for a week ending on the 14th. That refusal is recognised by the start of
      // its text, which has to stay the same in storageWeek and here.
      const vok::wh::Outcome open = vok::wh::storageWeek(Date::today(), *week);
      if (!open) {
        // The box says why; the lines say when the week can be charged.
        if (open.message.starts_with("Storage Charges cannot") && !week->weekEnd.empty()) {
          *msg1 = "The week can be charged from " + formatDate(week->weekEnd + 1, "@d6") + ",";
          *msg2 = "the day after its end of period date.";
        }
        // Comes before the box, so the window behind it already shows the lines and the disabled
        // button.
        notReady(open.message);
        message(open.message, open.caption, Icon::Exclamation);
        return level;
      }
      bool failed = false;
      // Only decides what to ask the user; the run looks again under its own lock.
      const bool charged = vok::wh::storageCharged(week->weekEnd, failed);
      if (failed) {
        notReady("SQL error: attempting to read storage charges");
        message("SQL error: attempting to read storage charges", "Errror", Icon::Exclamation);
        return level;
      }
      if (!charged) {
        *msg1 = "Press the \"OK\" button to calculate storage charges";
        *msg2 = "for the week.";
        ready = true;
      } else if (message("Storage charges have already been calculated. Do you want to recalculate?",
                         "Warning", Icon::Question, Button::Yes | Button::No, Button::No) == Button::Yes) {
        // The week's open rows are replaced by the run itself, in its transaction: a
        // Cancel now leaves them as they are.
        ready = true;
        recalculate = true;
      } else {
        notReady("The storage charges of this week stay as they were calculated.");
      }
      window().display();
      return level;
    }

    // OK would only close the window: it is disabled, and says why.
    void notReady(const std::string& why) {
      window().disable(*ok, why);
      window().display();
    }

    int takeAccepted(Control& c) override {
      if (c.id == ok->id) {
        if (ready) {
          const vok::wh::Outcome run = vok::wh::runStorage(*week, recalculate);
          if (!run) message(run.message, run.caption, Icon::Exclamation);
        }
        // A refused run ends here too, after its message, so another try goes through the checks
        // in open() again.
        closeWindow(response::Completed);
        return Level::Notify;
      }
      return WindowManager::takeAccepted(c);
    }
  } window("CalculateStorageCharges", w);
  // Set before run(), because open() and takeAccepted follow these pointers without testing them.
  window.week = &week;
  window.msg1 = &msg1;
  window.msg2 = &msg2;
  window.ok = &ok;
  window.setCancelControl(&cancel);
  window.protect(rightNameList({"Access"}));
  window.run();
}
