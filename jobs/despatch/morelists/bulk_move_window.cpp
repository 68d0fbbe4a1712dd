// BulkMoveToAccts: the window "Move Jobs from Operations to Accounts". The operator
// chooses the last job date and optionally a client; OK moves the ready jobs in one run
// and the window closes without a summary.
#include <array>
#include <optional>
#include <string>

#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/stmsum.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "jobs/despatch/morelists/bulk_move.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window_manager.h"
#include "services/settings/company_row.h"
#include "services/settings/settings_access.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Holds the operator's choices in its public fields and turns them into one bulk move when the
// window completes. The controls passed in belong to the caller, which binds them to these fields
// once the object exists.
class BulkMoveWindow : public WindowManager {
 public:
  BulkMoveWindow(Window& w, Control& date, Control& client, Control& wait, const FormButtons& buttons)
      : WindowManager("BulkMoveToAccts", w), date_(date), client_(client), wait_(wait) {
    openTables(tables());
    buttons.handTo(*this);
    setFirstField(&date);
  }

  Date toDate;
  std::string clientCode;
  std::uint8_t zeroPriceFlag = 0;
  // Shown to the operator only. It is not handed to the run, which reads the setting again for
  // itself.
  std::string completedReq;
  std::string waitMsg;

 protected:
  int init() override {
    // Without a company row the list works from the cleared buffer's defaults.
    (void)readCompanyRow();
    // Worked out once per opening, from the period ends in the CONTROL buffer at this moment. With
    // today the 14th, a weekly period end on the 12th and the others unset, the result is the
    // 12th, and that becomes both the proposed date and the limit for typed ones.
    latest_ = despatch::latestTransferDate();
    toDate = latest_;
    completedReq = despatch::completedDateRequiredForBilling() ? "Y" : "";
    const int level = WindowManager::init();
    return level;
  }

  // A refused entry puts the operator back on its field and returns Notify without reaching the
  // base class. The limit day itself is accepted, as only a later date is refused.
  int takeAccepted(Control& c) override {
    // OK cuts a later date back without a word; typing one is refused at once.
    if (c.id == date_.id && !acceptingAll() && toDate > latest_) {
      message("Date cannot be greater than " + formatDate(latest_, "@D6-"));
      select(c);
      return Level::Notify;
    }
    // Unlike the date test, this one has no exception for `acceptingAll()`, so a client that
    // cannot be looked up is refused then too.
    if (c.id == client_.id && !despatch::lookUpClientCode(clientCode)) {
      select(c);
      window().display();
      return Level::Notify;
    }
    return WindowManager::takeAccepted(c);
  }

  int takeCompleted() override {
    // The run works on its own copy of these values, so cutting the date back there leaves
    // `toDate` as typed. Its result is not needed here: a failed selection has already been told
    // by a message, and the window completes either way. The callback runs inside the loop over
    // the jobs, before each move, and pushes the text out at once because this thread does not
    // return to the window until the run ends.
    despatch::bulkMoveToAccounts({toDate, clientCode, zeroPriceFlag != 0}, [this](const std::string& text) {
      waitMsg = text;
      window().display(wait_);
      ThreadContext::current().source().windowChanged(window());
    });
    return WindowManager::takeCompleted();
  }

 private:
  // Made at each call: the relation objects are the opening thread's own.
  static std::array<table::RelationAccess*, 5> tables() {
    return {&RELATE_CONTROL, &RELATE_CUSTFILE, &RELATE_STMSUM, &RELATE_INV, &RELATE_INV_DRIV};
  }

  Control& date_;
  Control& client_;
  Control& wait_;
  Date latest_;
};

}  // namespace

void BulkMoveToAccts() {
  Window w("Move Jobs from Operations to Accounts", {0, 0, 260, 200});
  w.prompt("Intro", "Marks jobs in operations dated to the selected date ready for billing to the client.");
  Control& date =
      ui::CriteriaFields(w).entry({"DatePrompt", "Transfer jobs dated to", "TO_DATE", Binding(), "@D6"});
  Control& client =
      ui::CriteriaFields(w).entry({"ClientPrompt", "Jobs for Client", "CLIENT_CODE", Binding(), "@s10"});
  Control& zero = w.check("ZERO_PRICE_FLAG", "Move Zero Priced Jobs", Binding(), "1", "0");
  Control& completed = w.check("COMPLETED_REQ", "Only completed jobs are moved to accounts", Binding());
  w.prompt("Note0", "If a client is selected only jobs for that client are transferred");
  w.prompt("Note1", "NOTE 1: Date cannot be greater than today.");
  w.prompt("Note2", "NOTE 2: Jobs with zero charge will not be moved (unless overridden below)");
  w.prompt("Note3", "NOTE 3: Jobs with no driver will not be moved");
  w.prompt("Note4", "NOTE 4: The \"completed jobs\" option can only be set in the configuration file.");
  Control& wait = w.displayString("WAIT_MSG", Binding(), "@s20");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});

  BulkMoveWindow tool(w, date, client, wait, buttons);
  // The controls need the tool's fields and the tool needs the controls, so they are declared with
  // empty bindings and joined here. This has to happen before `run()`, and the tool must outlive
  // the bindings' use, as they refer to its fields directly.
  date.binding = Binding::local(tool.toDate);
  client.binding = Binding::local(tool.clientCode);
  zero.binding = Binding::local(tool.zeroPriceFlag);
  completed.binding = Binding::local(tool.completedReq);
  wait.binding = Binding::local(tool.waitMsg);
  tool.run();
}
