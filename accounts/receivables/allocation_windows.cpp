// SelPostSTMNT_SQL and PostSTMNT: the operator spreads the entry open in the form over
// the client's statements that still owe. Each allocation is a claim on the statement,
// written in a transaction of its own that holds the statement and cuts the amount to
// what the statement owes and the entry has left; nothing moves money until the form's
// OK posts the entry. The running total ("Amount Allocated") is this thread's and counts
// only this entry's claims.
#include <algorithm>
#include <string>

#include "accounts/receivables/posting.h"
#include "accounts/receivables/receivables_windows.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/stmnt.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/stmnt.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Edits the claim of one entry on one statement. The amount lives in PostSTMNT and is held here by
// reference, so what init proposes appears in the entry field and what the operator types is what
// takeCompleted reads.
class ClaimForm : public WindowManager {
 public:
  ClaimForm(Window& w, Dec<9, 2>& amount, Control& amountControl)
      : WindowManager("PostSTMNT", w), amount_(amount), amountControl_(amountControl) {}

 protected:
  int init() override {
    // The request is taken over before the globals are zeroed; kill later puts this form's answer
    // into GLOBALRESPONSE for the caller.
    setRequest(GLOBALREQUEST);
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    if (request() == request::View) window().title = "View Record";
    // A claim counts as this entry's only when the number matches and the amount is not zero.
    const bool mine = STMNT.PCJ_REC_NO == PCJFILE.REC_NO && !STMNT.PCJ_AMT_APPLIED.value().isZero();
    // With claims of 120 and 80, editing the 80 leaves 120 here. Cancel does not add it back;
    // StatementsWindow::totals reads the total again after the form closes.
    if (mine) {
      // The running total counts every claim but the one being edited.
      GLO.AMT_ALLOCATED = GLO.AMT_ALLOCATED.value() - STMNT.PCJ_AMT_APPLIED.value();
      amount_ = STMNT.PCJ_AMT_APPLIED;
    } else {
      const Decimal left = PCJFILE.UNALLOC_AMT.value() - GLO.AMT_ALLOCATED.value();
      // Proposes the smaller of what the statement owes and what the entry has left, never below
      // zero. With 500 unallocated, 420 claimed and 150 owing, it proposes 80.
      amount_ = std::max(std::min(STMNT.STMNT_AMT_OS.value(), left), Decimal(0));
    }
    int level = open();
    select(amountControl_);
    return level;
  }

  int takeCompleted() override {
    if (request() == request::View) {
      closeWindow(response::Cancelled);
      return Level::Benign;
    }
    const std::string client = clip(STMNT.CLIENT_CODE.view());
    // The first try names no other holder, so a claim held by another entry comes back in heldBy
    // instead of being replaced.
    auto result =
        vok::pcj::setClaim(PCJFILE.REC_NO, client, STMNT.STMNT_DATE, amount_.value(), PCJFILE.AMOUNT.value());
    if (!result.done && result.heldBy != 0) {
      // Asked once the claim's transaction is over; Yes replaces exactly that claim.
      if (message("This statement is being allocated by record " + std::to_string(result.heldBy) +
                      ". Do you want to replace that allocation?",
                  "Statement Allocated", Icon::Question, Button::Yes | Button::No,
                  Button::No) != Button::Yes) {
        select(amountControl_);
        return Level::Notify;
      }
      // This second try can fail as well; it is not asked about again but falls through to the
      // checks below.
      result = vok::pcj::setClaim(PCJFILE.REC_NO, client, STMNT.STMNT_DATE, amount_.value(),
                                  PCJFILE.AMOUNT.value(), result.heldBy);
    }
    // Tested before the general failure below, which would keep the form open for another try.
    if (!result.done && vok::pcj::takenOver(PCJFILE.REC_NO)) {
      // The entry's form told the clerk when it was found: nothing can be allocated here.
      closeWindow(response::Cancelled);
      return Level::Benign;
    }
    if (!result.done) {
      message(result.message, result.caption, Icon::Exclamation);
      select(amountControl_);
      return Level::Notify;
    }
    // The row takes the amount that was stored, which may be less than the one typed. A stored
    // zero also clears the entry number, so the row no longer names a holder.
    STMNT.PCJ_AMT_APPLIED = result.stored;
    STMNT.PCJ_REC_NO = result.stored.isZero() ? 0u : PCJFILE.REC_NO;
    STMNT.STMNT_AMT_OS = result.outstanding;
    closeWindow(response::Completed);
    return Level::Benign;
  }

  int kill() override {
    WindowManager::kill();
    GLOBALRESPONSE = static_cast<std::uint8_t>(response());
    return Level::Benign;
  }

 private:
  Dec<9, 2>& amount_;
  Control& amountControl_;
};

// Lists the client's owing statements and opens PostSTMNT for the selected one. Its two public
// amounts are bound to display fields by SelPostSTMNT_SQL, so totals only has to set them and
// redraw.
class StatementsWindow : public WindowManager {
 public:
  StatementsWindow(Window& w, SqlList& rows, Control& list, Control& allocate, Control& leave)
      : WindowManager("SelPostSTMNT_SQL", w), rows_(rows), list_(list), allocate_(allocate), leave_(leave) {}

  Dec<9, 2> allocated;  // shown: the running total of this entry's claims
  Dec<9, 2> left;       // AMT_TO_ALLOCATE

 protected:
  int init() override {
    // Statements with nothing outstanding, or a negative amount, are left out.
    rows_.setWhere(table::eq(&dict::STMNT_Record::CLIENT_CODE, PCJFILE.CLIENT_CODE.clip()) &&
                   table::gt(&dict::STMNT_Record::STMNT_AMT_OS, 0));
    window().alerts.insert(Key::MouseLeft2);
    window().alerts.insert(Key::Esc);
    // Worked out before the window opens, so the amounts are already right when first shown.
    totals();
    int level = open();
    rows_.load();
    window().focus = list_.id;
    return level;
  }

  int takeEvent(const Event& e) override {
    // A new selection goes on to the base class even when the list has handled it, so that
    // takeNewSelection can record the row that allocateSelected fetches.
    if (rows_.takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
    return WindowManager::takeEvent(e);
  }

  int takeNewSelection(Control& c, const Event& e) override {
    if (c.id == list_.id) {
      rows_.select(e.row);
      return Level::Benign;
    }
    return WindowManager::takeNewSelection(c, e);
  }

  int takeAccepted(Control& c) override {
    if (c.id == allocate_.id) {
      allocateSelected();
      return Level::Notify;
    }
    if (c.id == leave_.id) {
      closeWindow(response::Completed);
      return Level::Notify;
    }
    return WindowManager::takeAccepted(c);
  }

  int takeAlertKey(Key key, Control* focus) override {
    if (key == Key::MouseLeft2 && focus && focus->id == list_.id) {
      allocateSelected();
      return Level::Notify;
    }
    // Esc ends the window just as the Return button does. Claims made by then are already written
    // and are not undone here.
    if (key == Key::Esc) {
      closeWindow(response::Completed);
      return Level::Notify;
    }
    return WindowManager::takeAlertKey(key, focus);
  }

 private:
  void allocateSelected() {
    // Without a selection, or when the row cannot be fetched, nothing opens. The fetch has to come
    // first because PostSTMNT works on the current STMNT record.
    if (!rows_.hasSelection() || !rows_.fetchSelected()) return;
    // Set just before the call, since ClaimForm::init reads and clears it. A View request would
    // make OK close the form without claiming.
    GLOBALREQUEST = request::Change;
    PostSTMNT();
    // List and totals are read again whatever the form answered, because even a cancelled edit has
    // lowered the running total.
    rows_.load();
    totals();
    window().display();
  }

  void totals() {
    // Read afresh from the stored claims rather than adjusted by the last change. With 500
    // unallocated and claims of 120 and 80, this shows 200 allocated and 300 left.
    GLO.AMT_ALLOCATED = vok::pcj::claimedBy(PCJFILE.REC_NO);
    allocated = GLO.AMT_ALLOCATED;
    left = PCJFILE.UNALLOC_AMT.value() - GLO.AMT_ALLOCATED.value();
  }

  SqlList& rows_;
  Control& list_;
  Control& allocate_;
  Control& leave_;
};

}  // namespace

// Needs the entry in PCJFILE, the statement in STMNT, the running total in GLO.AMT_ALLOCATED and
// the request in GLOBALREQUEST, as allocateSelected leaves them.
void PostSTMNT() {
  Window w("Allocate Credit to Statement", {0, 0, 260, 140});
  w.designedHeight = 140;
  FormFields f(w, ACCESS_STMNT, STMNT);
  using R = dict::STMNT_Record;
  f.shown(&R::CLIENT_CODE, "@s10", "Client Code");
  f.shown(&R::STMNT_DATE, "@d6", "Statement Date");
  f.shown(&R::STMNT_AMT, "@n-13.2", "Statement Amount");
  f.shown(&R::STMNT_AMT_OS, "@n-13.2", "Amount Outstanding");
  // The field edits this local instead of the statement's own amount, so Cancel leaves the record
  // unchanged. It must outlive the form, which keeps a reference to it.
  Dec<9, 2> amount;
  Control& entry = ui::CriteriaFields(w).entry({"STM:PCJ_AMT_APPLIED:Prompt", "Amount to Allocate",
                                                "STM:PCJ_AMT_APPLIED", Binding::local(amount), "@n-13.2"});
  const FormButtons buttons = declareFormButtons(w);
  ClaimForm form(w, amount, entry);
  buttons.handTo(form);
  form.setFirstField(&entry);
  form.run();
}

// Works on the entry current in PCJFILE, whose client picks the statements and whose unallocated
// amount limits the claims.
void SelPostSTMNT_SQL() {
  Window w("Select Statements to Allocate", {0, 0, 440, 240});
  FormFields f(w, ACCESS_PCJFILE, PCJFILE);
  using R = dict::PCJFILE_Record;
  w.designedHeight = 240;
  f.shown(&R::UNALLOC_AMT, "@n-12.2", "Amount to Allocate");
  Control& list = w.list("List");
  Control& allocate = w.button("Allocate", "&Allocate to Selected Invoice/Statement");
  Control& leave = w.button("Return", "Return to Main Screen");
  SqlList rows(w, list, ACCESS_STMNT, "STM");
  rows.addColumn("Client Code", rows.addSelectField(&dict::STMNT_Record::CLIENT_CODE), "@s10", 44);
  rows.addColumn("Date", rows.addSelectField(&dict::STMNT_Record::STMNT_DATE, dict::STMNT_Record::DATE_KEY),
                 "@d6", 44);
  rows.addColumn("Inv/Stmnt No.", rows.addSelectField(&dict::STMNT_Record::STMNT_NO), "@n10", 44, 'R');
  rows.addColumn("Amount", rows.addSelectField(&dict::STMNT_Record::STMNT_AMT), "@n-13.2", 52, 'R');
  rows.addColumn("Amount O/S", rows.addSelectField(&dict::STMNT_Record::STMNT_AMT_OS), "@n-13.2", 52, 'R');
  rows.addColumn("Amt. Allocated", rows.addSelectField(&dict::STMNT_Record::PCJ_AMT_APPLIED), "@n-13.2", 52,
                 'R');
  // Shows which entry holds the claim on a statement; zero means none.
  rows.addColumn("Record No.", rows.addSelectField(&dict::STMNT_Record::PCJ_REC_NO), "@n13", 44, 'R');
  rows.setSort(1);
  // Built before the two total fields below, because they bind to its members.
  StatementsWindow window(w, rows, list, allocate, leave);
  ui::CriteriaFields(w).entries(
      {ui::Criterion::shown("AMT_ALLOCATED:Prompt", "Amount Allocated", "AMT_ALLOCATED",
                            Binding::local(window.allocated), "@n-13.2"),
       ui::Criterion::shown("AMT_TO_ALLOCATE:Prompt", "Amt. left for Allocation", "AMT_TO_ALLOCATE",
                            Binding::local(window.left), "@n-13.2")});
  window.run();
}
