// BROWSEINV_CAN and UPDATEINV_CAN: the cancelled jobs and one cancelled job. An operator
// bound to a branch sees only that branch's cancelled jobs once records are asked for.
#include "dictionary/library/glo.h"
#include "dictionary/reads/inv_can.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv_can.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/cancelled_jobs_filter.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/booking/windows/job_status_column.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Returns true when the client was found. The buffer is cleared first so that details of the
// client fetched before are not carried over.
bool fetchClient(const std::string& code) {
  CUSTFILE = {};
  CUSTFILE.CLIENT_CODE = code;
  return ACCESS_CUSTFILE.tryFetch(dict::CUSTFILE_Record::CODE_KEY) == 0;
}

// The list with its selection bar. The entries are bound to `sel` and `selBranch`, so typing
// changes only those; the rows change when "GetRecords" turns them into a condition and loads the
// list again.
class CancelledList : public ListWindow {
 public:
  using ListWindow::ListWindow;
  // These pointers are not owned. BROWSEINV_CAN sets them to its own locals before run(), and init
  // and getRecords use some of them without a null test.
  SqlList* rows = nullptr;
  FileDrop* branches = nullptr;
  Control *branchDrop = nullptr, *client = nullptr;
  booking::CancelledJobsSelection sel;
  // The branch entry works on this copy; it reaches `sel.branch` only when records are asked for.
  std::string selBranch;

  // The list shows the job, it never changes it: a change becomes a view.
  int callUpdate(int request) override {
    // Only a change is turned into a view; other requests, a delete among them, pass through as
    // they are.
    return ListWindow::callUpdate(request == request::Change ? request::View : request);
  }

 protected:
  // Takes over the operator's login branch before the window is first displayed, so the branch
  // entry opens with it filled in.
  int init() override {
    sel.loginBranch = GLO.LOGIN_BRANCH.clip();
    if (!sel.loginBranch.empty()) selBranch = sel.loginBranch;
    // Hiding affects only what is shown: selBranch keeps its value and still goes into the
    // selection.
    if (!(GLO.MULTI_BRANCH == "Y")) {
      window().hide(*branchDrop);
      window().hide(*window().find("BranchPrompt"));
    }
    const int level = ListWindow::init();
    if (branches) branches->attach(*this);  // the branches read again with every reset
    window().display();
    return level;
  }

  // Handles the selection bar's own controls, then displays the window again so that changed
  // values show. Controls not named here go to the base class, whose level is returned as it is.
  int takeAccepted(Control& c) override {
    if (branchDrop && c.id == branchDrop->id) {
      // An operator bound to a branch cannot move away from it: whatever was picked, the login
      // branch is put back.
      if (!sel.loginBranch.empty()) selBranch = sel.loginBranch;
    } else if (client && c.id == client->id) {
      // A client not on file opens the client selection; a chosen client replaces the
      // code, a cancelled one leaves the operator in the entry with the code as typed.
      std::string code = sel.client;
      // The look-up works on a copy, so the typed code changes only when a client was actually
      // chosen.
      const auto result = lookUpCode(svc::clientLookUp(), code);
      if (result == LookUpResult::Chosen) sel.client = code;
      if (result == LookUpResult::Cancelled) select(c);
    } else if (c.name == "GetRecords") {
      // When the entries cannot be taken, the list keeps its present rows and no new condition is
      // built.
      if (!takeEntries()) return Level::Notify;
      getRecords();
    } else if (c.name == "ClearSelection") {
      window().forgetRefused();
      // The branch and the rows on show are left alone; the emptied criteria take effect at the
      // next "GetRecords".
      sel.client.clear();
      sel.from = {};
      sel.to = {};
      sel.jobNo = 0;
    } else {
      return ListWindow::takeAccepted(c);
    }
    window().display();
    return Level::Benign;
  }

 private:
  // Builds the list condition from the criteria and loads the rows. The branch must be copied into
  // `sel` before the condition is built, or the selection would use the one from the previous
  // request.
  void getRecords() {
    sel.branch = selBranch;
    const auto condition = booking::cancelledJobsCondition(sel);
    if (!sel.loginBranch.empty()) selBranch = sel.loginBranch;
    // The condition above was built from the dates as typed. Only afterwards is a single date
    // copied to the blank one: with only a To Date of 5 March, From Date then shows 5 March too.
    // With a job number the dates stay as they are.
    if (sel.jobNo == 0) {
      if (sel.from.empty()) sel.from = sel.to;
      if (sel.to.empty()) sel.to = sel.from;
    }
    // With an empty condition the list is not loaded again and the earlier rows stay, though the
    // branch and dates above have already been updated.
    if (condition.empty()) return;
    rows->setWhere(condition);
    rows->load();
  }
};

// The form for one cancelled job, working on the row in the INV_CAN buffer. It adds the fetch of
// the job's client to the standard record form.
class CancelledForm : public RecordForm {
 public:
  CancelledForm(Window& w) : RecordForm("UpdateINV_CAN", w, RELATE_INV_CAN, FormStyle::B, "|INV_CAN|") {
    setActionWords("Adding a Job Record", "Changing a Job Record");
  }

 protected:
  // Fills CUSTFILE before the base class opens the form, because the client's name and phone are
  // shown from that buffer. A job without a client code clears it, so the client of a job viewed
  // earlier does not appear.
  int open() override {
    if (!INV_CAN.CLIENT_CODE.empty())
      fetchClient(INV_CAN.CLIENT_CODE.clip());
    else
      CUSTFILE = {};
    return RecordForm::open();
  }
};

}  // namespace

void UPDATEINV_CAN() {
  Window w("Cancelled Job Record", {0, 0, 420, 300});
  using R = vok::dict::INV_CAN_Record;
  FormFields f(w, ACCESS_INV_CAN, INV_CAN);
  f.entry(&R::JOB_NO, "@n13");
  f.entry(&R::BOOKED_VIA, "@s1");
  Control& first = f.entry(&R::CLIENT_CODE, "@s10");
  // A second field set on the client buffer, for display only; CancelledForm::open loads what it
  // shows.
  FormFields client(w, ACCESS_CUSTFILE, CUSTFILE);
  client.shown(&vok::dict::CUSTFILE_Record::NAME, "@s35");
  client.shown(&vok::dict::CUSTFILE_Record::PHONE, "@s20");
  f.entry(&R::JOB_DATE, "@d6");
  f.entry(&R::CON_NOTE, "@s8");
  f.entry(&R::REFERENCE, "@s20");
  f.entry(&R::CONTACT, "@s20");
  w.group("ServiceGroup", "Service Parameters");
  f.entry(&R::SERVICE, "@s10");
  f.entry(&R::ITEMS, "@n6");
  f.entry(&R::WEIGHT, "@n8.1");
  f.entry(&R::CUBIC, "@n8.3");
  w.group("PickupGroup", "Pickup Details");
  for (auto line : {&R::FR_LOC, &R::FR_DET1, &R::FR_DET2, &R::FR_DET3}) f.entry(line, "@s30");
  w.group("DeliveryGroup", "Delivery Details");
  for (auto line : {&R::TO_LOC, &R::TO_DET1, &R::TO_DET2, &R::TO_DET3}) f.entry(line, "@s30");
  f.entry(&R::BOOKED_BY, "@s12");
  w.string("CancelledHeading", "--- Cancelled Job ---");
  f.entry(&R::REASON_FOR_CANCELLATION, "@s60");
  f.entry(&R::CANCELLED_BY, "@s12");
  Control& ok = w.button("OK", "&OK");
  Control& exit = w.button("Exit", "&Exit");
  // Built after the controls, because it is given the addresses of the buttons and the first
  // field, and these must be set before run().
  CancelledForm form(w);
  form.setOkControl(&ok);
  form.setCancelControl(&exit);
  form.setFirstField(&first);
  form.run();
}

// Puts the window together in order of dependency: the controls, then the row source on the list
// control, then the browse on both. The objects are locals that refer to one another, so they must
// stay in scope until run() returns.
void BROWSEINV_CAN() {
  Window w("Cancelled Jobs File", {0, 0, 560, 300});
  // The criteria start with empty bindings because the variables behind them belong to the browse
  // object, which is created further down.
  Control& branch =
      ui::CriteriaFields(w).entry(ui::Criterion::dropList("BranchPrompt", "Branch", "SEL_BRANCH", Binding()));
  Control& client = ui::CriteriaFields(w).entry({"ClientPrompt", "Client", "SEL_CLIENT", Binding(), "@s10"});
  Control& from = ui::CriteriaFields(w).entry({"FromPrompt", "From Date", "FR_DATE", Binding(), "@d6"});
  Control& to = ui::CriteriaFields(w).entry({"ToPrompt", "To Date", "TO_DATE", Binding(), "@d6"});
  Control& jobNo = ui::CriteriaFields(w).entry({"JobPrompt", "Job No.", "SEL_JOB_NO", Binding(), "@n13"});
  declareSelectionBar(w);
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, {.edit = "&View Job Details", .remove = "Delete", .close = "Close"});
  SqlList rows(w, list, ACCESS_INV_CAN, "INVC");
  rows.addColumn("S", rows.addSelectField(&dict::INV_CAN_Record::STATUS), "@s1", 0, 'C');
  // Applies to the last column added, so it must directly follow the status column.
  booking::explainJobStatus(rows.model().columns.back(), "Job status when it was cancelled");
  rows.addColumn("Date", rows.addSelectField(&dict::INV_CAN_Record::JOB_DATE, dict::INV_CAN_Record::DATE_KEY),
                 "@d6");
  rows.addColumn("Client Code",
                 rows.addSelectField(&dict::INV_CAN_Record::CLIENT_CODE, dict::INV_CAN_Record::CLIENT_KEY),
                 "@s10");
  rows.addColumn("Reference", rows.addSelectField(&dict::INV_CAN_Record::REFERENCE), "@s10");
  rows.addColumn("Line/CN", rows.addSelectField(&dict::INV_CAN_Record::CON_NOTE), "@s8");
  rows.addColumn("Serv.", rows.addSelectField(&dict::INV_CAN_Record::SERVICE), "@s6");
  rows.addColumn("Items", rows.addSelectField(&dict::INV_CAN_Record::ITEMS), "@n6b");
  rows.addColumn("Weight", rows.addSelectField(&dict::INV_CAN_Record::WEIGHT), "@n8.1b");
  rows.addColumn("Cubic", rows.addSelectField(&dict::INV_CAN_Record::CUBIC), "@n8.3b");
  rows.addColumn("From", rows.addSelectField(&dict::INV_CAN_Record::FR_LOC), "@s30");
  rows.addColumn("To", rows.addSelectField(&dict::INV_CAN_Record::TO_LOC), "@s30");
  rows.addColumn("Job Chg.", rows.addSelectField(&dict::INV_CAN_Record::INV_CHG), "@n-10.2");
  rows.addColumn("GST", rows.addSelectField(&dict::INV_CAN_Record::GST_AMT), "@n-10.2");
  rows.addColumn("Job No.",
                 rows.addSelectField(&dict::INV_CAN_Record::JOB_NO, dict::INV_CAN_Record::JOB_NO_KEY),
                 "@n13");
  rows.addColumn("POD NAME", rows.addSelectField(&dict::INV_CAN_Record::POD_NAME), "@s20");
  // The list opens with jobs whose job date is today, not those cancelled today. getRecords
  // replaces this condition.
  rows.setWhere(table::eq(&dict::INV_CAN_Record::JOB_DATE, Date::today()));
  rows.setSort(1);
  rows.setLocator(locator, &clear);
  CancelledList browse("BrowseINV_CAN", w, RELATE_INV_CAN, rows, list);
  // The entries get their real variables here; this has to happen before run(), or what is typed
  // would not reach the selection.
  branch.binding = Binding::local(browse.selBranch);
  client.binding = Binding::local(browse.sel.client);
  from.binding = Binding::local(browse.sel.from);
  to.binding = Binding::local(browse.sel.to);
  jobNo.binding = Binding::local(browse.sel.jobNo);
  FileDrop branches(branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  browse.rows = &rows;
  browse.branches = &branches;
  browse.branchDrop = &branch;
  browse.client = &client;
  browse.setButtons(buttons);
  // The same function shows a single job; the browse asks it for a view where the list button asks
  // for a change.
  browse.setForm(UPDATEINV_CAN);
  browse.setDependencies("|INV_CAN|");
  browse.run();
}
