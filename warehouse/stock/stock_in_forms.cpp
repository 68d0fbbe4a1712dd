// UpdateStockInOrder, UpdateORDERS_IN and UpdateSTOCK_ITEMputAway: the forms of a stock-in
// order, its product lines and their put-away records. Nothing is written before OK, and
// nothing of a finalised order changes but its put-away records' storage details.
#include "dictionary/library/glo.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/orders.h"
#include "dictionary/tables/orders_in.h"
#include "dictionary/tables/product.h"
#include "dictionary/tables/stock_item.h"
#include "dictionary/tables/warehouse_location.h"
#include "platform/base/clock_time.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_read.h"
#include "platform/ui/message_window.h"
#include "warehouse/masters/client_chain.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/stock/order_forms.h"
#include "warehouse/stock/outcome.h"
#include "warehouse/stock/stock_windows.h"
#include "warehouse/windows/guarded_form.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

using vok::wh::orderCompleted;

// The form of the order itself. It adds the client look-up, the delete rule and the tests made on
// OK, and leaves the writing to GuardedForm. It keeps references to controls, so the window must
// outlive it.
class OrderForm : public vok::wh::GuardedForm {
 public:
  OrderForm(Window& w, Control& client, Control& type)
      : GuardedForm("UpdateStockInOrder", w, RELATE_ORDERS, FormStyle::A, "|ORDERS|ORDERS|WAREHOUSE|"),
        type_(type) {
    addLookUp(client, vok::wh::warehouseClientLookUp(false), LookUpWhen::AlsoOnOk);
    // A guard answers with the reason for refusing; an empty string lets the delete go on.
    deleteGuard = [] {
      return table::rowExists(ACCESS_ORDERS_IN, dict::ORDERS_IN_Record::ORDER_KEY, {ORDERS.ID}).found
                 ? std::string(
                       "This record cannot be deleted as there are order detail records associated with it.")
                 : std::string();
    };
  }

 protected:
  void primeFields() override {
    vok::wh::stampNewOrder("Stock In");
    ORDERS.ORDER_DATE = Date::today();
  }

  // Deleting and viewing skip these tests. The type is tested first and the cursor put on it; the
  // finalised test comes last before the base class writes.
  int takeCompleted() override {
    if (request() == request::Insert || request() == request::Change) {
      if (ORDERS.ORDER_TYPE.empty()) {
        message("Select Order Type.", "Warning", Icon::Exclamation);
        select(type_);
        return Level::Notify;
      }
      // Asked again at OK because the order may have been committed while the form was open. A new
      // order cannot have been finalised, so an insert is not asked.
      if (request() == request::Change && orderCompleted(ORDERS.ID)) {
        message(vok::wh::kOrderFinalised, "Warning", Icon::Exclamation);
        return Level::Notify;
      }
    }
    return GuardedForm::takeCompleted();
  }

 private:
  // Kept so that takeCompleted can move the cursor to it.
  Control& type_;
};

// The form of one product line. The product decides which quantities may be entered, through
// followProduct, and the guards tie the line to the put-away records made from it. On OK,
// copyIntoPutAways passes the line's date, and on request its common values, to those records
// within the same work as the line.
class LineForm : public vok::wh::GuardedForm {
 public:
  // The controls the form reacts to: product starts followProduct, the next three are enabled or
  // disabled by it, and copyValues is the button.
  struct Fields {
    Control& product;
    Control& pallets;
    Control& palletQty;
    Control& units;
    Control& copyValues;
  };
  LineForm(Window& w, Fields f, std::uint32_t orderId, std::string client, std::string clientsClient,
           std::string deliveryPoint)
      : GuardedForm("UpdateORDERS_IN", w, RELATE_ORDERS_IN, FormStyle::A, "|ORDERS_IN|ORDERS_IN|"),
        f_(f),
        orderId_(orderId),
        client_(std::move(client)),
        clientsClient_(std::move(clientsClient)),
        deliveryPoint_(std::move(deliveryPoint)) {
    addCapitals(f.product);
    // The line and what it gives its put-away records are one write, inside the form's
    // own work (no work is held open around the form's questions).
    setAfterWrite([this](db::Work& work) { return copyIntoPutAways(work); });
    // The product, chosen among the client's when not found; checked again on OK.
    addLookUp(f.product,
              {.access = ACCESS_PRODUCT,
               .key = PRODUCT.CODE_KEY,
               .selection =
                   [this](const std::string&) {
                     // The client, client's client and delivery point are those handed to the form
                     // when it was opened, not read from the ORDERS buffer.
                     SelectPRODUCT("Stock In", client_, clientsClient_, deliveryPoint_);
                   }},
              LookUpWhen::AlsoOnOk);
    // The stock of a line is made from it: a line with put-away records keeps its
    // product, and is deleted only with them gone; nothing of a finalised order goes.
    deleteGuard = [] {
      // The finalised test comes first, so the operator is not told to delete a put away list that
      // can no longer be deleted.
      if (orderCompleted(ORDERS_IN.ORDER_ID)) return std::string("Records already finalised.");
      return table::rowExists(ACCESS_STOCK_ITEM, dict::STOCK_ITEM_Record::ORDER_IN_KEY, {ORDERS_IN.ID}).found
                 ? std::string("This line has put away records. Delete the put away list first.")
                 : std::string();
    };
    changeGuard = [](const void* opened) -> std::string {
      // The record as it was when the form opened, compared with the buffer as it is now.
      const auto& was = *static_cast<const dict::ORDERS_IN_Record*>(opened);
      // Compared in capitals, so a product saved as "ab1" and now typed as "AB1" counts as
      // unchanged and does not need the put-away records gone.
      if (upper(was.PRODUCT_CODE.clip()) == upper(ORDERS_IN.PRODUCT_CODE.clip())) return {};
      return table::rowExists(ACCESS_STOCK_ITEM, dict::STOCK_ITEM_Record::ORDER_IN_KEY, {was.ID}).found
                 ? std::string(
                       "This line has put away records. Delete the put away list before changing its "
                       "product.")
                 : std::string();
    };
  }

 protected:
  // The reference comes from the ORDERS buffer, which must hold the line's order when the form
  // opens. "Y" for one location means createPutAway makes a single record of the loose units
  // unless the operator clears the box.
  void primeFields() override {
    ORDERS_IN.ORDER_ID = orderId_;
    ORDERS_IN.UNITS_IN_ONE_LOCATION = "Y";
    ORDERS_IN.REFERENCE = ORDERS.REFERENCE.view();
    ORDERS_IN.CREATED_DATE = Date::today();
    ORDERS_IN.CREATED_TIME = Time::now();
    ORDERS_IN.CREATED_BY = GLO.LOGIN_ID.view();
  }

  int open() override {
    const int level = GuardedForm::open();
    // Runs once the base class has opened the record, so that an existing line starts with the
    // right quantities enabled for its product.
    followProduct();
    return level;
  }

  // For the product, the base class goes first: its look-up may replace the code in the buffer,
  // and followProduct must read the code that was settled on.
  int takeAccepted(Control& c) override {
    // The button writes nothing; it raises a flag that stays up while the form is open. What gets
    // copied is what the fields hold at OK, including changes made after the button was pressed.
    if (c.id == f_.copyValues.id) {
      // The common values go into the line's put-away records with the line, on OK.
      copyValues_ = true;
      message("The values will be copied into each put away record when the line is saved.", "Information",
              Icon::Information);
      return Level::Notify;
    }
    const int level = GuardedForm::takeAccepted(c);
    // A level other than Benign means the entry was not simply accepted, and then the quantities
    // keep their state.
    if (level != Level::Benign || request() == request::View || c.id != f_.product.id) return level;
    followProduct();
    return level;
  }

  int takeCompleted() override {
    // Uses the order the form was opened for, or the line's own order when that was passed as 0.
    if ((request() == request::Insert || request() == request::Change) &&
        orderCompleted(orderId_ != 0 ? orderId_ : ORDERS_IN.ORDER_ID)) {
      message(vok::wh::kOrderFinalised, "Warning", Icon::Exclamation);
      return Level::Notify;
    }
    return GuardedForm::takeCompleted();
  }

 private:
  // What the line, as written, gives its put-away records; a refused statement undoes the
  // line with it and is told in the stock's words.
  bool copyIntoPutAways(db::Work& work) {
    const std::string failed = vok::wh::transactionFailed().message;
    db::Connection& c = work.connection();
    // A date on the line replaces the date of its put-away records on each save, without the
    // button. An empty date leaves theirs alone, so clearing the line's date does not clear the
    // records'.
    if (!ORDERS_IN.DATE_INTO_WH.empty() &&
        !work.step(c.execute("UPDATE stock_item SET DATE_INTO_WH = ? WHERE ORDER_IN_ID = ?",
                             {ORDERS_IN.DATE_INTO_WH.toSql(), ORDERS_IN.ID}),
                   "Error", failed))
      return false;
    // Copied only after the button was pressed, because records may have been given their own
    // reference, batch or expiry, which this overwrites. An empty reference or batch on the line
    // is copied too.
    if (copyValues_ &&
        !work.step(
            c.execute("UPDATE stock_item SET REFERENCE = ?, BATCH_NO = ?, EXPIRY_DATE = ?, HAZARD_FLAG = ? "
                      "WHERE ORDER_IN_ID = ?",
                      {ORDERS_IN.REFERENCE.clip(), ORDERS_IN.BATCH_NO.clip(),
                       db::Param::textOrNull(ORDERS_IN.EXPIRY_DATE.toSql()), ORDERS_IN.HAZARD_FLAG.clip(),
                       ORDERS_IN.ID}),
            "Error", failed))
      return false;
    // Also the result when there was nothing to copy: a new line has no put-away records, and its
    // save must still succeed.
    return true;
  }

  // Pallets can be received only for a group with a "Pallet Storage" rate, loose units
  // only for one with a "Unit Storage" rate.
  void followProduct() {
    // Both start as false, so with no product, an unknown product or a group without storage
    // rates, the three quantities stay closed.
    bool pallets = false, units = false;
    db::Statement product;
    if (!ORDERS_IN.PRODUCT_CODE.empty() &&
        product.run("SELECT PALLET_QTY, CHARGE_GROUP FROM product WHERE PRODUCT_CODE = ?",
                    {ORDERS_IN.PRODUCT_CODE.clip()}) &&
        product.fetch()) {
      // Fills in the product's quantity only where the line has none: 0 becomes the product's 48,
      // while 40 already on the line stays 40.
      if (ORDERS_IN.PALLET_QTY == 0)
        ORDERS_IN.PALLET_QTY = static_cast<std::int16_t>(db::integerOf(product, "PALLET_QTY").value_or(0));
      db::Statement rates;
      if (rates.run(
              "SELECT CHARGE_TYPE FROM product_serv WHERE CHARGE_GROUP = ? AND CHARGE_TYPE LIKE '%Storage'",
              {db::textOf(product, "CHARGE_GROUP").value_or("")}))
        while (rates.fetch()) {
          // The query takes in charge types that end in "Storage"; the exact comparison here picks
          // out the two that matter. A group with just "Unit Storage" opens the loose units and
          // closes both pallet fields.
          const std::string type = clip(db::textOf(rates, "CHARGE_TYPE").value_or(""));
          pallets = pallets || type == "Pallet Storage";
          units = units || type == "Unit Storage";
        }
    }
    const bool view = request() == request::View;
    Window& w = window();
    const char* viewed = "The line is only viewed.";
    // Viewing closes the field whatever the rates say, and then its reason is the one shown.
    w.disable(f_.pallets, view || !pallets, view ? viewed : "The client has no pallet storage rate.");
    w.disable(f_.palletQty, view || !pallets, view ? viewed : "The client has no pallet storage rate.");
    w.disable(f_.units, view || !units, view ? viewed : "The client has no unit storage rate.");
    window().display();
  }

  Fields f_;
  // May be 0; takeCompleted then turns to the order id in the line.
  std::uint32_t orderId_;
  std::string client_, clientsClient_, deliveryPoint_;
  bool copyValues_ = false;
};

// The form of one put-away record: where the stock stands and how much of it there is. Until the
// record is ready, its units on hand are kept equal to the units received; once ready, the
// received units are closed and the units on hand are left to picking.
class PutAwayForm : public vok::wh::GuardedForm {
 public:
  PutAwayForm(Window& w, Control& location, Control& units)
      : GuardedForm("UpdateSTOCK_ITEMputAway", w, RELATE_STOCK_ITEM, FormStyle::A, "|STOCK_ITEM|STOCK_ITEM|"),
        location_(location),
        units_(units) {
    addCapitals(location);
    // A location must stand in the item's warehouse; one not chosen leaves the field empty.
    addLookUp(location, vok::wh::itemLocationLookUp(false), LookUpWhen::AlsoOnOk,
              LookUpCancelled::ClearsCode);
    // Ready stock belongs to a committed order, whose units and charges were settled from these
    // records, so it may not be deleted here.
    deleteGuard = [] {
      return STOCK_ITEM.IS_READY == "Y" ? std::string("Records already finalised.") : std::string();
    };
  }

 protected:
  // A record added by hand belongs to the highlighted line, like those made for it.
  void primeFields() override {
    STOCK_ITEM.ORDER_IN_ID = ORDERS_IN.ID;
    STOCK_ITEM.PRODUCT_CODE = ORDERS_IN.PRODUCT_CODE.view();
    STOCK_ITEM.CUSTFILE_CODE = ORDERS.CUSTFILE_CODE.view();
    STOCK_ITEM.CUST_CLIENT_CODE = ORDERS.CUST_CLIENT_CODE.view();
    STOCK_ITEM.CUST_CLIENT_CLIENT_CODE = ORDERS.CUST_CLIENT_CLIENT_CODE.view();
    STOCK_ITEM.WAREHOUSE_CODE = ORDERS.WAREHOUSE_CODE.view();
    STOCK_ITEM.STORAGE_TYPE = "Unit";
    STOCK_ITEM.STATUS_CODE = "Available";
    STOCK_ITEM.DATE_INTO_WH = ORDERS_IN.DATE_INTO_WH;
    STOCK_ITEM.REFERENCE = ORDERS_IN.REFERENCE.view();
    STOCK_ITEM.BATCH_NO = ORDERS_IN.BATCH_NO.view();
    STOCK_ITEM.EXPIRY_DATE = ORDERS_IN.EXPIRY_DATE;
    STOCK_ITEM.HAZARD_FLAG = ORDERS_IN.HAZARD_FLAG.view();
    STOCK_ITEM.CREATED_DATE = Date::today();
    STOCK_ITEM.CREATED_TIME = Time::now();
    STOCK_ITEM.CREATED_BY = GLO.LOGIN_ID.view();
  }

  // A new record for a finalised order is turned away as soon as the form opens, before anything
  // is typed; it would add units that the commit's check no longer sees.
  int open() override {
    const int level = GuardedForm::open();
    // Stock in the warehouse keeps the units it was received with; picking changes what
    // is on hand.
    if (STOCK_ITEM.IS_READY == "Y") units_.readOnly = true;
    if (request() == request::Insert && orderCompleted(ORDERS.ID)) {
      message("Records already finalised.", "Warning", Icon::Exclamation);
      closeWindow(response::Cancelled);
    }
    return level;
  }

  int takeAccepted(Control& c) override {
    // Brings the two figures together when the operator passes the location without having touched
    // the units. With 50 received and 0 on hand, on hand becomes 50; ready stock with 50 received
    // and 30 left after picking keeps its 30.
    if (c.id == location_.id && request() != request::View &&
        STOCK_ITEM.UNITS_ONHAND != STOCK_ITEM.UNITS_RECV && STOCK_ITEM.IS_READY != "Y")
      STOCK_ITEM.UNITS_ONHAND = STOCK_ITEM.UNITS_RECV;
    // The location's look-up runs first: the buffer then holds the location found or chosen.
    const int level = GuardedForm::takeAccepted(c);
    if (level != Level::Benign || request() == request::View) return level;
    if (c.id == location_.id) {
      // Refused when the location names a client, that client is not the item's, and the location
      // is marked for exclusive use. A location of client "A" without the mark accepts stock of
      // client "B", and a location without a client accepts anyone's.
      if (!STOCK_ITEM.LOCATION_CODE.empty() && !WAREHOUSE_LOCATION.CUSTFILE_CODE.empty() &&
          upper(WAREHOUSE_LOCATION.CUSTFILE_CODE.clip()) != upper(STOCK_ITEM.CUSTFILE_CODE.clip()) &&
          WAREHOUSE_LOCATION.EXCLUSIVE_USE_FLAG == "Y") {
        message("This location is reserved for exclusive use of " + WAREHOUSE_LOCATION.CUSTFILE_CODE.clip() +
                    ". Please select another.",
                "Warning", Icon::Exclamation);
        // Puts the cursor back on the location, so another one can be chosen.
        select(c);
        return Level::Notify;
      }
      // Shows the location found by the look-up and the units on hand set above.
      window().display();
    } else if (c.id == units_.id && STOCK_ITEM.IS_READY != "Y") {
      STOCK_ITEM.UNITS_ONHAND = STOCK_ITEM.UNITS_RECV;  // not yet in stock: all of it is on hand
    }
    return level;
  }

 private:
  Control& location_;
  Control& units_;
};

}  // namespace

// Builds the window and fields on the ORDERS buffer and hands over to runOrderForm. The window is
// declared first because the fields and the form refer to it.
void UpdateStockInOrder() {
  Window w("Order for Stock Into Warehouse", {0, 0, 320, 230});
  FormFields f(w, ACCESS_ORDERS, ORDERS);
  using R = dict::ORDERS_Record;
  f.entry(&R::ID, "@n10b", "Our Order Number:").readOnly = true;
  Control& client = f.entry(&R::CUSTFILE_CODE, "@s10", "Warehouse Client");
  f.entry(&R::CREATED_DATE, "@d6b", "Date created:").readOnly = true;
  f.entry(&R::CREATED_TIME, "@t1b", "Time created:").readOnly = true;
  f.entry(&R::CREATED_BY, "@s12", "Created by:").readOnly = true;
  f.entry(&R::ORDER_DATE, "@d6b", "Order Date");
  // The completion date is the commit's to set: shown, never typed.
  f.entry(&R::COMPLETED_DATE, "@d6b", "Completed Date").readOnly = true;
  f.entry(&R::ORDER_NUMBER, "@s20", "Client Order Number");
  f.entry(&R::REFERENCE, "@s20", "Client Reference");
  // Made with an empty list of choices; the control goes to runOrderForm together with the client.
  Control& warehouse = f.dropList(&R::WAREHOUSE_CODE, {}, "Warehouse");
  Control& type = f.entry(&R::ORDER_TYPE, "@s10", "Order Type:");
  type.readOnly = true;
  OrderForm form(w, client, type);
  form.addCapitals(client);
  f.okCancel(form, {.tips = true});
  vok::wh::runOrderForm(form, warehouse, client);
}

// Opens the form of one line on the ORDERS_IN buffer. The client codes passed in limit the product
// selection, and orderId is the order a new line is put under.
void UpdateORDERS_IN(std::uint32_t orderId, const std::string& client, const std::string& clientsClient,
                     const std::string& deliveryPoint) {
  Window w("Stock Into Warehouse", {0, 0, 340, 280});
  FormFields f(w, ACCESS_ORDERS_IN, ORDERS_IN);
  using R = dict::ORDERS_IN_Record;
  Control& product = f.entry(&R::PRODUCT_CODE, "@s20", "Product Code");
  f.entry(&R::ID, "@n10b").readOnly = true;
  w.group("PalletsGroup", "Pallets Received (full pallets)");
  Control& pallets = f.entry(&R::PLTS_RECV, "@n7b", "Received/Expected");
  Control& palletQty = f.entry(&R::PALLET_QTY, "@n5b", "Quantity Per Pallet");
  w.group("UnitsGroup", "Units Received (not on pallets)");
  Control& units = f.entry(&R::UNITS_RECV, "@n7b", "Units Received/Expected");
  f.check(&R::UNITS_IN_ONE_LOCATION, "Store Units in One Location");
  w.group("COMMONVALUES", "Vallues to assign to all pallets/units");
  f.entry(&R::REFERENCE, "@s20", "Reference");
  f.entry(&R::BATCH_NO, "@s20", "Batch Number");
  f.entry(&R::EXPIRY_DATE, "@d6b", "Expiry Date");
  f.check(&R::HAZARD_FLAG, "Hazardous Goods");
  Control& copyValues =
      w.button("UPDATEITEMVALUES", "&Update these values into each put away record for this job");
  f.entry(&R::DATE_INTO_WH, "@d6b", "Date Into Warehouse");
  // The controls must be listed in the order of LineForm::Fields: they share one type, so two
  // swapped names would compile and the wrong field would be closed.
  LineForm form(w, {product, pallets, palletQty, units, copyValues}, orderId, client, clientsClient,
                deliveryPoint);
  f.okCancel(form, {.tips = true});
  // The button changes data although it is not a field, so it has to be closed separately when the
  // line is viewed.
  if (GLOBALREQUEST == request::View) w.disable(copyValues, "The line is only viewed.");
  form.setFirstField(&product);
  form.run();
}

// Opens the form of one put-away record on the STOCK_ITEM buffer. For an insert, ORDERS and
// ORDERS_IN must be positioned as well, since the new record is filled from them.
void UpdateSTOCK_ITEMputAway() {
  Window w("Form STOCK_ITEM", {0, 0, 300, 240});
  FormFields f(w, ACCESS_STOCK_ITEM, STOCK_ITEM);
  using R = dict::STOCK_ITEM_Record;
  f.entry(&R::ID, "@n10b", "Stock Item ID").readOnly = true;
  f.entry(&R::ORDER_IN_ID, "@n10b", "Job ID").readOnly = true;
  Control& location = f.entry(&R::LOCATION_CODE, "@s9", "Warehouse Location");
  // This is the quantity received; the units on hand have no field here and follow it through the
  // form's takeAccepted.
  Control& units = f.entry(&R::UNITS_RECV, "@n7", "Units In");
  f.entry(&R::REFERENCE, "@s20", "Reference");
  f.entry(&R::BATCH_NO, "@s20", "Btach Number");
  f.entry(&R::MARKS, "@s20", "Marks and Numbers");
  f.entry(&R::EXPIRY_DATE, "@d6b", "Expiry Date");
  f.check(&R::HAZARD_FLAG, "Hazardous Goods");
  f.entry(&R::CREATED_DATE, "@d6b", "Date created").readOnly = true;
  f.entry(&R::CREATED_TIME, "@t1b", "Time created").readOnly = true;
  f.entry(&R::CREATED_BY, "@s12", "Created By").readOnly = true;
  PutAwayForm form(w, location, units);
  f.okCancel(form, {.tips = true});
  // The locations are opened alongside the stock item because takeAccepted reads the
  // WAREHOUSE_LOCATION buffer to see who may use the chosen location.
  std::array<table::RelationAccess*, 1> tables{&RELATE_WAREHOUSE_LOCATION};
  form.openTables(tables);
  // The location is what a freshly made record lacks and the commit insists on, so entry starts
  // there.
  form.setFirstField(&location);
  form.run();
}
