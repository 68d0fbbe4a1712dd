// ViewWarehouseChargesSelect, ViewWarehouseCharges and UpdateWAREHOUSE_CHARGES: finding,
// checking and correcting warehouse charges before the invoice run bills them. Charges
// the system wrote and charges already in an invoice run are looked at, not changed.
#include "warehouse/charges/charges_windows.h"

#include <functional>

#include "dictionary/reads/custfile.h"
#include "dictionary/reads/orders.h"
#include "dictionary/reads/warehouse_charges.h"
#include "dictionary/reads/warehouse_serv.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/warehouse_charges.h"
#include "dictionary/tables/warehouse_rates.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/rights.h"
#include "services/settings/company_row.h"
#include "warehouse/charges/charge_rules.h"
#include "warehouse/charges/charge_writer.h"
#include "warehouse/masters/client_chain.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/windows/guarded_form.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The comparison is exact, including case, so these names must match the service codes of the
// stored charges letter for letter.
bool systemCharge(const std::string& service) {
  for (const char* s :
       {"Pallet In", "Pallet Out", "Unit In", "Unit Out", "Pallet Storage", "Unit Storage", "Storage Charge"})
    if (service == s) return true;
  return false;
}

// Written by the system, taken into an invoice run, or billed: not to be changed or
// deleted by hand.
bool locked(const dict::WAREHOUSE_CHARGES_Record& c) {
  // One of the three conditions is enough: a charge with a status but no invoice date is already
  // locked.
  return systemCharge(c.SERVICE_CODE.clip()) || c.INVOICE_DATE.value() != 0 || !c.STATUS.empty();
}

using vok::wh::decimalOf;

// The form works on the global WAREHOUSE_CHARGES record plus one figure that is no column of it,
// the charge without fuel. open() derives that figure and notes the starting entries,
// takeAccepted() recomputes what depends on a changed entry, and takeCompleted() puts charge and
// fuel together again before the base class completes the form.
class ChargeForm : public vok::wh::GuardedForm {
 public:
  struct Fields {
    Control& client;
    Control& service;
    Control& date;
    Control& quantity;
    Control& charge;
    std::vector<Control*> pricing;  // locked with OK on a locked charge
    Control& ok;
  };
  // `exFuel` is held by reference and shared with the charge entry on the window, so the caller's
  // variable must outlive the form.
  ChargeForm(Window& w, Fields f, std::uint32_t orderId, Decimal& exFuel)
      : GuardedForm("UpdateWAREHOUSE_CHARGES", w, RELATE_WAREHOUSE_CHARGES, FormStyle::A,
                    "|WAREHOUSE_CHARGES|WAREHOUSE_CHARGES|"),
        f_(std::move(f)),
        orderId_(orderId),
        exFuel_(exFuel) {
    addCapitals(f_.client);
    addCapitals(f_.service);
    // The client must name a warehouse client; checked as it is left and again on OK.
    addLookUp(f_.client, vok::wh::warehouseClientLookUp(true), ui::LookUpWhen::AlsoOnOk);
    // The guard gives a reason for a locked charge and an empty string for one that may be
    // deleted.
    deleteGuard = [] {
      return locked(WAREHOUSE_CHARGES)
                 ? std::string(
                       "This charge was written by the system or has been invoiced; it cannot be deleted.")
                 : std::string();
    };
  }

 protected:
  // A charge is billed by its date: a new one is dated today unless its caller dated it.
  void primeFields() override {
    // The order number is zero when the charge is added from a selection and not from one order.
    WAREHOUSE_CHARGES.ORDER_ID = orderId_;
    if (WAREHOUSE_CHARGES.CHARGE_DATE.empty()) WAREHOUSE_CHARGES.CHARGE_DATE = Date::today();
  }

  // The base class opens first; after that the client, the ex-fuel figure and the locks are set
  // from the record, and the window is displayed last so that it shows them all.
  int open() override {
    const int level = GuardedForm::open();
    if (orderId_ != 0) {
      dict::ORDERS_Record order;
      if (dict::readRow(order, orderId_)) {
        // The order supplies the client, and also the client's client and delivery point that
        // price() needs to find a specific rate. Without an order those two stay blank, and only
        // rates with both codes blank can match.
        WAREHOUSE_CHARGES.CUSTFILE_CODE = order.CUSTFILE_CODE.clip();
        clientsClient_ = order.CUST_CLIENT_CODE.clip();
        point_ = order.CUST_CLIENT_CLIENT_CODE.clip();
        window().disable(f_.client, "The charge belongs to its order's client.");
      }
    }
    // CHARGE_AMT is stored with fuel included: a charge of 110.00 with a surcharge of 10.00 shows
    // as 100.00 in the entry.
    exFuel_ = WAREHOUSE_CHARGES.CHARGE_AMT.value() - WAREHOUSE_CHARGES.FUEL_SURCHARGE_AMT.value();
    // A stored charge's service was chosen when the charge was entered: OK on the charge
    // as it stands asks for no rate.
    if (request() == request::Change) rateService_ = WAREHOUSE_CHARGES.SERVICE_CODE.clip();
    // The figures must be noted after exFuel_ is set, because OK's pass compares the entries with
    // them to see what has changed.
    takeFigures();
    if (locked(WAREHOUSE_CHARGES)) {
      // An invoiced charge of a system service gives the invoice as the reason, since that test
      // comes first.
      const char* why = WAREHOUSE_CHARGES.INVOICE_DATE.value() != 0 || !WAREHOUSE_CHARGES.STATUS.empty()
                            ? "The charge has been invoiced: it can no longer be changed."
                            : "The system computes this charge: it cannot be changed by hand.";
      // Every entry in `pricing` gets the same reason, and OK is disabled with them, so a locked
      // charge can be looked at but not saved.
      for (Control* c : f_.pricing) window().disable(*c, why);
      window().disable(f_.ok, why);
    } else if (!WAREHOUSE_CHARGES.CUSTFILE_CODE.empty() && request() != request::Insert) {
      // This is reached only when the stored charge has a client; one without a client can still
      // be given one.
      window().disable(f_.client, "A stored charge keeps its client.");
    }
    window().display();
    return level;
  }

  // The figures follow the entry the operator changed: a quantity prices the charge
  // again, a charge or a date works out GST again. OK's pass over every entry changes
  // nothing the operator did not change since, so that a charge, fuel surcharge or GST
  // typed by hand is saved as it shows.
  int takeAccepted(Control& c) override {
    // The base class goes first, and a level other than Benign ends the handling here, before an
    // entry it did not accept can price anything.
    const int level = GuardedForm::takeAccepted(c);
    if (level != Level::Benign || request() == request::View) return level;
    auto& w = WAREHOUSE_CHARGES;
    // True while OK passes over all the entries, false when the operator has just left this one.
    const bool again = acceptingAll();
    if (c.id == f_.quantity.id && !locked(w)) {
      // If the rate gave 100.00 for a quantity of 10 and the operator typed 80.00 over it, OK's
      // pass finds the quantity still 10 and leaves the 80.00 alone.
      if (again && w.CHARGE_QTY == taken_.quantity) return level;
      price();
    } else if (c.id == f_.charge.id) {
      if (again && exFuel_ == taken_.exFuel) return level;
      // A typed charge keeps the fuel surcharge as it stands: 100.00 typed beside a surcharge of
      // 5.00 makes CHARGE_AMT 105.00, and GST follows from that total.
      w.CHARGE_AMT = exFuel_ + w.FUEL_SURCHARGE_AMT.value();
      applyGst();
    } else if (c.id == f_.date.id && !locked(w)) {
      if (again && w.CHARGE_DATE == taken_.date) return level;
      applyGst();  // the rate of GST goes by the charge date
    } else if (c.id == f_.service.id) {
      const std::string typed = w.SERVICE_CODE.clip();
      // rateService_ is the service last settled by a stored charge, a picked rate or price().
      // While the entry still holds it, the rate list is not opened again, neither on leaving the
      // entry nor in OK's pass.
      if (typed != rateService_) {
        // The request travels to the rate list in GLOBALREQUEST and the outcome comes back in
        // GLOBALRESPONSE, so the request must be set immediately before the call.
        GLOBALREQUEST = static_cast<std::uint8_t>(request::Select);
        SelectWAREHOUSE_RATES(w.CUSTFILE_CODE.clip(), typed);
        // Without a completed choice the operator is sent back to the service entry, and
        // rateService_ stays as it was, so the list opens again next time.
        if (GLOBALRESPONSE != response::Completed) {
          select(c);
          return Level::Notify;
        }
        // The code comes from the picked rate row, which may be for another service than the one
        // typed.
        w.SERVICE_CODE = WAREHOUSE_RATES.SERVICE_CODE.view();
        rateService_ = WAREHOUSE_RATES.SERVICE_CODE.clip();
      }
      // Only a blank description is filled in, so words typed by the operator survive a change of
      // service. A failed read is reported but does not hold up the entry, and a service that is
      // not found leaves the description blank.
      if (!w.SERVICE_CODE.empty() && w.DESCR.empty()) {
        dict::WAREHOUSE_SERV_Record service;
        const auto read = dict::readRow(service, w.SERVICE_CODE.clip());
        if (read.failed)
          message("SQL error: in statement to retrieve warehouse service description", "Error", Icon::Error);
        else if (read.found)
          w.DESCR = service.SERVICE_DESCR.clip();
      }
    } else {
      // Other entries, the fuel surcharge and GST among them, trigger no recalculation here and
      // leave the noted figures as they were.
      return level;
    }
    // The new state becomes the one to compare with. Without this, OK's pass would take a change
    // that was already handled for a new one and overwrite figures typed since.
    takeFigures();
    window().display();
    return level;
  }

  int takeCompleted() override {
    // The test looks at the record as it is now, so a new charge whose service has become one of
    // the system's own, such as "Pallet In", is refused here although it was not locked when the
    // form opened.
    if ((request() == request::Insert || request() == request::Change) && locked(WAREHOUSE_CHARGES)) {
      message("This charge was written by the system or has been invoiced; it cannot be changed.", "Warning");
      return Level::Notify;
    }
    // The invoice run takes charges up to its run date: one without a date is never billed.
    if ((request() == request::Insert || request() == request::Change) &&
        WAREHOUSE_CHARGES.CHARGE_DATE.empty()) {
      message("Enter the charge date: a charge without a date is never invoiced.", "Warning",
              Icon::Exclamation);
      // The operator is put on the date entry, and Notify keeps the charge from being completed.
      select(f_.date);
      return Level::Notify;
    }
    // The charge is stored with the fuel surcharge the form shows, typed or worked out.
    if (request() == request::Insert || request() == request::Change)
      WAREHOUSE_CHARGES.CHARGE_AMT = exFuel_ + WAREHOUSE_CHARGES.FUEL_SURCHARGE_AMT.value();
    // The base class must come last: a surcharge typed by hand changes CHARGE_AMT only in the sum
    // above, and the record has to hold that sum before it is completed.
    return GuardedForm::takeCompleted();
  }

 private:
  // The most specific rate of the client for the service prices the quantity, with the
  // fuel levy when the rate carries it, and GST.
  void price() {
    auto& w = WAREHOUSE_CHARGES;
    db::Statement st;
    // A blank client's client or delivery point on a rate stands for any. Descending order puts
    // filled codes before blank ones, so a rate for the delivery point comes before one for the
    // client's client, and that before the client's general rate; only the first row is fetched.
    if (!st.run("SELECT RATE_1, CHANGE_DATE, RATE_2, CHARGE_FUEL_LEVY, SERVICE_CODE FROM warehouse_rates "
                "WHERE CUSTFILE_CODE = ? AND (CUST_CLIENT_CODE = '' OR CUST_CLIENT_CODE = ?) AND "
                "(CUST_CLIENT_CLIENT_CODE = '' OR CUST_CLIENT_CLIENT_CODE = ?) AND SERVICE_CODE = ? "
                "ORDER BY CUST_CLIENT_CLIENT_CODE DESC, CUST_CLIENT_CODE DESC",
                {w.CUSTFILE_CODE.clip(), clientsClient_, point_, w.SERVICE_CODE.clip()})) {
      message("SQL error: in statement to retrieve rate records", "Error", Icon::Error);
      return;
    }
    // With no matching rate the quantity is accepted and the charge, surcharge and GST stay as
    // they were.
    if (!st.fetch()) return;
    // Noting the service here keeps the service entry from asking for a rate that has just been
    // found.
    rateService_ = clip(db::textOf(st, "SERVICE_CODE").value_or(""));
    const Date change = Date::fromSql(db::textOf(st, "CHANGE_DATE").value_or(""));
    // The second rate starts the day after CHANGE_DATE: with a change on 1 July, a charge of 1
    // July still takes RATE_1 and one of 2 July takes RATE_2.
    const Decimal rate = w.CHARGE_DATE > change ? decimalOf(st, "RATE_2") : decimalOf(st, "RATE_1");
    // A rate of 3.50 for a quantity of 12 makes exFuel_ 42.00; with a surcharge of 4.20,
    // CHARGE_AMT becomes 46.20, and GST is worked out on the 46.20.
    exFuel_ = vok::wh::money(rate * Decimal(static_cast<long long>(w.CHARGE_QTY)));
    // Cleared first, so that a surcharge from an earlier pricing does not remain when this rate
    // carries no levy.
    w.FUEL_SURCHARGE_AMT = 0;
    if (clip(db::textOf(st, "CHARGE_FUEL_LEVY").value_or("")) == "Y")
      w.FUEL_SURCHARGE_AMT = vok::wh::percentOf(exFuel_, fuelPercent());
    w.CHARGE_AMT = exFuel_ + w.FUEL_SURCHARGE_AMT.value();
    applyGst();
    window().display();
  }

  // Combines the company's fuel rates with the client's own percentages and flag for the date of
  // the charge. If either record cannot be read the percentage is zero, and the charge is priced
  // without fuel.
  Decimal fuelPercent() {
    dict::CUSTFILE_Record client;
    dict::CONTROL_Record company;
    if (!dict::readRow(client, WAREHOUSE_CHARGES.CUSTFILE_CODE.clip()) || !readCompanyRow(company))
      return Decimal();
    // The values are matched to the members by position, the company's five first and then the
    // client's three, so the order here must follow FuelRates.
    vok::wh::FuelRates r{company.FUEL_RATE1_BEFORE_SWITCH.value(), company.FUEL_RATE1_AFTER_SWITCH.value(),
                         company.FUEL_RATE2_BEFORE_SWITCH.value(), company.FUEL_RATE2_AFTER_SWITCH.value(),
                         company.FUEL_PERCENT_SWITCH_DATE,         client.FUEL_PERCENT_BEFORE_SWITCH.value(),
                         client.FUEL_PERCENT_AFTER_SWITCH.value(), client.FUEL_PERCENT_SWITCH_DATE};
    return vok::wh::fuelPercent(r, client.FUEL_SURCHARGE_FLAG.view(), WAREHOUSE_CHARGES.CHARGE_DATE);
  }

  // Works from CHARGE_AMT, which includes fuel, so that amount has to be set before the call. If
  // the rates cannot be read, GST keeps its previous value.
  void applyGst() {
    if (const auto gst = vok::wh::readGstRates())
      WAREHOUSE_CHARGES.GST_AMT =
          vok::wh::gstAmount(*gst, WAREHOUSE_CHARGES.CHARGE_DATE, WAREHOUSE_CHARGES.CHARGE_AMT.value());
  }

  // The entries that work the figures out, as the form last took them.
  void takeFigures() { taken_ = {WAREHOUSE_CHARGES.CHARGE_QTY, exFuel_, WAREHOUSE_CHARGES.CHARGE_DATE}; }

  Fields f_;
  std::uint32_t orderId_;
  Decimal& exFuel_;
  // Quantity, ex-fuel charge and date are compared in OK's pass; the service has its own marker in
  // rateService_.
  struct Taken {
    decltype(dict::WAREHOUSE_CHARGES_Record::CHARGE_QTY) quantity{};
    Decimal exFuel;
    Date date;
  } taken_;
  std::string clientsClient_, point_, rateService_;
};

// The charges that `filter` leaves in the list; the form adds charges to `orderId`.
void viewCharges(const std::function<void(SqlList&)>& filter, std::uint32_t orderId) {
  Window w("View Charges", {0, 0, 520, 240});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, vok::wh::kListButtonTexts);
  SqlList rows(w, list, ACCESS_WAREHOUSE_CHARGES, "WHC");
  rows.addColumn("Service", rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::SERVICE_CODE), "@s20", 70);
  rows.addColumn("Description", rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::DESCR), "@s50", 150);
  rows.addColumn("Quantity", rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::CHARGE_QTY), "@n9", 34,
                 'R');
  rows.addColumn("Charge", rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::CHARGE_AMT), "@n-11.2", 44,
                 'R');
  rows.addColumn("GST", rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::GST_AMT), "@n-10.2", 40, 'R');
  rows.addColumn("Chg. Date", rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::CHARGE_DATE), "@d6b", 44);
  rows.addColumn("Inv.Date",
                 rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::INVOICE_DATE,
                                     dict::WAREHOUSE_CHARGES_Record::INVOICE_KEY),
                 "@d6b", 44);
  rows.addColumn("Inv.Number", rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::INVOICE_NUMBER), "@n10b",
                 40, 'R');
  rows.addColumn("Client",
                 rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::CUSTFILE_CODE,
                                     dict::WAREHOUSE_CHARGES_Record::CLIENT_KEY),
                 "@s10", 44);
  rows.addColumn("Order ID",
                 rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::ORDER_ID,
                                     dict::WAREHOUSE_CHARGES_Record::ORDER_KEY),
                 "@n10", 40);
  rows.addColumn(
      "Record ID",
      rows.addSelectField(&dict::WAREHOUSE_CHARGES_Record::ID, dict::WAREHOUSE_CHARGES_Record::PRIMARY_KEY),
      "@n10", 40, 'R');
  // The filter is set before the browse is built and run, so the list never starts out on all
  // charges.
  filter(rows);
  rows.setLocator(locator, &clear);
  ListWindow browse("ViewWarehouseCharges", w, RELATE_WAREHOUSE_CHARGES, rows, list);
  browse.setButtons(buttons);
  // The order number is captured by value and handed to the form for each charge opened from this
  // list.
  browse.setForm([orderId] { UpdateWAREHOUSE_CHARGES(orderId); });
  browse.setDependencies("|WAREHOUSE_CHARGES|");
  // The position in this list is the number used below: 1 is "Add Charges" for insert, 2 "Change
  // Charges" for change and 3 "Delete Charges" for remove. Moving a name means changing those
  // numbers too.
  browse.protect(rightNameList({"Access", "Add Charges", "Change Charges", "Delete Charges"}));
  browse.restrictControl(1, *buttons.insert, false);
  browse.restrictControl(2, *buttons.change, false);
  browse.restrictControl(3, *buttons.remove, false);
  browse.run();
}

}  // namespace

// Builds the window around the global record and hands the entries to ChargeForm. Order number,
// record ID and the invoice entries are read-only here whatever the state of the charge.
void UpdateWAREHOUSE_CHARGES(std::uint32_t orderId) {
  Window w("Form WAREHOUSE_CHARGES", {0, 0, 320, 260});
  // Declared ahead of the entries and the form because both refer to it until run() returns.
  Decimal exFuel;
  FormFields f(w, ACCESS_WAREHOUSE_CHARGES, WAREHOUSE_CHARGES);
  using R = dict::WAREHOUSE_CHARGES_Record;
  f.entry(&R::ORDER_ID, "@n10b", "Our Order No:").readOnly = true;
  f.entry(&R::ID, "@n10b", "Record ID:").readOnly = true;
  Control& client = f.entry(&R::CUSTFILE_CODE, "@s10", "Warehouse Client");
  Control& service = f.entry(&R::SERVICE_CODE, "@s20", "Service Code");
  Control& descr = f.entry(&R::DESCR, "@s60", "Description");
  Control& date = f.entry(&R::CHARGE_DATE, "@d6b", "Charge Date");
  Control& quantity = f.entry(&R::CHARGE_QTY, "@n_9", "Quantity charged");
  // This entry has no column behind it: it reads and writes the local exFuel. Text that does not
  // parse is refused and leaves the figure alone, and an accepted one passes through money()
  // first.
  Control& charge =
      ui::CriteriaFields(w).entry({"ExFuel:Prompt", "Charge (ex.GST/ Fuel)", "ExFuel",
                                   Binding(
                                       Binding::Kind::Decimal, [&] { return exFuel.toString(); },
                                       [&](const std::string& v) {
                                         const auto d = Decimal::parse(v);
                                         if (!d) return false;
                                         exFuel = vok::wh::money(*d);
                                         return true;
                                       }),
                                   "@n-12.2"});
  f.entry(&R::FUEL_SURCHARGE_AMT, "@n-10.2", "Fuel Surcharge");
  f.entry(&R::GST_AMT, "@n-10.2", "GST");
  f.entry(&R::INVOICE_DATE, "@d6b", "Date Invoiced").readOnly = true;
  f.entry(&R::INVOICE_NUMBER, "@n10b", "Invoice Number").readOnly = true;
  const FormButtons buttons = declareFormButtons(w);
  ChargeForm form(w,
                  {client,
                   service,
                   date,
                   quantity,
                   charge,
                   {&service, &descr, &quantity, &charge, &client, &date},
                   buttons.ok},
                  orderId, exFuel);
  buttons.handTo(form);
  form.setFirstField(&service);
  form.run();
}

void ViewWarehouseCharges(std::uint32_t orderId, const std::string& where) {
  // A blank `where` lists the charges of the order. Otherwise the text alone decides what is
  // listed, and the order number serves only for charges added from the list.
  if (clip(where).empty())
    viewCharges(
        [&](SqlList& rows) { rows.setWhere(table::eq(&dict::WAREHOUSE_CHARGES_Record::ORDER_ID, orderId)); },
        orderId);
  else  // a caller's own filter, given as SQL text on WHC
    viewCharges([&](SqlList& rows) { rows.setWhereText(where); }, orderId);
}

void ViewWarehouseChargesSelect() {
  Window w("Select Warehouse Charges to Display", {0, 0, 300, 220});
  std::string client, invoiceNumber;
  Date chargeDate, invoiceDate;
  std::uint32_t orderId = 0;
  std::string unbilled;
  for (const char* line : {"Enter the values for which you", "want to restrict the selection.",
                           "You must enter at least one value.", "All fields can be filled in but some",
                           "combinations will not make sense", "e.g. Order Number and Client."})
    w.string(std::string("Note") + line, line);
  Control& clientEntry = ui::CriteriaFields(w).entries(
      {{"SEL_CUSTFILE_CODE:Prompt", "Warehouse Client", "SEL_CUSTFILE_CODE", Binding::local(client, 10),
        "@s10"},
       {"SEL_CHARGE_DATE:Prompt", "Charge Date", "SEL_CHARGE_DATE", Binding::local(chargeDate), "@d6b"},
       {"SEL_INVOICE_DATE:Prompt", "Invoice Date", "SEL_INVOICE_DATE", Binding::local(invoiceDate), "@d6b"},
       {"SEL_INVOICE_NUMBER:Prompt", "Invoice Number", "SEL_INVOICE_NUMBER",
        Binding::local(invoiceNumber, 10), "@s10"},
       {"SEL_ORDER_ID:Prompt", "Our Order Number", "SEL_ORDER_ID", Binding::local(orderId), "@n10b"}});
  w.check("ALL_UNBILLED", "All Charges Not Invoiced", Binding::local(unbilled, 1));
  Control& ok = w.button("OK", "&OK");
  Control& cancel = w.button("Cancel", "&Cancel");
  // An accepted control goes through the look-ups first, then the `accepted` handler, then the
  // base class; the first level that is not Benign ends the chain.
  struct Select : WindowManager {
    using WindowManager::WindowManager;
    FieldLookUps lookUps;
    std::function<int(Control&)> accepted;
    int takeAccepted(Control& c) override {
      int level = lookUps.take(*this, c);
      if (level == Level::Benign) level = accepted(c);
      return level == Level::Benign ? WindowManager::takeAccepted(c) : level;
    }
  } window("ViewWarehouseChargesSelect", w);
  window.setCancelControl(&cancel);
  window.lookUps.add(clientEntry, vok::wh::warehouseClientLookUp(false));
  // The handler refers to the window's local variables, which is sound because run() returns
  // before they go out of scope.
  window.accepted = [&](Control& c) {
    if (c.id != ok.id) return Level::Benign;
    // The entries are taken before the locals are read; if that does not succeed, no list opens.
    if (!window.takeEntries()) return Level::Notify;
    using WHC = dict::WAREHOUSE_CHARGES_Record;
    table::Where<WHC> where;
    // The choices rank and do not all combine: the unbilled box sets every other value aside, and
    // an order number sets aside client, dates and invoice number. Only those four are joined with
    // "and".
    if (unbilled == "Y") {
      where = table::isNull(&WHC::INVOICE_DATE);
    } else if (orderId != 0) {
      where = table::eq(&WHC::ORDER_ID, orderId);
    } else {
      if (!clip(client).empty()) where = where && table::eq(&WHC::CUSTFILE_CODE, clip(client));
      if (!chargeDate.empty()) where = where && table::eq(&WHC::CHARGE_DATE, chargeDate);
      if (!invoiceDate.empty()) where = where && table::eq(&WHC::INVOICE_DATE, invoiceDate);
      if (!clip(invoiceNumber).empty()) {
        // A number that cannot be an invoice number finds no charge.
        std::vector<std::uint32_t> number;
        long long n = 0;
        // The upper limit is the largest 32-bit unsigned value. For "ABC" or 4294967296 `number`
        // stays empty, so the condition has no invoice number to match.
        if (table::parseWhole(clip(invoiceNumber), n) && n >= 0 && n <= 0xFFFFFFFFLL)
          number.push_back(static_cast<std::uint32_t>(n));
        where = where && table::in(&WHC::INVOICE_NUMBER, number);
      }
    }
    // With nothing entered the condition is empty and no list opens, so the whole table is never
    // listed by accident. The zero means that charges added from a selection belong to no order.
    if (!where.empty()) viewCharges([&](SqlList& rows) { rows.setWhere(where); }, 0);
    w.display();
    // OK does not go on to the base class, so the selection stays open for another search after
    // the list is closed.
    return Level::Notify;
  };
  window.protect(rightNameList({"Access"}));
  window.run();
}
