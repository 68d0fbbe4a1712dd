// UpdatePCJFILE: the form of one receipt, credit note or credit journal. A new entry
// takes its number from the counter "PCJ" and its status from its date; the operator
// allocates it to the client's statements (pending claims) and OK posts it: the entry,
// its lines, the statements and the client's balances in one transaction. Delete
// reverses the entry after the operator confirmed it. Claims the form leaves unposted
// (Cancel, the window closed) are released; a Cancel whose release fails says so and
// keeps the form, so that the operator may try again. The claims are this program's
// while the form is open (see letGoEntry); a program that ends without releasing them
// leaves them to be taken by the next entry that claims the statement. OK posts the
// claims the operator was shown, or says that another user changed them. When the entry
// is taken over by another program (its lock lost with the connection, see letGoEntry),
// the clerk hears so at once, OK and the allocation are shut, and Cancel leaves the
// claims to that program.
#include <array>
#include <string>

#include "accounts/receivables/posting.h"
#include "accounts/receivables/receivables_windows.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/pcjitems.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/pcjitems.h"
#include "dictionary/tables/stmnt.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/unsaved_windows.h"
#include "services/settings/company_row.h"
#include "services/settings/counters.h"
#include "services/settings/period_dates.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

enum Right { kUpdate = 1 };
constexpr const char* kFutureLiteral = "Future Period Transaction";
constexpr const char* kUnreachable = "The database server cannot be reached. Please try again.";

class EntryForm : public RecordForm {
 public:
  EntryForm(Window& w, SqlList& lines)
      : RecordForm("UpdatePCJFILE", w, RELATE_PCJFILE, FormStyle::A, vok::pcj::kRefreshList), lines_(lines) {}

  std::string statusLiteral;  // PCJ_STATUS_LIT
  Control* code = nullptr;
  Control* date = nullptr;
  Control* type = nullptr;
  Control* amount = nullptr;
  Control* unallocated = nullptr;
  Control* allocate = nullptr;
  Control* ok = nullptr;

 protected:
  int primeUpdate() override {
    if (request() == request::Delete) return deleteEntry();
    if (request() == request::Insert) {
      PCJFILE = dict::PCJFILE_Record{};
      PCJFILE.STATUS = "NEW";
      PCJFILE.TYPE = "CSH";
      PCJFILE.TRAN_DATE = Date::today();
      // A number taken here is not given back when the operator cancels.
      PCJFILE.REC_NO = GET_NEXT_NUMBER("PCJ");
      if (PCJFILE.REC_NO == 0) {
        setResponse(response::Cancelled);
        return Level::Notify;
      }
    }
    return RecordForm::primeUpdate();
  }

  int open() override {
    previousNotice_ = vok::pcj::setTakenOverNotice([this](std::uint32_t recNo) {
      if (recNo == PCJFILE.REC_NO) tellTakenOver();
    });
    noticeSet_ = true;
    CUSTFILE.NAME.clear();
    if (!PCJFILE.CLIENT_CODE.clip().empty()) readClient();
    (void)readCompanyRow();  // none: a cleared record
    // Claims the entry holds already (a form that ended without OK or Cancel) count.
    GLO.AMT_ALLOCATED = vok::pcj::claimedBy(PCJFILE.REC_NO);
    if (request() != request::Insert) {
      Window& w = window();
      for (Control* c : {code, type, amount, unallocated, allocate})
        w.disable(*c, "A posted entry keeps its client, type and amount.");
      const std::string status = PCJFILE.STATUS.clip();
      if (status == "OLD" || (status == "NA" && PCJFILE.UNALLOC_AMT.value().sign() <= 0))
        w.disable(*ok, "The entry belongs to a closed period and is fully allocated.");
      if (request() == request::Change && PCJFILE.UNALLOC_AMT.value().sign() > 0) w.enable(*allocate);
    } else {
      setStatusFromDate();
    }
    showLines();
    return RecordForm::open();
  }

  int takeEvent(const Event& e) override {
    if (lines_.takeEvent(e)) return Level::Notify;
    // Another desktop copy posted or reversed entries: the lines are read again.
    if ((e.kind == EventKind::Refresh || e.kind == EventKind::GainFocus) &&
        ThisNetRefresh.needReset(e, mark_, vok::pcj::kRefreshList))
      showLines();
    return RecordForm::takeEvent(e);
  }

  int takeAccepted(Control& c) override {
    if (code && c.id == code->id) {
      window().update(c);
      if (!lookUpClient()) {
        select(c);
        return Level::Notify;
      }
      window().display();
    } else if (date && c.id == date->id) {
      window().update(c);
      setStatusFromDate();
      window().display();
    } else if (amount && c.id == amount->id) {
      window().update(c);
      if (request() == request::Insert) PCJFILE.UNALLOC_AMT = PCJFILE.AMOUNT;
      window().display();
    } else if (allocate && c.id == allocate->id) {
      if (!takeEntries()) return Level::Notify;
      if (clip(PCJFILE.CLIENT_CODE.view()).empty()) {
        message("Please enter the client first.", "Information", Icon::Exclamation);
        return Level::Notify;
      }
      SelPostSTMNT_SQL();
      // Read again on the way back: an entry taken over meanwhile is told of now.
      showLines();
      window().display();
      return Level::Notify;
    }
    return RecordForm::takeAccepted(c);
  }

  int takeCompleted() override {
    if (!mayWrite()) {  // no "Update": nothing is posted
      setResponse(response::Cancelled);
      closeWindow();
      return Level::Benign;
    }
    dict::PCJFILE_Record entry = PCJFILE;
    const auto* opened = static_cast<const dict::PCJFILE_Record*>(openedRecord());
    Decimal allocated;
    // The allocations the operator last saw ("Amount Allocated") are the ones posted.
    Decimal shown = GLO.AMT_ALLOCATED.value();
    const auto result =
        vok::pcj::postEntry(entry, request() == request::Insert,
                            request() == request::Insert ? nullptr : opened, &allocated, &shown);
    if (!result) {
      // The posting's transaction is over: nothing of it stayed, and no lock is held.
      // Allocations that changed were told of: from now on they are the ones shown.
      GLO.AMT_ALLOCATED = shown;
      tellRefusal(result);
      selectFirstField();
      return Level::Notify;
    }
    PCJFILE = entry;
    GLO.AMT_ALLOCATED = allocated;
    posted_ = true;
    closeWindow(response::Completed);
    sendRefresh();
    return Level::Benign;
  }

  // Cancel: the claims go before the window does. When they cannot, the operator is told
  // and the form stays as it was, to try again or to post; only the program's own close
  // goes on, its claims then standing in no one's way (see letGoEntry).
  int takeCloseEvent() override {
    window().updateAll();
    const dict::PCJFILE_Record typed = PCJFILE;
    const int level = RecordForm::takeCloseEvent();
    if (level != Level::Benign || !claiming() || response() == response::Completed) return level;
    const auto released = vok::pcj::releaseClaims(PCJFILE.REC_NO);
    if (released || closingOverChanges()) {
      released_ = bool(released);
      return level;
    }
    PCJFILE = typed;
    setResponse(0);
    window().display();
    tellRefusal(released);
    selectFirstField();
    return Level::Notify;
  }

  int kill() override {
    if (claiming()) {
      // Claims the form did not post and Cancel did not release (the window closed
      // otherwise) go now; what cannot go is let go with the entry's lock below.
      if (!released_) (void)vok::pcj::releaseClaims(PCJFILE.REC_NO);
      PCJFILE.UNALLOC_AMT = vok::pcj::unallocatedOf(PCJFILE.REC_NO, PCJFILE.AMOUNT.value());
    }
    if (PCJFILE.REC_NO != 0) vok::pcj::letGoEntry(PCJFILE.REC_NO);
    if (noticeSet_) vok::pcj::setTakenOverNotice(std::move(previousNotice_));
    return RecordForm::kill();
  }

 private:
  // The form may hold claims: an entry being added or changed, and not posted.
  bool claiming() const {
    return !posted_ && (request() == request::Insert || request() == request::Change) && PCJFILE.REC_NO != 0;
  }

  // The failed step's own message first, then what became of the whole (a take-over was
  // told when it was found).
  void tellRefusal(const vok::pcj::Result& r) {
    if (!r.stepMessage.empty()) message(r.stepMessage, r.stepCaption, Icon::Exclamation);
    if (toldTakenOver_ && r.message == vok::pcj::kTakenOver) return;
    message(r.message, r.caption, Icon::Exclamation);
  }

  // Another program took the entry over: nothing of it can be posted or allocated here.
  void tellTakenOver() {
    if (toldTakenOver_) return;
    toldTakenOver_ = true;
    Window& w = window();
    for (Control* c : {ok, allocate})
      if (c) w.disable(*c, "Another user took over this entry's allocations.");
    message(vok::pcj::kTakenOver, "Warning", Icon::Exclamation);
  }

  int deleteEntry() {
    const std::string status = PCJFILE.STATUS.clip();
    if (status != "NEW" && status != "FUT") {
      message("This record cannot be deleted. Only Current Period and Future records can be deleted.",
              "Information", Icon::Exclamation);
      setResponse(response::Cancelled);
      return Level::Notify;
    }
    // Asked before anything is locked: a refused deletion changes nothing.
    if (message("Are you sure you want to delete the highlighted record?", "Confirm Delete", Icon::Question,
                Button::Yes | Button::No, Button::No) != Button::Yes) {
      setResponse(response::Cancelled);
      return Level::Notify;
    }
    const auto result = vok::pcj::reverseAndDeleteEntry(PCJFILE.REC_NO);
    if (!result) {
      tellRefusal(result);
      setResponse(response::Cancelled);
      return Level::Notify;
    }
    setResponse(response::Completed);
    sendRefresh();
    return Level::Notify;  // a delete never opens the window
  }

  void readClient() {
    CUSTFILE.CLIENT_CODE = PCJFILE.CLIENT_CODE.view();
    if (ACCESS_CUSTFILE.tryFetch(dict::CUSTFILE_Record::CODE_KEY) != 0) CUSTFILE.NAME.clear();
  }

  // The typed client, or the one chosen in the client selection; false keeps the cursor.
  bool lookUpClient() {
    const std::string typed = clip(PCJFILE.CLIENT_CODE.view());
    if (typed.empty()) return true;
    const std::string before = clip(CUSTFILE.CLIENT_CODE.view());
    CUSTFILE.CLIENT_CODE = typed;
    const bool toldBefore = db::Connection::forThread().operatorTold();
    if (ACCESS_CUSTFILE.tryFetch(dict::CUSTFILE_Record::CODE_KEY) != 0) {
      if (ACCESS_CUSTFILE.errorCode() != table::errcode::NoRecord) {
        // Not read, which says nothing of whether the client is there: no selection. A
        // lost server the connection's prompt told of just now is not told again.
        const bool lost = db::connectionLost(ACCESS_CUSTFILE.dbError());
        if (!lost)
          message("The client could not be read. Please try again.", "Warning", Icon::Exclamation);
        else if (toldBefore || !db::Connection::forThread().operatorTold())
          message(kUnreachable, "Database Connection", Icon::Exclamation);
        return false;
      }
      GLOBALREQUEST = request::Select;
      SELECTCUSTFILE_SQL(typed);
      if (GLOBALRESPONSE != response::Completed) return false;
      PCJFILE.CLIENT_CODE = CUSTFILE.CLIENT_CODE.view();
    }
    // Claims made for another client are let go when the client changes; while they
    // cannot be, the client stays as it was.
    if (!before.empty() && before != clip(CUSTFILE.CLIENT_CODE.view())) {
      if (const auto released = vok::pcj::releaseClaims(PCJFILE.REC_NO); !released) {
        tellRefusal(released);
        PCJFILE.CLIENT_CODE = before;
        CUSTFILE.CLIENT_CODE = before;
        readClient();
        window().display();
        return false;
      }
      GLO.AMT_ALLOCATED = Decimal(0);
    }
    if (request() == request::Insert && clip(PCJFILE.CHQ_NAME.view()).empty()) {
      PCJFILE.CHQ_NAME = CUSTFILE.CHQ_NAME.view();
      PCJFILE.CHQ_BANK = CUSTFILE.CHQ_BANK.view();
      PCJFILE.CHQ_BRANCH = CUSTFILE.CHQ_BRANCH.view();
    }
    setStatusFromDate();
    return true;
  }

  // A new entry dated after the client's current period end belongs to a future period.
  void setStatusFromDate() {
    if (request() != request::Insert) return;
    SETPERIODDATES(CUSTFILE.BILLING_PER.view());
    const bool future = GLO.CURR_PERIOD != 0 && PCJFILE.TRAN_DATE > Date(GLO.CURR_PERIOD);
    PCJFILE.STATUS = future ? "FUT" : "NEW";
    statusLiteral = future ? kFutureLiteral : "";
  }

  void showLines() {
    lines_.setWhere(table::eq(&dict::PCJITEMS_Record::REC_NO, static_cast<long long>(PCJFILE.REC_NO)));
    lines_.load();
    ThisNetRefresh.markNow(mark_);
  }

  SqlList& lines_;
  RefreshMark mark_;
  bool posted_ = false;
  bool released_ = false;  // Cancel let the claims go
  bool toldTakenOver_ = false;
  bool noticeSet_ = false;  // the form's notice stands in for previousNotice_
  vok::pcj::TakenOverNotice previousNotice_;
};

}  // namespace

void UpdatePCJFILE() {
  Window w("Payment, Credit Note or Credit Journal", {0, 0, 420, 300});
  FormFields f(w, ACCESS_PCJFILE, PCJFILE);
  using R = dict::PCJFILE_Record;
  FormFields custfileFields(w, ACCESS_CUSTFILE, CUSTFILE);
  w.designedHeight = 300;
  f.shown(&R::REC_NO, "@n13", "Record No.");
  Control& code = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  custfileFields.shown(&dict::CUSTFILE_Record::NAME, "@s35");
  // "Future Period Transaction" beside the client's name; bound once the form holds it.
  Control& statusLiteral = w.displayString("PCJ_STATUS_LIT", Binding(), "@s27");
  statusLiteral.beside = true;
  Control& date = f.entry(&R::TRAN_DATE, "@d6", "Date");
  f.entry(&R::REFERENCE, "@s10", "Reference");
  f.entry(&R::DETAILS, "@s20", "Details");
  Control& type = f.dropList(&R::TYPE, {"CSH", "C/N", "JNL"}, "Type");
  Control& amount = f.entry(&R::AMOUNT, "@n-12.2", "Amount");
  Control& unallocated = f.entry(&R::UNALLOC_AMT, "@n-12.2", "Amt.Unallocated");
  f.entry(&R::BANK_DEPOSIT, "@s6", "Bank Deposit No.");
  f.entry(&R::CHQ_NAME, "@s30", "Name on Cheque");
  f.entry(&R::CHQ_BANK, "@s12", "Bank Name");
  f.entry(&R::CHQ_BRANCH, "@s12", "Bank Branch");
  // The statements the entry pays, under their heading, with the button that allocates
  // it; then the notes and the form's buttons.
  Control* linesList = nullptr;
  Control* allocateButton = nullptr;
  f.group("LinesGroup", "Statements Paid", [&] {
    linesList = &w.list("Lines");
    allocateButton = &w.button("Allocate", "&Allocate to Statements");
  });
  Control& allocate = *allocateButton;
  f.text(&R::NOTES, "Notes");
  const FormButtons buttons = declareFormButtons(w);
  Control& ok = buttons.ok;
  Control& list = *linesList;
  SqlList lines(w, list, ACCESS_PCJITEMS, "PCJI");
  lines.addColumn("Stmnt Date",
                  lines.addSelectField(&dict::PCJITEMS_Record::STMNT_DATE, dict::PCJITEMS_Record::REC_KEY),
                  "@d5-", 40);
  lines.addColumn("Stmnt Amount", lines.addSelectField(&dict::PCJITEMS_Record::STMNT_AMT), "@n-13.2", 52,
                  'R');
  lines.addColumn("Amt Allocated", lines.addSelectField(&dict::PCJITEMS_Record::AMOUNT), "@n-13.2", 52, 'R');
  lines.addColumn("GST Credit", lines.addSelectField(&dict::PCJITEMS_Record::GST_CREDIT), "@n-13.2", 48, 'R');
  lines.setSort(0);

  EntryForm form(w, lines);
  statusLiteral.binding = Binding::local(form.statusLiteral, 27);
  form.code = &code;
  form.date = &date;
  form.type = &type;
  type.tip = pcj::meaningsTip(pcj::kEntryTypeMeanings);
  form.amount = &amount;
  form.unallocated = &unallocated;
  form.allocate = &allocate;
  form.ok = &ok;
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(kUpdate, ok, false);
  form.restrictControl(kUpdate, allocate, false);
  buttons.handTo(form);
  form.setFirstField(&code);
  std::array<table::RelationAccess*, 4> tables{&RELATE_CUSTFILE, &RELATE_CONTROL, &RELATE_PCJITEMS,
                                               &RELATE_STMNT};
  form.openTables(tables);
  form.run();
}
