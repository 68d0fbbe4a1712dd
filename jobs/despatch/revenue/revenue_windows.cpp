/*
 * Puts two revenue batch runs behind small windows: splitting the revenue of a date range among
 * drivers, and deleting driver lines that have no job. A shared base class ties the buttons and
 * the rights to the window and, on completion, calls the derived class's run before the normal
 * completion. The run stays on the window's own thread, so progress appears only through the
 * callback that fills MSG1 and redraws it. Each entry procedure declares its controls, builds the
 * window object from them, binds them to its fields and only then runs it.
 */
#include "jobs/despatch/revenue/revenue_windows.h"

#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/branches.h"
#include "jobs/despatch/revenue/revenue_tools.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/rights.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;

namespace {

constexpr int kAllowedRight = 1;  // "Allowed": the OK button

// A one-shot tool: OK runs it once, with its progress text shown as it goes, then the
// window closes; Cancel closes it without doing anything.
class OneShotTool : public WindowManager {
 public:
  OneShotTool(std::string procedure, Window& w, const FormButtons& buttons, Control& progress)
      : WindowManager(std::move(procedure), w), progress_(progress) {
    buttons.handTo(*this);
    // kAllowedRight is the position of "Allowed" in this list, counted from 0 ("Access" is 0), so
    // a new order here needs a new number there.
    protect(rightNameList({"Access", "Allowed"}));
    restrictControl(kAllowedRight, buttons.ok, true);
  }

 protected:
  virtual void runTool() = 0;

  int takeCompleted() override {
    runTool();
    return WindowManager::takeCompleted();
  }

  // MSG1 takes the text and the window shows it at once, in the middle of the run.
  void showProgress(std::string& msg1, const std::string& text) {
    msg1 = text;
    window().display(progress_);
    ThreadContext::current().source().windowChanged(window());
  }

 private:
  Control& progress_;
};

class SplitRangeWindow : public OneShotTool {
 public:
  SplitRangeWindow(Window& w, const FormButtons& buttons, Control& msg1, Control& branchPrompt,
                   Control& branch)
      : OneShotTool("SplitJobRevenueRangeOfJobs", w, buttons, msg1),
        branchPrompt_(branchPrompt),
        branch_(branch) {}

  Date frDate, toDate;
  std::string selBranch, msg1;
  // Set by the entry procedure after construction, because the drop list is built later than this
  // object; it lives on that procedure's stack until run() has returned.
  FileDrop* branches = nullptr;

 protected:
  // Without MULTI_BRANCH "Y" the branch field is hidden, yet a login branch still limits the run,
  // since runTool fills it in. With "Y" a login branch is shown from the start, and an operator
  // without one may choose a branch or leave it blank for every branch.
  int init() override {
    loginBranch_ = GLO.LOGIN_BRANCH.clip();
    if (!(GLO.MULTI_BRANCH == "Y")) {
      window().hide(branchPrompt_);
      window().hide(branch_);
    } else if (!loginBranch_.empty()) {
      selBranch = loginBranch_;
    }
    const int level = OneShotTool::init();
    if (branches) branches->attach(*this);
    window().display();
    return level;
  }

  // An operator bound to a branch re-splits only that branch: whatever the branch list
  // is given, it shows the operator's branch again.
  int takeFieldEvent(const Event& e) override {
    const int level = OneShotTool::takeFieldEvent(e);
    if (e.control == branch_.id && !loginBranch_.empty()) {
      selBranch = loginBranch_;
      window().display(branch_);
    }
    return level;
  }

  void runTool() override {
    if (!loginBranch_.empty()) selBranch = loginBranch_;
    despatch::splitJobRevenueRange({frDate, toDate, clip(selBranch)},
                                   [this](const std::string& text) { showProgress(msg1, text); });
  }

 private:
  Control& branchPrompt_;
  Control& branch_;
  std::string loginBranch_;
};

class CleanOrphansWindow : public OneShotTool {
 public:
  using OneShotTool::OneShotTool;
  std::string msg1;

 protected:
  void runTool() override {
    despatch::cleanOrphanDriverLines([this](const std::string& text) { showProgress(msg1, text); });
  }
};

}  // namespace

void SplitJobRevenueRangeOfJobs() {
  Window w("Split Job Revenue to Drivers", {0, 0, 180, 110});
  // The window object needs the controls in its constructor and the controls need its fields, so
  // they start with empty bindings and get the real ones below, before run().
  Control& from = ui::CriteriaFields(w).entry({"FromPrompt", "From Date", "FR_DATE", Binding(), "@d6"});
  Control& to = ui::CriteriaFields(w).entry({"ToPrompt", "To Date", "TO_DATE", Binding(), "@d6"});
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false});
  Control& branch = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("BranchPrompt", "Branch", "SEL_BRANCH", Binding(), {}, "@s3"));
  Control& branchPrompt = ui::CriteriaFields(w).promptOf(branch);
  Control& msg1 = w.messageLine("MSG1", Binding(), "@s40");
  SplitRangeWindow tool(w, buttons, msg1, branchPrompt, branch);
  from.binding = Binding::local(tool.frDate);
  to.binding = Binding::local(tool.toDate);
  branch.binding = Binding::local(tool.selBranch);
  msg1.binding = Binding::local(tool.msg1);
  FileDrop branches(branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  tool.branches = &branches;
  tool.setFirstField(&from);
  tool.run();
}

void CleanInvDrivTable() {
  Window w("Clean Orphaned Job Driver records", {0, 0, 160, 60});
  Control& msg1 = w.messageLine("MSG1", Binding(), "@s30");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false});
  CleanOrphansWindow tool("CleanInvDrivTable", w, buttons, msg1);
  msg1.binding = Binding::local(tool.msg1);
  tool.run();
}
