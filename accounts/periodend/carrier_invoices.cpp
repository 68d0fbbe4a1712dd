// BrowseINV_CARRINV, UpdateINV_CARRINV and UpdateINV_CARRINV_PAY: what outside carriers
// quoted for a job and the invoices they sent with their payments. The list adds up
// each line's invoices as it shows it; nothing stores totals.
#include <array>
#include <string>

#include "accounts/periodend/period_end_windows.h"
#include "dictionary/reads/inv_carrinv.h"
#include "dictionary/reads/inv_carrinv_pay.h"
#include "dictionary/tables/carrier.h"
#include "dictionary/tables/inv_carrinv.h"
#include "dictionary/tables/inv_carrinv_pay.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/open_relations.h"
#include "platform/table/row_read.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/look_up.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "warehouse/masters/master_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Ties a code field to the carrier table by its code key; when the operator has to choose,
// SelectCARRIER() gets what was typed.
LookUpTable carrierLookUp() {
  return {.access = ACCESS_CARRIER, .key = CARRIER.CODE_KEY, .selection = [](const std::string& typed) {
            SelectCARRIER(typed);
          }};
}

bool knownCarrier(const std::string& code) {
  if (clip(code).empty()) return false;
  return table::rowExists(ACCESS_CARRIER, dict::CARRIER_Record::CODE_KEY, {clip(code)}).found;
}

// What a job's carrier invoiced and was paid, from its invoice rows.
std::pair<std::string, std::string> invoiceTotals(std::uint32_t job, const std::string& carrier) {
  // COALESCE makes a line without invoices give 0 for both sums, shown as 0.00; a read that fails
  // shows the same figures. The list runs this query once for each row it fills.
  db::Statement st;
  if (!st.run("SELECT COALESCE(SUM(CARR_CHARGE), 0) AS CHARGED, COALESCE(SUM(AMOUNT_PAID), 0) AS PAID FROM "
              "inv_carrinv_pay WHERE "
              "JOB_NO = ? AND CARR_CODE = ?",
              {static_cast<long long>(job), clip(carrier)}) ||
      !st.fetch())
    return {"0.00", "0.00"};
  return {format(db::textOf(st, "CHARGED").value_or("0"), "@n-10.2"),
          format(db::textOf(st, "PAID").value_or("0"), "@n-10.2")};
}

// Form for one invoice of a carrier on a job. It relies on the INV_CARRINV buffer holding the
// parent line when a new invoice is started, which CarrierForm::invoiceButton() sees to.
class PaymentForm : public RecordForm {
 public:
  explicit PaymentForm(Window& w)
      : RecordForm("UpdateINV_CARRINV_PAY", w, RELATE_INV_CARRINV_PAY, FormStyle::B, "|INV_CARRINV_PAY|") {}

 protected:
  // Job and carrier are taken over from the parent line; the window shows both read-only, so the
  // operator cannot set them by hand.
  void primeFields() override {
    INV_CARRINV_PAY.JOB_NO = INV_CARRINV.JOB_NO;
    INV_CARRINV_PAY.CARR_CODE = INV_CARRINV.CARR_CODE.view();
  }
  // A new record has no number to show yet, so it gets "(New)"; the message for invoice 4711 ends
  // in "(4711)".
  std::string actionMessage() const override {
    const std::string words = RecordForm::actionMessage();
    if (request() == request::Insert) return words + "  (New)";
    return words + "  (" + INV_CARRINV_PAY.CARR_INV_NO.clip() + ")";
  }
};

// Form for one carrier's quote on a job, with the list of its invoices. Which invoices show
// depends on the job and carrier in the INV_CARRINV buffer, so showInvoices() runs after the form
// opens, after the carrier code is accepted and after each return from the payment window.
class CarrierForm : public RecordForm {
 public:
  CarrierForm(Window& w, std::uint32_t job, std::string carrier, SqlList& invoices, Control& code,
              std::array<Control*, 4> invoiceControls)
      : RecordForm("UpdateINV_CARRINV", w, RELATE_INV_CARRINV, FormStyle::B,
                   "|INV_CARRINV|INV_CARRINV|INV_CARRINV_PAY|INV_CARRINV_PAY|"),
        job_(job),
        carrier_(std::move(carrier)),
        invoices_(invoices),
        code_(code),
        invoiceControls_(invoiceControls) {}

 protected:
  // A job of 0 or a blank carrier means the caller gave none, and the field is left for the
  // operator.
  void primeFields() override {
    if (job_ != 0) INV_CARRINV.JOB_NO = job_;
    if (!clip(carrier_).empty()) INV_CARRINV.CARR_CODE = carrier_;
  }

  int open() override {
    if (request() == request::Change) code_.readOnly = true;  // part of the key
    // The base class goes first because showInvoices() filters by the record's job and carrier,
    // which have to be in the buffer by then.
    const int level = RecordForm::open();
    showInvoices();
    return level;
  }

  int takeAccepted(Control& c) override {
    if (c.name == "InvAdd" || c.name == "InvEdit" || c.name == "InvDelete") {
      invoiceButton(c.name);
      return Level::Notify;
    }
    // The base class takes the typed code in first; after that the filter sees the new carrier.
    const int level = RecordForm::takeAccepted(c);
    if (c.id == code_.id) showInvoices();
    return level;
  }

 private:
  // The invoices of the job and carrier on the form, usable only for a known carrier.
  void showInvoices() {
    invoices_.setWhere(
        table::eq(&dict::INV_CARRINV_PAY_Record::JOB_NO, static_cast<long long>(INV_CARRINV.JOB_NO)) &&
        table::eq(&dict::INV_CARRINV_PAY_Record::CARR_CODE, INV_CARRINV.CARR_CODE.clip()));
    invoices_.load();
    // Viewing shuts the invoice controls off altogether; otherwise they wait for a carrier that
    // exists, since a new invoice takes its carrier code from this record.
    const bool usable = request() != request::View && knownCarrier(INV_CARRINV.CARR_CODE.clip());
    for (Control* c : invoiceControls_)
      window().disable(
          *c, !usable,
          request() == request::View ? "The record is only viewed." : "Enter a known carrier code first.");
    window().display();
  }

  void invoiceButton(const std::string& name) {
    // The typed values are brought into the record first, as the carrier test and the payment form
    // both read it.
    window().updateAll();
    if (!knownCarrier(INV_CARRINV.CARR_CODE.clip())) return;
    if (name == "InvAdd") {
      (void)ACCESS_INV_CARRINV_PAY.tryPrimeRecord();  // defaults only; the form reports its own write
      GLOBALREQUEST = request::Insert;
    } else {
      // Without a selected row nothing happens, and GLOBALREQUEST is left as it was.
      if (!invoices_.fetchSelected()) return;
      GLOBALREQUEST = name == "InvEdit" ? request::Change : request::Delete;
    }
    // The form's record is a shared buffer whose entries may not be saved yet. The copy puts it
    // back as it was, whatever the payment window leaves there, and showInvoices() then filters by
    // the right job and carrier.
    const dict::INV_CARRINV_Record row = INV_CARRINV;
    UPDATEINV_CARRINV_PAY();
    INV_CARRINV = row;
    showInvoices();
  }

  std::uint32_t job_;
  std::string carrier_;
  SqlList& invoices_;
  Control& code_;
  std::array<Control*, 4> invoiceControls_;
};

struct Selection {
  long long job = 0;
  std::string carrier, invoiceNo;
  Date invoiceDate;
};

// List of carrier lines with search fields. The criteria are kept in sel_ and change the rows when
// the get button is accepted.
class CarrierList : public ListWindow {
 public:
  CarrierList(Window& w, SqlList& rows, Control& list, Selection& sel, Control& get, Control& clear)
      : ListWindow("BrowseINV_CARRINV", w, RELATE_INV_CARRINV, rows, list),
        rows_(rows),
        sel_(sel),
        get_(get),
        clear_(clear) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.id == clear_.id) {
      // Clearing empties the criteria but leaves the rows as they are until records are fetched
      // again.
      window().forgetRefused();
      sel_ = Selection{};
      window().display();
      return Level::Notify;
    }
    if (c.id != get_.id) return ListWindow::takeAccepted(c);
    // Entries must be in sel_ before applySelection() builds the filter, and the filter must be
    // set before reset() reads the rows.
    if (!takeEntries()) return Level::Notify;
    applySelection();
    reset(true);
    return Level::Notify;
  }

 private:
  // A job number wins over every other field; the invoice date and number choose the
  // lines that have such an invoice; nothing filled lists every line.
  void applySelection() {
    if (sel_.job != 0) {
      rows_.setWhere(table::eq(&dict::INV_CARRINV_Record::JOB_NO, sel_.job));
      return;
    }
    std::string where;
    std::vector<db::Param> p;
    // Condition and value are added together, so the question marks and p stay in step. Carrier C1
    // alone gives "CINV.CARR_CODE = ?" with one value; an invoice number as well adds " AND EXISTS
    // (...)" with a second.
    auto add = [&](const std::string& condition, db::Param value) {
      where += (where.empty() ? "" : " AND ") + condition;
      p.push_back(std::move(value));
    };
    // Left open at the end: each use adds its own test and the closing bracket. CINV is the alias
    // BROWSEINV_CARRINV() gives the list.
    const std::string invoice =
        "EXISTS (SELECT 1 FROM inv_carrinv_pay P WHERE P.JOB_NO = CINV.JOB_NO AND "
        "P.CARR_CODE = CINV.CARR_CODE AND ";
    if (!clip(sel_.carrier).empty()) add("CINV.CARR_CODE = ?", clip(sel_.carrier));
    if (!sel_.invoiceDate.empty()) add(invoice + "P.CARR_INV_DATE = ?)", sel_.invoiceDate.toSql());
    if (!clip(sel_.invoiceNo).empty()) add(invoice + "P.CARR_INV_NO = ?)", clip(sel_.invoiceNo));
    // Text: the invoice conditions look into another table (EXISTS), which the row-query kit does not say.
    rows_.setWhereText(where, p);
  }

  SqlList& rows_;
  Selection& sel_;
  Control& get_;
  Control& clear_;
};

}  // namespace

void UpdateINV_CARRINV(std::uint32_t job, const std::string& carrier) {
  Window w("Carrier Invoice", {0, 0, 400, 260});
  using R = dict::INV_CARRINV_Record;
  FormFields f(w, ACCESS_INV_CARRINV, INV_CARRINV);
  Control& jobEntry = f.entry(&R::JOB_NO, "@n10", "Job Number");
  Control& code = f.entry(&R::CARR_CODE, "@s10", "Carrier Code");
  f.entry(&R::CARR_QUOTE_AMT, "@n-10.2", "Amount Quoted");
  f.entry(&R::CARR_QUOTE_NO, "@s10", "Quote Number");
  f.entry(&R::NOTES, "@s100", "Notations");
  Control& list = w.list("InvoiceList");
  Control& add = w.button("InvAdd", "Add");
  Control& edit = w.button("InvEdit", "Edit");
  Control& remove = w.button("InvDelete", "Delete");
  SqlList invoices(w, list, ACCESS_INV_CARRINV_PAY, "CINVP");
  invoices.addColumn("Invoice No",
                     invoices.addSelectField(&dict::INV_CARRINV_PAY_Record::CARR_INV_NO,
                                             dict::INV_CARRINV_PAY_Record::JOB_NO_KEY),
                     "@s10");
  invoices.addColumn("Date", invoices.addSelectField(&dict::INV_CARRINV_PAY_Record::CARR_INV_DATE), "@d6");
  invoices.addColumn("Charge", invoices.addSelectField(&dict::INV_CARRINV_PAY_Record::CARR_CHARGE), "@n-10.2",
                     0, 'R');
  invoices.addColumn("Date Paid", invoices.addSelectField(&dict::INV_CARRINV_PAY_Record::DATE_PAID), "@d6");
  invoices.addColumn("Amount Paid", invoices.addSelectField(&dict::INV_CARRINV_PAY_Record::AMOUNT_PAID),
                     "@n-10.2", 0, 'R');
  invoices.addColumn("Notes", invoices.addSelectField(&dict::INV_CARRINV_PAY_Record::NOTES), "@s100");
  const FormButtons buttons = declareFormButtons(w);
  // Tables the form reads besides its own: the carriers for the look-up and the payments for the
  // list. opened stays in scope until form.run() is over.
  std::array<table::RelationAccess*, 2> lookups{&RELATE_CARRIER, &RELATE_INV_CARRINV_PAY};
  table::OpenRelations opened(lookups);
  // The list is passed with the three buttons, so all of them are shut off and opened together.
  CarrierForm form(w, job, carrier, invoices, code, {&list, &add, &edit, &remove});
  buttons.handTo(form);
  form.addLookUp(code, carrierLookUp());
  form.setFirstField(&jobEntry);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, buttons.ok, true);
  form.run();
}

void UPDATEINV_CARRINV_PAY() {
  Window w("Carrier Invoice Payment", {0, 0, 300, 200});
  using R = dict::INV_CARRINV_PAY_Record;
  FormFields f(w, ACCESS_INV_CARRINV_PAY, INV_CARRINV_PAY);
  f.entry(&R::JOB_NO, "@n10", "Job No:").readOnly = true;
  f.entry(&R::CARR_CODE, "@s10", "Carrier Code:").readOnly = true;
  Control& number = f.entry(&R::CARR_INV_NO, "@s10", "Invoice No:");
  f.entry(&R::CARR_INV_DATE, "@d6", "Invoice Date:");
  f.entry(&R::CARR_CHARGE, "@n-10.2", "Charge:");
  f.entry(&R::DATE_PAID, "@d6", "Date Paid:");
  f.entry(&R::AMOUNT_PAID, "@n-10.2", "Amount Paid:");
  f.entry(&R::NOTES, "@s100", "Notes:");
  const FormButtons buttons = declareFormButtons(w);
  PaymentForm form(w);
  buttons.handTo(form);
  form.setFirstField(&number);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, buttons.ok, true);
  form.run();
}

void BROWSEINV_CARRINV(const std::string& jobText) {
  // The job form passes its job number; the menu passes nothing (0: an empty list).
  long long job = 0;
  const std::string digits = clip(jobText);
  // Anything but one to ten digits leaves job at 0: blank, "12a" and "-5" all do, and std::stoll()
  // is never given text it would throw on.
  if (!digits.empty() && digits.size() <= 10 && digits.find_first_not_of("0123456789") == std::string::npos)
    job = std::stoll(digits);
  Selection sel;
  Window w("Carrier Invoices", {0, 0, 460, 260});
  ui::CriteriaFields(w).entries(
      {{"SEL_JOB_NO:Prompt", "Job Number", "SEL_JOB_NO", Binding::local(sel.job), "@n10b"},
       {"SEL_CARR_CODE:Prompt", "Carrier Code", "SEL_CARR_CODE", Binding::local(sel.carrier, 10), "@s10"},
       {"SEL_INV_DATE:Prompt", "Invoice Date", "SEL_INV_DATE", Binding::local(sel.invoiceDate), "@d6b"},
       {"SEL_INV_NO:Prompt", "Invoice Number", "SEL_INV_NO", Binding::local(sel.invoiceNo, 10), "@s10"}});
  const SelectionBar bar = declareSelectionBar(w, {.clear = ClearButton::Text});
  Control& get = bar.getRecords;
  Control& clearSelection = *bar.clear;
  Control& list = w.list("List");
  auto [locator, clearLocator] = declareLocator(w);
  auto buttons = declareListButtons(w, {.add = "Add", .edit = "Edit", .remove = "Delete", .close = "Close"});
  // The alias must stay CINV, as applySelection() writes it into its SQL.
  SqlList rows(w, list, ACCESS_INV_CARRINV, "CINV");
  rows.addColumn("Job Number",
                 rows.addSelectField(&dict::INV_CARRINV_Record::JOB_NO, dict::INV_CARRINV_Record::JOB_NO_KEY),
                 "@n10", 0, 'R');
  rows.addColumn("Carrier", rows.addSelectField(&dict::INV_CARRINV_Record::CARR_CODE), "@s10");
  rows.addColumn("Quote No.", rows.addSelectField(&dict::INV_CARRINV_Record::CARR_QUOTE_NO), "@s10");
  rows.addColumn("Amt. Quoted", rows.addSelectField(&dict::INV_CARRINV_Record::CARR_QUOTE_AMT), "@n-10.2", 0,
                 'R');
  rows.addComputedColumn("Total Charge", 0, 'R');
  rows.addComputedColumn("Total Paid", 0, 'R');
  rows.addColumn("Notes", rows.addSelectField(&dict::INV_CARRINV_Record::NOTES), "@s100");
  // The totals are worked out as each row is filled, from the job and carrier of its own record.
  // Cells count from 0 in the order the columns were added, so 4 and 5 are Total Charge and Total
  // Paid; a column put in before them shifts both numbers.
  rows.onRow = [](ListRow& row, const void* record) {
    const auto* r = static_cast<const dict::INV_CARRINV_Record*>(record);
    const auto [charged, paid] = invoiceTotals(r->JOB_NO, r->CARR_CODE.clip());
    row.cells[4].text = charged;
    row.cells[5].text = paid;
  };
  rows.setWhere(
      table::eq(&dict::INV_CARRINV_Record::JOB_NO, job));  // job 0 (from the menu): nothing until asked
  rows.setLocator(locator, &clearLocator);
  CarrierList browse(w, rows, list, sel, get, clearSelection);
  browse.setButtons(buttons);
  // The form gets the job this browse was opened for, not the one typed in the search field;
  // opened from the menu that is 0, and the job number is left to the operator.
  browse.setForm([job] { UpdateINV_CARRINV(static_cast<std::uint32_t>(job), INV_CARRINV.CARR_CODE.clip()); });
  // The payment table is named too, because the two totals come from its rows.
  browse.setDependencies("|INV_CARRINV|INV_CARRINV_PAY|");
  protectByButtons(browse, buttons);
  browse.run();
}
