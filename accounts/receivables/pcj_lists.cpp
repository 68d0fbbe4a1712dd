// BrowsePCJFILE and BrowsePCJFILEclient: the receipts, credit notes and credit journals
// of every client (add, edit, delete) or of one client (view). Both start on the
// current period's entries; "&Get Records" selects by dates, numbers, client and status.
// Deleting reverses an entry's posting, so Add, Edit and Delete need the form's
// "Update" right and are disabled without it.
#include <string>
#include <vector>

#include "accounts/receivables/receivables_windows.h"
#include "dictionary/reads/pcjfile.h"
#include "dictionary/tables/pcjfile.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The dropped list offers these texts and statusCode compares the chosen one with them letter for
// letter, so a text changed here must change there too; one that matches nothing would select
// every status.
const std::vector<std::string> kStatuses{"Current Period", "Partially Allocated", "Future", "All"};

// The status choice as a condition; empty for "All".
std::string statusCode(const std::string& choice) {
  if (choice == "Current Period") return "NEW";
  if (choice == "Partially Allocated") return "NA";
  if (choice == "Future") return "FUT";
  return {};
}

// One class serves both lists: an empty client_ means the general list, a filled one ties each
// condition built here to that client. The window's entry fields are bound to the public members,
// so getRecords reads what was typed without asking the controls.
class EntryList : public ListWindow {
 public:
  EntryList(Window& w, SqlList& rows, Control& list, std::string client, std::string procedure)
      : ListWindow(std::move(procedure), w, RELATE_PCJFILE, rows, list),
        sql_(rows),
        client_(std::move(client)) {}

  // An empty date or a record number of 0 means "not given". getRecords writes the missing end of
  // a range back here, so the window then shows the range that was used.
  Date frDate, toDate;
  std::uint32_t frRecNo = 0, toRecNo = 0;
  std::string selClient, selStatus = "Current Period";
  // Null until runList sets them, which is why takeAccepted tests each pointer before comparing
  // ids.
  Control* get = nullptr;
  Control* clear = nullptr;
  Control* print = nullptr;
  // Stays empty in a client's list, where applyPostingRight then has nothing to disable.
  std::vector<Control*> writing;  // Add, Edit, Delete

  // Only sets the condition and loads nothing, so it has to run before the list does. It matches
  // what "Get Records" selects with untouched criteria.
  void startCondition() {
    if (client_.empty())
      sql_.setWhere(table::eq(&dict::PCJFILE_Record::STATUS, "NEW"));
    else
      sql_.setWhere(table::eq(&dict::PCJFILE_Record::CLIENT_CODE, client_) &&
                    table::eq(&dict::PCJFILE_Record::STATUS, "NEW"));
  }

  // Asks for the right again at the moment of the request, so Insert, Change and Delete are
  // refused however they were reached, not just by a disabled button. A view request passes
  // without the right.
  int callUpdate(int req) override {
    if ((req == request::Insert || req == request::Change || req == request::Delete) && !mayPost())
      return response::Cancelled;
    if (req != request::Insert) return ListWindow::callUpdate(req);
    // The form numbers a new entry from the counter; the list primes nothing.
    PCJFILE = dict::PCJFILE_Record{};
    GLOBALREQUEST = request::Insert;
    UpdatePCJFILE();
    // Copied before the reload, so the caller gets the form's own answer even if the global is
    // written again. A cancelled form leaves the rows as they are.
    const int answer = GLOBALRESPONSE;
    if (answer == response::Completed) {
      rows().reselectBuffer();
      rows().load();
    }
    return answer;
  }

 protected:
  int takeEvent(const Event& e) override {
    // The right is read afresh at each return to the window, so one granted or withdrawn meanwhile
    // shows on the buttons.
    if (e.kind == EventKind::GainFocus) applyPostingRight();
    return ListWindow::takeEvent(e);
  }

  int open() override {
    applyPostingRight();
    return ListWindow::open();
  }

  // The window's own buttons are handled here and end with Notify; every other control goes on to
  // ListWindow.
  int takeAccepted(Control& c) override {
    if (get && c.id == get->id) {
      // When the entries are not accepted, the list keeps its present condition and rows.
      if (!takeEntries()) return Level::Notify;
      getRecords();
      return Level::Notify;
    }
    if (print && c.id == print->id) {
      window().updateAll();
      // The note is printed from the record buffer, so the selected row must be fetched into
      // PCJFILE first; with no selection or a failed fetch nothing is printed.
      if (rows().hasSelection() && rows().fetchSelected()) ClientCreditAdjustmentParams(PCJFILE.REC_NO);
      window().display();
      return Level::Notify;
    }
    // Puts the criteria back to their starting values but leaves the rows alone: the list changes
    // at the next "Get Records".
    if (clear && c.id == clear->id) {
      window().forgetRefused();
      frDate = toDate = Date();
      frRecNo = toRecNo = 0;
      selClient.clear();
      selStatus = "Current Period";
      window().display();
      return Level::Notify;
    }
    return ListWindow::takeAccepted(c);
  }

 private:
  // Tests bit 1 of the rights mask: 2 (binary 10) shifts to 1 and allows, 5 (binary 101) shifts to
  // 2, whose lowest bit is 0, and refuses.
  static bool mayPost() { return (rightsProvider().allowed("UpdatePCJFILE") >> 1) & 1u; }

  void applyPostingRight() {
    const bool may = mayPost();
    for (Control* c : writing)
      window().disable(*c, !may, "Your login does not have the right \"Update\" of receipts and credits.");
  }

  // Builds a whole new condition from the criteria at each press, so nothing of the starting
  // condition or an earlier selection remains.
  void getRecords() {
    using PCJ = dict::PCJFILE_Record;
    table::Where<PCJ> where;
    if (!client_.empty()) {
      where = table::eq(&PCJ::CLIENT_CODE, client_);
    } else {
      // A single number selects one record: 120 with no upper end becomes 120 to 120. After these
      // two lines both are zero or neither is, so testing one is enough below.
      if (frRecNo != 0 && toRecNo == 0) toRecNo = frRecNo;
      if (toRecNo != 0 && frRecNo == 0) frRecNo = toRecNo;
      if (frRecNo != 0) {
        where = where && table::ge(&PCJ::REC_NO, frRecNo) && table::le(&PCJ::REC_NO, toRecNo);
      }
    }
    // One date given: a single day. The client list with neither shows today as its
    // "To Date" (taken by the next press) and selects no dates.
    bool dated = true;
    if (frDate.empty() && toDate.empty()) {
      dated = false;
      // Set after dated became false, so this press is not limited by it. On the next press From
      // Date is still empty, takes today from here, and the list narrows to today's entries.
      if (!client_.empty()) toDate = Date::today();
    } else if (toDate.empty()) {
      toDate = frDate;
    } else if (frDate.empty()) {
      frDate = toDate;
    }
    if (dated) {
      where = where && table::ge(&PCJ::TRAN_DATE, frDate) && table::le(&PCJ::TRAN_DATE, toDate);
    }
    // Matches the beginning of the code: "AB" finds AB, AB1 and ABC. Blanks alone count as no
    // entry.
    if (client_.empty() && !clip(selClient).empty()) {
      where = where && table::startsWith(&PCJ::CLIENT_CODE, clip(selClient));
    }
    const std::string status = statusCode(selStatus);
    if (!status.empty()) {
      where = where && table::eq(&PCJ::STATUS, status);
    }
    // Reached when the status is "All" and no other criterion is given. A client's list cannot get
    // here, since its condition holds at least the client.
    if (client_.empty() && where.empty()) {
      message("Please enter selection parameters otherwise result set may be too large.", "Information",
              Icon::Exclamation);
      return;
    }
    sql_.setWhere(where);
    sql_.load();
    // Shows the range ends that were filled in above.
    window().display();
  }

  SqlList& sql_;
  std::string client_;
};

// The controls are declared with empty bindings because EntryList needs the window, rows and list
// first; they are bound once it exists. Everything is local, so it lives just as long as
// browse.run() does.
void runList(const std::string& client) {
  const bool general = client.empty();
  Window w("Payments/Credit Notes/Credit Journals", {0, 0, 560, 280});
  w.designedHeight = 280;
  Control& frDate =
      ui::CriteriaFields(w).entry({"FR_DATE:Prompt", "From Date", "FR_DATE", Binding(), "@d6b"});
  Control& toDate = ui::CriteriaFields(w).entry({"TO_DATE:Prompt", "To Date", "TO_DATE", Binding(), "@d6b"});
  // Null in a client's list, so they may be used only where general is true.
  Control* frRecNo = nullptr;
  Control* toRecNo = nullptr;
  Control* selClient = nullptr;
  if (general) {
    frRecNo = &ui::CriteriaFields(w).entry(
        {"FR_REC_NO:Prompt", "From Record No.", "FR_REC_NO", Binding(), "@n_10b"});
    toRecNo =
        &ui::CriteriaFields(w).entry({"TO_REC_NO:Prompt", "To Record No.", "TO_REC_NO", Binding(), "@n_10b"});
    selClient =
        &ui::CriteriaFields(w).entry({"SEL_CLIENT:Prompt", "Client", "SEL_CLIENT", Binding(), "@s10"});
  }
  Control& status = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("SEL_STATUS:Prompt", "Status", "SEL_STATUS", Binding(), kStatuses));
  const SelectionBar bar = declareSelectionBar(w);
  Control& get = bar.getRecords;
  Control& clearSelection = *bar.clear;
  Control& list = w.list("List");
  auto [locator, clearLocator] = declareLocator(w, "@s20");
  Control& print = w.button("PrintAdjustment", "&Print Adjustment Note");
  // The general list writes, a client's only views; Close shows no text in both.
  const ListWindow::Buttons buttons =
      general ? declareListButtons(w, {.remove = "Delete", .close = {}, .closeWithoutText = true})
              : declareListButtons(w, {.add = {},
                                       .edit = {},
                                       .remove = {},
                                       .close = {},
                                       .view = "&View",
                                       .closeWithoutText = true});

  SqlList rows(w, list, ACCESS_PCJFILE, "PCJ");
  rows.addColumn("Client Code",
                 rows.addSelectField(&dict::PCJFILE_Record::CLIENT_CODE, dict::PCJFILE_Record::CLIENT_KEY),
                 "@s10", 44);
  rows.addColumn("Date",
                 rows.addSelectField(&dict::PCJFILE_Record::TRAN_DATE, dict::PCJFILE_Record::DATE_KEY),
                 "@d5-", 36);
  rows.addColumn("Type", rows.addSelectField(&dict::PCJFILE_Record::TYPE), "@s3", 20);
  // back() is the column added last, so the meanings must be set right after their own addColumn.
  rows.model().columns.back().meanings = pcj::kEntryTypeMeanings;
  rows.addColumn("Status", rows.addSelectField(&dict::PCJFILE_Record::STATUS), "@s3", 20);
  rows.model().columns.back().meanings = pcj::kEntryStatusMeanings;
  rows.addColumn("Reference", rows.addSelectField(&dict::PCJFILE_Record::REFERENCE), "@s10", 44);
  rows.addColumn("Details", rows.addSelectField(&dict::PCJFILE_Record::DETAILS), "@s20", 80);
  rows.addColumn("Amount", rows.addSelectField(&dict::PCJFILE_Record::AMOUNT), "@n-12.2", 48, 'R');
  rows.addColumn("Unallocated", rows.addSelectField(&dict::PCJFILE_Record::UNALLOC_AMT), "@n-12.2", 48, 'R');
  rows.addColumn("Name on Cheque", rows.addSelectField(&dict::PCJFILE_Record::CHQ_NAME), "@s30", 100);
  rows.addColumn("Bank", rows.addSelectField(&dict::PCJFILE_Record::CHQ_BANK), "@s12", 48);
  rows.addColumn("Branch", rows.addSelectField(&dict::PCJFILE_Record::CHQ_BRANCH), "@s12", 48);
  rows.addColumn("Deposit No.",
                 rows.addSelectField(&dict::PCJFILE_Record::BANK_DEPOSIT, dict::PCJFILE_Record::BANK_DEP),
                 "@s6", 28);
  rows.addColumn("Record No.",
                 rows.addSelectField(&dict::PCJFILE_Record::REC_NO, dict::PCJFILE_Record::REC_KEY), "@n13",
                 44, 'R');
  // Counted from 0 in the order of the addColumn calls, 12 is Record No. and 1 is Date; adding or
  // moving a column shifts these numbers.
  rows.setSort(general ? 12 : 1);
  rows.setLocator(locator, &clearLocator);

  EntryList browse(w, rows, list, client, general ? "BrowsePCJFILE" : "BrowsePCJFILEclient");
  frDate.binding = Binding::local(browse.frDate);
  toDate.binding = Binding::local(browse.toDate);
  if (general) {
    frRecNo->binding = Binding::local(browse.frRecNo);
    toRecNo->binding = Binding::local(browse.toRecNo);
    selClient->binding = Binding::local(browse.selClient, 10);
    browse.writing = {buttons.insert, buttons.change, buttons.remove};
  }
  // The length must hold the longest choice: "Partially Allocated" has 19 characters.
  status.binding = Binding::local(browse.selStatus, 20);
  browse.get = &get;
  browse.print = &print;
  browse.clear = &clearSelection;
  // Has to precede run(), or a client's list would start without its limit to that client.
  browse.startCondition();
  browse.setButtons(buttons);
  browse.setForm(UpdatePCJFILE);
  browse.setDependencies(vok::pcj::kRefreshList);
  browse.run();
}

}  // namespace

void BrowsePCJFILE() { runList({}); }
// The code is clipped before it is compared for equality; runList takes an empty one as the
// general list.
void BrowsePCJFILEclient(std::string_view clientCode) { runList(clip(clientCode)); }
void BROWSEPCJFILE() { BrowsePCJFILE(); }
void BROWSEPCJFILECLIENT(std::string_view clientCode) { BrowsePCJFILEclient(clientCode); }
