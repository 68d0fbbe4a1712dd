// StockInWarehouse and ChangeStockItemDetails: the stock on hand, filtered by warehouse,
// client, product, batch, reference, hazard, expiry and date received, and the form that
// moves an item or corrects its details (never its quantities).
#include "dictionary/reads/stock_item.h"
#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/cust_client_client.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/stock_item.h"
#include "dictionary/tables/warehouse.h"
#include "dictionary/tables/warehouse_location.h"
#include "platform/table/row_query.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/rights.h"
#include "warehouse/masters/client_chain.h"
#include "warehouse/stock/stock_item_filter.h"
#include "warehouse/stock/stock_windows.h"
#include "warehouse/windows/guarded_form.h"

using namespace vok;
using namespace vok::ui;

// Declared at global scope, outside the unnamed namespace below; inside it, the name would mean a
// separate function local to this file.
void ViewWarehouseLayout(const std::string& warehouse, const std::string& client,
                         const std::string& clientsClient, const std::string& deliveryPoint);

namespace {

// Stock that is put away and not used up.
table::Where<dict::STOCK_ITEM_Record> onHand() {
  return table::isNull(&dict::STOCK_ITEM_Record::DATE_EXHAUSTED) &&
         table::eq(&dict::STOCK_ITEM_Record::IS_READY, "Y");
}

// Form for changing an existing item: an insert is turned away in primeUpdate, a delete has to
// pass deleteGuard, and the location is tested by a look-up.
class ItemForm : public vok::wh::GuardedForm {
 public:
  ItemForm(Window& w, Control& location)
      : GuardedForm("ChangeStockItemDetails", w, RELATE_STOCK_ITEM, FormStyle::A, "|STOCK_ITEM|STOCK_ITEM|"),
        location_(location) {
    addCapitals(location);
    // The location must stand in the item's warehouse; checked as it is left and on OK.
    addLookUp(location, vok::wh::itemLocationLookUp(true), LookUpWhen::AlsoOnOk);
    // Stock that was received or picked is the record of what the client holds: it
    // leaves through picking, never by a delete.
    deleteGuard = [] {
      // Either condition alone blocks the delete. An item that is not ready but has ORDER_IN_ID 57
      // is refused, and so is a ready item with ORDER_IN_ID 0; one that is neither gets no
      // message.
      return STOCK_ITEM.IS_READY == "Y" || STOCK_ITEM.ORDER_IN_ID != 0
                 ? std::string("This stock item cannot be deleted: stock leaves the warehouse by picking.")
                 : std::string();
    };
  }

 protected:
  int takeAccepted(Control& c) override {
    const int level = GuardedForm::takeAccepted(c);
    // The base goes first, as its level tells whether the control was accepted. The redraw is
    // needed just for an accepted location outside View; in other cases the level is simply passed
    // on.
    if (level != Level::Benign || request() == request::View || c.id != location_.id) return level;
    window().display();
    return level;
  }

  // Only stock added here is new; it is added empty, never as stock on hand.
  int primeUpdate() override {
    // The request ends here as cancelled, before the base primes anything, so no empty item is
    // begun. Other requests go on to the base.
    if (request() == request::Insert) {
      message("Stock comes into the warehouse through a stock-in order.", "Information", Icon::Information);
      setResponse(response::Cancelled);
      return Level::Notify;
    }
    return GuardedForm::primeUpdate();
  }

 private:
  Control& location_;
};

}  // namespace

// Edits the record held in the shared STOCK_ITEM, to which the fields are tied, so the caller must
// have the wanted item there.
void ChangeStockItemDetails() {
  Window w("Change Stock Item details", {0, 0, 280, 160});
  FormFields f(w, ACCESS_STOCK_ITEM, STOCK_ITEM);
  using R = dict::STOCK_ITEM_Record;
  f.entry(&R::ID, "@n10b", "Stock Item ID").readOnly = true;
  Control& location = f.entry(&R::LOCATION_CODE, "@s9", "Warehouse Location");
  f.entry(&R::REFERENCE, "@s20", "Reference");
  f.entry(&R::BATCH_NO, "@s20", "Btach Number");
  f.entry(&R::EXPIRY_DATE, "@d6b", "Expiry Date");
  f.check(&R::HAZARD_FLAG, "Hazardous Goods");
  ItemForm form(w, location);
  f.okCancel(form, {.tips = true});
  // The location table is opened along with the item's own, for the check of the location. The
  // array is a local that lasts until run has returned.
  std::array<table::RelationAccess*, 1> tables{&RELATE_WAREHOUSE_LOCATION};
  form.openTables(tables);
  form.setFirstField(&location);
  form.run();
}

namespace {

// The warehouse the selection starts on: the first of `codes` that holds stock on hand,
// else the first of them (none: no warehouse).
std::string warehouseHoldingStock(const std::vector<std::string>& codes) {
  using S = dict::STOCK_ITEM_Record;
  // Counts code by code and stops at the first with stock. For codes A, B and C with counts 0, 12
  // and 5 the result is B, and C is not counted. A count that fails is taken as 0, so the search
  // moves on instead of stopping.
  for (const std::string& code : codes) {
    table::Rows<S> stock;
    // Repeats the terms of onHand with the warehouse added; keep the two alike, or the window
    // could start on a warehouse whose list is empty.
    stock.where(table::eq(&S::WAREHOUSE_CODE, clip(code)) && table::isNull(&S::DATE_EXHAUSTED) &&
                table::eq(&S::IS_READY, std::string("Y")));
    if (stock.count().value_or(0) > 0) return clip(code);
  }
  return codes.empty() ? std::string() : clip(codes.front());
}

}  // namespace

// The criteria are locals bound to entries and captured by reference in the handlers below. This
// works because run returns before they go out of scope.
void StockInWarehouse() {
  Window w("Stock Currently In Warehouse", {0, 0, 600, 320});
  std::string warehouse, client, clientsClient, point, product;
  vok::wh::StockItemFilter filter;
  Control& warehouseDrop = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("WAREHOUSE:Prompt", "Warehouse", "WAREHOUSE", Binding::local(warehouse, 4)));
  w.check("SELECT_HAZ", "Select Hazardous Stock", Binding::local(filter.hazardous, 1));
  Control& clientEntry =
      ui::CriteriaFields(w).entry({"SELECT_CUSTFILE_CODE:Prompt", "WH Client", "SELECT_CUSTFILE_CODE",
                                   Binding::local(client, 10), "@s10"});
  Control& ccEntry =
      ui::CriteriaFields(w).entry({"SELECT_CUST_CLIENT_CODE:Prompt", "Client's client",
                                   "SELECT_CUST_CLIENT_CODE", Binding::local(clientsClient, 10), "@s10"});
  // The one control returned here gets the delivery point look-up further down, so the delivery
  // point must stay the first of these entries.
  Control& dpEntry = ui::CriteriaFields(w).entries(
      {{"SELECT_CUST_CLIENT_CLIENT_CODE:Prompt", "Del. Point", "SELECT_CUST_CLIENT_CLIENT_CODE",
        Binding::local(point, 10), "@s10"},
       {"SELECT_PRODUCT:Prompt", "Product", "SELECT_PRODUCT", Binding::local(product, 20), "@s20"}});
  const auto criteria = vok::wh::declareStockItemFilter(w, filter, "Stock Expires on or before");
  Control& getRecords = criteria.getRecords;
  Control& clear = criteria.clear;
  Control& list = w.list("List");
  auto [locator, clearLocator] = declareLocator(w);
  auto buttons = declareListButtons(
      w, {.add = "Add", .edit = "Change Stock Item details", .remove = "Delete", .close = "Close"});
  Control& layout = w.button("ViewLayout", "View Stock Layout");
  SqlList rows(w, list, ACCESS_STOCK_ITEM, "STKI");
  vok::wh::addStockItemColumns(rows);
  rows.addColumn(
      "WH Client",
      rows.addSelectField(&dict::STOCK_ITEM_Record::CUSTFILE_CODE, dict::STOCK_ITEM_Record::CUST_KEY), "@s10",
      50);
  rows.addColumn("Client's client", rows.addSelectField(&dict::STOCK_ITEM_Record::CUST_CLIENT_CODE), "@s10",
                 50);
  rows.addColumn("Del. Point", rows.addSelectField(&dict::STOCK_ITEM_Record::CUST_CLIENT_CLIENT_CODE), "@s10",
                 50);
  rows.addColumn("Reference", rows.addSelectField(&dict::STOCK_ITEM_Record::REFERENCE), "@s20", 60);
  rows.addColumn("Batch Number", rows.addSelectField(&dict::STOCK_ITEM_Record::BATCH_NO), "@s20", 60);
  rows.addColumn("Expiry", rows.addSelectField(&dict::STOCK_ITEM_Record::EXPIRY_DATE), "@d6b", 44);
  rows.addColumn("Haz", rows.addSelectField(&dict::STOCK_ITEM_Record::HAZARD_FLAG), "@s1", 16);
  rows.addColumn("Date In", rows.addSelectField(&dict::STOCK_ITEM_Record::DATE_INTO_WH), "@d6b", 44);
  rows.addColumn(
      "Job In No.",
      rows.addSelectField(&dict::STOCK_ITEM_Record::ORDER_IN_ID, dict::STOCK_ITEM_Record::ORDER_IN_KEY),
      "@n10", 40, 'R');
  rows.addColumn(
      "Status of goods",
      rows.addSelectField(&dict::STOCK_ITEM_Record::STATUS_CODE, dict::STOCK_ITEM_Record::STATUS_KEY), "@s20",
      60);
  rows.addColumn("Rdy", rows.addSelectField(&dict::STOCK_ITEM_Record::IS_READY), "@s1", 16);
  rows.addColumn("ID",
                 rows.addSelectField(&dict::STOCK_ITEM_Record::ID, dict::STOCK_ITEM_Record::PRIMARY_KEY),
                 "@n10", 40, 'R');
  rows.setWhere(onHand());
  rows.setLocator(locator, &clearLocator);
  // A local class cannot use the function's variables, so the handling is passed in as a function
  // that captures them. It must be assigned before run, since calling an empty std::function
  // throws. A Benign result lets ListWindow handle the control too; any other level ends it there.
  struct Browse : ListWindow {
    using ListWindow::ListWindow;
    std::function<int(Control&)> accepted;
    int takeAccepted(Control& c) override {
      const int level = accepted(c);
      return level == Level::Benign ? ListWindow::takeAccepted(c) : level;
    }
  } browse("StockInWarehouse", w, RELATE_STOCK_ITEM, rows, list);
  FieldLookUps lookUps;
  // Returns the client as it is when the look-up runs, not when it is registered, so the client's
  // clients and delivery points follow a client typed later.
  const vok::wh::CodeOf clientCode = [&] { return client; };
  lookUps.add(clientEntry, vok::wh::warehouseClientLookUp(false));
  lookUps.add(ccEntry, vok::wh::clientsClientLookUp(clientCode));
  lookUps.add(dpEntry, vok::wh::deliveryPointLookUp(clientCode, [&] { return clientsClient; }));
  browse.accepted = [&](Control& c) {
    if (c.id == getRecords.id) {
      // When the entries are refused, the list and its condition stay as they were.
      if (!browse.takeEntries()) return Level::Notify;
      using STKI = dict::STOCK_ITEM_Record;
      table::Where<STKI> where = table::eq(&STKI::WAREHOUSE_CODE, clip(warehouse));
      // Product matches by its beginning: "AB" finds "AB100" but not "XAB1". The client codes
      // below must match in full.
      if (!clip(product).empty()) where = where && table::startsWith(&STKI::PRODUCT_CODE, clip(product));
      // The three codes form a chain, each used only if the one above it is filled in. A delivery
      // point typed without a client, or without a client's client, is ignored rather than
      // searched for alone.
      if (!clip(client).empty()) {
        where = where && table::eq(&STKI::CUSTFILE_CODE, clip(client));
        if (!clip(clientsClient).empty()) {
          where = where && table::eq(&STKI::CUST_CLIENT_CODE, clip(clientsClient));
          if (!clip(point).empty()) where = where && table::eq(&STKI::CUST_CLIENT_CLIENT_CODE, clip(point));
        }
      }
      // onHand is joined to whatever the criteria give, so no choice of criteria can bring in
      // items that are used up or not ready.
      rows.setWhere(filter.narrow(where) && onHand());
      rows.load();
      w.display();
      return Level::Notify;
    }
    // Empties the criteria, including the hazard box held in the filter, but keeps the warehouse.
    // The rows are not reloaded, so the list shows the earlier search until Get Records is
    // pressed.
    if (c.id == clear.id) {
      w.forgetRefused();
      filter.clear();
      client.clear();
      clientsClient.clear();
      point.clear();
      product.clear();
      w.display();
      return Level::Notify;
    }
    if (c.id == layout.id) {
      // Passes the criteria as they stand, whether or not Get Records has been pressed with them.
      ViewWarehouseLayout(warehouse, client, clientsClient, point);
      w.display();
      return Level::Notify;
    }
    // Controls without a branch above go to the look-ups; if these return Benign, Browse hands the
    // control on to ListWindow.
    return lookUps.take(browse, c);
  };
  browse.setButtons(buttons);
  browse.setForm(&ChangeStockItemDetails);
  browse.setDependencies("|STOCK_ITEM|");
  FileDrop warehouses(warehouseDrop, ACCESS_WAREHOUSE, WAREHOUSE.WH_KEY, "WAREHOUSE_CODE");
  warehouses.attach(browse);
  // Comes after the drop list is attached, because it goes through that list's choices. Setting
  // the bound variable makes the result the starting warehouse.
  warehouse = warehouseHoldingStock(warehouseDrop.choices);
  std::array<table::RelationAccess*, 4> tables{&RELATE_WAREHOUSE, &RELATE_CUSTFILE, &RELATE_CUST_CLIENT,
                                               &RELATE_CUST_CLIENT_CLIENT};
  browse.openTables(tables);
  browse.protect(rightNameList({"Access"}));
  browse.run();
}
