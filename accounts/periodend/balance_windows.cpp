// CheckClientCurrBal and RebuildClientBalances: the windows of the balance tools. Each
// takes its client selection, runs its tool (balance_tools.h) and closes; a tool that
// could not finish tells why, and then nothing was changed.
#include <string>

#include "accounts/periodend/balance_tools.h"
#include "accounts/periodend/period_end_windows.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::periodend;

namespace {

// A window whose OK runs one tool and closes.
class ToolWindow : public WindowManager {
 public:
  // ok and run are kept for the life of the window; run refers to the locals of the procedure that
  // builds it, so the window must not outlive that procedure.
  ToolWindow(const char* procedure, Window& w, Control& ok, std::function<BalanceToolResult()> run)
      : WindowManager(procedure, w), ok_(ok), run_(std::move(run)) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.id != ok_.id) return WindowManager::takeAccepted(c);
    // allowed(1) asks for the second name given to protect(), which is Update in one window and
    // Allowed in the other.
    if (!allowed(1)) return Level::Notify;
    // takeEntries() brings the typed codes into the variables run_ reads, so it must come before
    // the tool starts; if it refuses, the tool is not run.
    if (!takeEntries()) return Level::Notify;
    const BalanceToolResult r = run_();
    if (!r.done) {
      message(r.message, "Error", Icon::Error);
    } else if (!r.skipped.empty()) {
      // Of the two tools only the rebuild fills skipped. Codes C1 and C2 become "C1, C2"; the
      // other clients have been saved by now.
      std::string names;
      for (const auto& code : r.skipped) names += (names.empty() ? "" : ", ") + code;
      message(
          "These clients have no billing period with period dates; their balances were not rebuilt: " + names,
          "Warning", Icon::Exclamation);
    }
    // The window closes after a failure too, with 2 in place of 1; the operator opens it again to
    // retry.
    closeWindow(r.done ? 1 : 2);
    return Level::Notify;
  }

 private:
  Control& ok_;
  std::function<BalanceToolResult()> run_;
};

}  // namespace

void CheckClientCurrBal() {
  std::string from, to, line;
  Window w("Check Client Current Balances", {0, 0, 240, 120});
  w.group("Range", "Client Code range");
  ui::CriteriaFields(w).entries({{"From:Prompt", "From", "From", Binding::local(from, 10), "@s10"},
                                 {"To:Prompt", "To", "To", Binding::local(to, 10), "@s10"}});
  w.messageLine("Message", Binding::local(line, 30), "@s30");
  const FormButtons buttons = declareFormButtons(w);
  Window* shown = &w;
  ToolWindow window("CheckClientCurrBal", w, buttons.ok, [&] {
    // Called for each client before it is worked on; the code goes to the message line and is
    // drawn from here, so a long run shows where it is.
    return checkClientCurrentBalances(from, to, [&](const std::string& code) {
      line = code;
      shown->display();
    });
  });
  window.setCancelControl(&buttons.cancel);
  window.protect(rightNameList({"Access", "Update"}));
  window.restrictControl(1, buttons.ok, true);
  window.run();
}

void RebuildClientBalances() {
  std::string client, line;
  Window w("Rebuild Client Balances", {0, 0, 260, 110});
  ui::CriteriaFields(w).entry(
      {"Client:Prompt", "Rebuild Balances for", "Client", Binding::local(client, 10), "@s10"});
  w.string("Note", "Leave above field blank to rebuild for ALL clients.");
  w.messageLine("Message", Binding::local(line, 30), "@s30");
  const FormButtons buttons = declareFormButtons(w);
  Window* shown = &w;
  ToolWindow window("RebuildClientBalances", w, buttons.ok, [&] {
    return rebuildClientBalances(client, [&](const std::string& code) {
      line = code;
      shown->display();
    });
  });
  window.setCancelControl(&buttons.cancel);
  window.protect(rightNameList({"Access", "Allowed"}));
  // OK is tied to right 1, Allowed, and the tool tests the same right itself, so both places must
  // change together.
  window.restrictControl(1, buttons.ok, true);
  window.run();
}
