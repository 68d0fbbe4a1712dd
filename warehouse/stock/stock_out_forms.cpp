// UpdateStockOutOrder and UpdateORDERS_OUT: the forms of a delivery order and its lines.
// The completion date is the completion's to set; a line that has picks keeps its
// product and pick type and never orders less than it picked.
#include "dictionary/library/glo.h"
#include "dictionary/reads/cust_client.h"
#include "dictionary/reads/cust_client_client.h"
#include "dictionary/reads/orders_out.h"
#include "dictionary/tables/carrier.h"
#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/cust_client_client.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/orders.h"
#include "dictionary/tables/orders_out.h"
#include "dictionary/tables/product.h"
#include "dictionary/tables/stock_pick.h"
#include "platform/base/clock_time.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/row_read.h"
#include "platform/ui/message_window.h"
#include "warehouse/masters/client_chain.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/stock/order_forms.h"
#include "warehouse/stock/stock_windows.h"
#include "warehouse/windows/guarded_form.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

using vok::wh::orderCompleted;

// Form of the order header, working directly on the global ORDERS record. It adds to its base the
// chain of codes (client, client's client, delivery point), the defaults that follow from them,
// and the refusals for completed orders and orders with lines.
class StockOutOrderForm : public vok::wh::GuardedForm {
 public:
  // References to controls the window owns. The constructor call fills them by position, so the
  // order here must match the one in UpdateStockOutOrder.
  struct Fields {
    Control& type;
    Control& client;
    Control& clientsClient;
    Control& point;
    Control& carrier;
  };
  explicit StockOutOrderForm(Window& w, Fields f)
      : GuardedForm("UpdateStockOutOrder", w, RELATE_ORDERS, FormStyle::A, "|ORDERS|ORDERS|WAREHOUSE|"),
        f_(f) {
    for (Control* c : {&f.client, &f.clientsClient, &f.point, &f.carrier}) addCapitals(*c);
    // The chain of codes and the carrier are checked as each is left and again on OK.
    const auto clientCode = [] { return ORDERS.CUSTFILE_CODE.clip(); };
    // Both code lambdas read ORDERS when a look-up runs, not when the form is built, so a client
    // changed a moment ago already narrows the client's clients and the delivery points.
    const auto clientsClientCode = [] { return ORDERS.CUST_CLIENT_CODE.clip(); };
    addLookUp(f.client, vok::wh::warehouseClientLookUp(false), LookUpWhen::AlsoOnOk);
    addLookUp(f.clientsClient, vok::wh::clientsClientLookUp(clientCode), LookUpWhen::AlsoOnOk);
    addLookUp(f.point, vok::wh::deliveryPointLookUp(clientCode, clientsClientCode), LookUpWhen::AlsoOnOk);
    addLookUp(f.carrier, vok::wh::carrierLookUp(), LookUpWhen::AlsoOnOk);
    // Gives the reason a delete is refused, or an empty string when there is none. Completion is
    // tested first, so a completed order with lines gets that message and not the one about its
    // detail records.
    deleteGuard = [] {
      if (orderCompleted(ORDERS.ID)) return std::string("This order has already been completed.");
      return table::rowExists(ACCESS_ORDERS_OUT, dict::ORDERS_OUT_Record::ORDER_KEY, {ORDERS.ID}).found
                 ? std::string(
                       "This record cannot be deleted as there are order detail records associated with it.")
                 : std::string();
    };
  }

 protected:
  void primeFields() override { vok::wh::stampNewOrder("Stock Out"); }

  // A code picked from a selection brings in its defaults as a typed one does. On a view request
  // follow is skipped, because it writes into ORDERS.
  int takeSelected(Control& c) override {
    if (request() != request::View) follow(c);
    return GuardedForm::takeSelected(c);
  }

  // The base goes first, as it runs the look-ups. Any level other than Benign means the entry was
  // not plainly accepted, so nothing is derived from the code. The four fields tested here are the
  // ones with look-ups.
  int takeAccepted(Control& c) override {
    const int level = GuardedForm::takeAccepted(c);
    if (level != Level::Benign || request() == request::View) return level;
    // The look-ups ran in the base; what follows a code that stands.
    if (c.id != f_.client.id && c.id != f_.clientsClient.id && c.id != f_.point.id && c.id != f_.carrier.id)
      return level;
    follow(c);
    return level;
  }

  // Last checks on OK, made before the base carries on with the save. Returning Notify without
  // calling the base keeps the form from completing.
  int takeCompleted() override {
    if (request() == request::Insert || request() == request::Change) {
      if (ORDERS.ORDER_TYPE.empty()) {
        message("Select Order Type.", "Warning");
        select(f_.type);
        return Level::Notify;
      }
      // Asked again at OK because the order may have been completed while the form stood open. An
      // insert is not asked, as a new order cannot have been completed yet.
      if (request() == request::Change && orderCompleted(ORDERS.ID)) {
        message(vok::wh::kOrderFinalised, "Warning");
        return Level::Notify;
      }
    }
    return GuardedForm::takeCompleted();
  }

 private:
  // A client with exactly one client's client fills it in; an empty ship-to takes the
  // delivery point's address.
  void follow(Control& c) {
    // Works on the record, not on the controls, and so ends with a display that shows what was
    // filled in. Both defaults go into empty fields only, so a code or address the user entered is
    // not replaced.
    auto& o = ORDERS;
    if (c.id == f_.client.id && o.CUST_CLIENT_CODE.empty() && !o.CUSTFILE_CODE.empty()) {
      using CC = dict::CUST_CLIENT_Record;
      table::Rows<CC> rows;
      // Two rows are enough to tell one client's client from several: one row is filled in, none
      // or two leave the choice to the user.
      rows.where(table::eq(&CC::CUSTFILE_CODE, o.CUSTFILE_CODE.clip())).limit(2);
      std::vector<std::string> codes;
      for (CC row; rows.next(row);) codes.push_back(row.CUST_CLIENT_CODE.clip());
      if (codes.size() == 1) {
        o.CUST_CLIENT_CODE = codes.front();
        window().display();
        // The client's client is now answered, so the cursor goes on to the delivery point.
        select(f_.point);
      }
    }
    if (c.id == f_.point.id && o.SHIP_TO.empty()) {
      using CCC = dict::CUST_CLIENT_CLIENT_Record;
      CCC p;
      // The delivery point is found by all three codes together, since its own code is looked up
      // within a client and a client's client. If no row matches, the ship-to stays empty.
      if (table::Rows<CCC>()
              .where(table::eq(&CCC::CUSTFILE_CODE, o.CUSTFILE_CODE.clip()) &&
                     table::eq(&CCC::CUST_CLIENT_CODE, o.CUST_CLIENT_CODE.clip()) &&
                     table::eq(&CCC::CUST_CLIENT_CLIENT_CODE, o.CUST_CLIENT_CLIENT_CODE.clip()))
              .first(p)) {
        std::string text = p.NAME.clip();
        // Address lines start on a new line, while state and postcode join the last one after two
        // spaces; empty parts leave no gap. Name N, address lines A, empty and C, state S and
        // postcode P give three lines: N, then A, then C  S  P.
        for (const std::string& line : {p.ADDR1.clip(), p.ADDR2.clip(), p.ADDR3.clip()})
          if (!line.empty()) text += "\r\n" + line;
        for (const std::string& part : {p.STATE.clip(), p.PCODE.clip()})
          if (!part.empty()) text += "  " + part;
        o.SHIP_TO = text;
      }
    }
    window().display();
  }

  Fields f_;
};

// Form of one order line, working on the global ORDERS_OUT record. The order and its three codes
// come from the caller and stay fixed while the form is open; the codes narrow the product
// selection. Its two guards protect picks already made against the line.
class StockOutLineForm : public vok::wh::GuardedForm {
 public:
  StockOutLineForm(Window& w, Control& product, Control& pickType, std::uint32_t orderId, std::string client,
                   std::string clientsClient, std::string point)
      : GuardedForm("UpdateORDERS_OUT", w, RELATE_ORDERS_OUT, FormStyle::A, "|ORDERS_OUT|ORDERS_OUT|"),
        product_(product),
        pickType_(pickType),
        orderId_(orderId),
        client_(std::move(client)),
        clientsClient_(std::move(clientsClient)),
        point_(std::move(point)) {
    addCapitals(product);
    // The product, chosen among the client's when not found; checked again on OK.
    addLookUp(
        product,
        {.access = ACCESS_PRODUCT,
         .key = PRODUCT.CODE_KEY,
         .selection =
             [this](const std::string&) { SelectPRODUCT("Stock Out", client_, clientsClient_, point_); }},
        LookUpWhen::AlsoOnOk);
    // A line is kept while a pick refers to its ID; an empty string means no objection.
    deleteGuard = [] {
      return table::rowExists(ACCESS_STOCK_PICK, dict::STOCK_PICK_Record::ORDER_OUT_KEY, {ORDERS_OUT.ID})
                     .found
                 ? std::string("This record cannot be deleted as there are stock picks associated with it.")
                 : std::string();
    };
    // Picks were made for the product and pick type as they stand; the line keeps them
    // and orders at least what was picked.
    changeGuard = [](const void* opened) -> std::string {
      // Three versions of the line meet here: was is the record handed in for comparison,
      // ORDERS_OUT holds the values being saved, and stored is the row read now.
      const auto& was = *static_cast<const dict::ORDERS_OUT_Record*>(opened);
      dict::ORDERS_OUT_Record stored;
      // With no stored row there is nothing to compare against, so the guard raises no objection
      // of its own.
      if (!dict::readRow(stored, was.ID)) return {};
      // Taken from the row just read and not from was, so picks made while the form was open
      // count.
      const std::uint32_t picked = stored.PICK_TYPE_PICKED;
      const bool picks =
          table::rowExists(ACCESS_STOCK_PICK, dict::STOCK_PICK_Record::ORDER_OUT_KEY, {was.ID}).found;
      // The product code is compared without regard to case, the pick type exactly: p1 to P1 is no
      // change, Unit to Pallet is one.
      if (picks && (upper(was.PRODUCT_CODE.clip()) != upper(ORDERS_OUT.PRODUCT_CODE.clip()) ||
                    was.PICK_TYPE.clip() != ORDERS_OUT.PICK_TYPE.clip()))
        return "This line has stock picks: delete them before changing its product or pick type.";
      // With 6 already picked, an ordered quantity of 5 is refused and 6 is accepted. This holds
      // even when no pick row was found above.
      if (ORDERS_OUT.PICK_TYPE_ORDERED < picked)
        return "The ordered quantity cannot be less than the " + std::to_string(picked) + " already picked.";
      return {};
    };
  }

 protected:
  // The user cannot choose the order, as its field is read-only, so a new line must get its order
  // ID here or it would belong to none.
  void primeFields() override {
    ORDERS_OUT.ORDER_ID = orderId_;
    ORDERS_OUT.CREATED_DATE = Date::today();
    ORDERS_OUT.CREATED_TIME = Time::now();
    ORDERS_OUT.CREATED_BY = GLO.LOGIN_ID.view();
  }

  int takeAccepted(Control& c) override {
    const int level = GuardedForm::takeAccepted(c);
    if (level != Level::Benign || request() == request::View || c.id != product_.id) return level;
    window().display();
    return level;
  }

  int takeCompleted() override {
    // A line without a pick type cannot be saved from here. The charge query in completeStockOut
    // counts only Pallet and Unit lines, so a blank one would be picked but not charged.
    if ((request() == request::Insert || request() == request::Change) && ORDERS_OUT.PICK_TYPE.empty()) {
      select(pickType_);
      return Level::Notify;
    }
    return GuardedForm::takeCompleted();
  }

 private:
  Control& product_;
  Control& pickType_;
  std::uint32_t orderId_;
  // Copies, so the product selection does not depend on the caller's strings or on later changes
  // to ORDERS.
  std::string client_, clientsClient_, point_;
};

}  // namespace

// Builds the order window and runs its form on whatever ORDERS holds. The controls are declared
// before the form because it keeps references to them.
void UpdateStockOutOrder() {
  Window w("Stock Delivery Order", {0, 0, 340, 320});
  FormFields f(w, ACCESS_ORDERS, ORDERS);
  using R = dict::ORDERS_Record;
  f.entry(&R::ID, "@n10b", "Order ID").readOnly = true;
  Control& type =
      f.dropList(&R::ORDER_TYPE, {"Stock Out"}, "Order Type");  // a delivery order offers no other type
  Control& client = f.entry(&R::CUSTFILE_CODE, "@s10", "Warehouse Client");
  Control& clientsClient = f.entry(&R::CUST_CLIENT_CODE, "@s10", "Client's client");
  Control& point = f.entry(&R::CUST_CLIENT_CLIENT_CODE, "@s10", "Del. Point");
  f.entry(&R::ORDER_DATE, "@d6b", "Order Date");
  // Shown but not editable: completeStockOut writes this date together with the charges and pick
  // dates, and a date typed here would skip both.
  f.entry(&R::COMPLETED_DATE, "@d6b", "Completed Date").readOnly = true;
  f.entry(&R::ORDER_NUMBER, "@s20", "Order Number");
  f.entry(&R::REFERENCE, "@s20", "Reference");
  Control& carrier = f.entry(&R::CARRIER_CODE, "@s10", "Selected Carrier");
  f.entry(&R::SHIP_TO, "@s255", "Ship To");
  f.entry(&R::DELIVERY_INSTR, "@s255", "Delivery Instructions");
  f.entry(&R::CREATED_DATE, "@d6b", "Date Created");
  f.entry(&R::CREATED_TIME, "@t1b", "Time Created");
  f.entry(&R::CREATED_BY, "@s12", "Created By");
  Control& warehouse = f.dropList(&R::WAREHOUSE_CODE, {}, "Warehouse");
  StockOutOrderForm form(w, {type, client, clientsClient, point, carrier});
  f.okCancel(form, {.tips = true});
  vok::wh::runOrderForm(form, warehouse, type);
}

// Builds and runs the window for one line. The order ID and the codes are passed in, so the caller
// must have the right order in hand when it opens this.
void UpdateORDERS_OUT(std::uint32_t orderId, const std::string& client, const std::string& clientsClient,
                      const std::string& deliveryPoint) {
  Window w("Stock Delivery Order Line", {0, 0, 300, 180});
  FormFields f(w, ACCESS_ORDERS_OUT, ORDERS_OUT);
  using R = dict::ORDERS_OUT_Record;
  f.entry(&R::ID, "@n10b", "Record ID").readOnly = true;
  f.entry(&R::ORDER_ID, "@n10", "Order ID").readOnly = true;
  Control& product = f.entry(&R::PRODUCT_CODE, "@s20", "Product Code");
  product.tip = "Use *ALL to display all available products codes";
  w.prompt("ORDO:PICK_TYPE:Prompt", "Pick Type");
  // These two texts are matched exactly, case included, by the charge query in completeStockOut;
  // changing one here without the other drops the line from the charges.
  Control& pickType = f.dropList(&R::PICK_TYPE, {"Pallet", "Unit"});
  f.entry(&R::PICK_TYPE_ORDERED, "@n7b", "Ordered Quantity");
  f.entry(&R::CREATED_DATE, "@d6b", "Date created");
  f.entry(&R::CREATED_TIME, "@t4b", "Time created");
  f.entry(&R::CREATED_BY, "@s12", "Created by");
  StockOutLineForm form(w, product, pickType, orderId, client, clientsClient, deliveryPoint);
  f.okCancel(form, {.tips = true});
  form.setFirstField(&product);
  form.run();
}
