// PickStock, PickStockItem and UpdateSTOCK_PICK: the stock a delivery-order line may be
// picked from, the form that picks from one stock item, and the form of one pick. Every
// pick goes through the picking transaction, so a pick is only ever made from stock that
// holds it, and only for what the line still needs.
#include "dictionary/library/glo.h"
#include "dictionary/reads/stock_item.h"
#include "dictionary/tables/stock_item.h"
#include "dictionary/tables/stock_pick.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/refresh_notifier.h"
#include "warehouse/stock/picking.h"
#include "warehouse/stock/stock_item_filter.h"
#include "warehouse/stock/stock_windows.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The list's window keeps one instance for its whole life and raises pickedSoFar after a pick, so
// the next offer is worked out from what the line has by then.
struct PickRequest {
  // On a "Pallet" line pickedSoFar counts pallets, on other lines it counts units; PickStock keeps
  // to this when it adds a pick.
  std::uint32_t lineId, ordered, pickedSoFar;
  std::string pickType;
};

// Picks from the stock item in the buffer; returns the units picked (0: none).
std::uint32_t PickStockItem(const PickRequest& r) {
  Window w("Record Will Be Changed", {0, 0, 280, 200});
  // Signed, so that a value below zero is caught by the test in complete before the casts to
  // unsigned, where -1 would turn into a huge quantity.
  std::int32_t unitsPicked = 0;
  // Worked out once, from the units on hand the buffer held when the form opened. That figure can
  // be out of date by the time of OK, which is why pickStock still checks under its locks and may
  // refuse an amount this form let through.
  const vok::wh::PickOffer offer =
      vok::wh::pickOffer(r.pickType, r.ordered, r.pickedSoFar, STOCK_ITEM.UNITS_ONHAND);
  unitsPicked = static_cast<std::int32_t>(offer.units);
  FormFields f(w, ACCESS_STOCK_ITEM, STOCK_ITEM);
  using R = dict::STOCK_ITEM_Record;
  f.entry(&R::PRODUCT_CODE, "@s20", "Product Code").readOnly = true;
  f.entry(&R::ID, "@n10", "Stock Item ID").readOnly = true;
  f.entry(&R::UNITS_ONHAND, "@n_7", "Units on Hand").readOnly = true;
  f.entry(&R::LOCATION_CODE, "@s9", "Location").readOnly = true;
  // Bound to the local variable and not to the record, so typing a quantity leaves the STOCK_ITEM
  // buffer as it was read.
  Control& units = ui::CriteriaFields(w).entry(
      {"UNITS_PICKED:Prompt", "Units Picked", "UNITS_PICKED", Binding::local(unitsPicked), "@n7b"});
  f.entry(&R::REFERENCE, "@s20", "Reference").readOnly = true;
  f.entry(&R::BATCH_NO, "@s20", "Btach Number").readOnly = true;
  f.entry(&R::EXPIRY_DATE, "@d6b", "Expiry Date").readOnly = true;
  w.disable(f.check(&R::HAZARD_FLAG, "Hazardous Goods"),
            "The stock item's own flag: picking does not change it.");
  std::uint32_t result = 0;
  // Built on the plain WindowManager: the record's fields are there to be read, and OK runs the
  // picking transaction through complete instead of saving the buffer.
  struct Form : WindowManager {
    using WindowManager::WindowManager;
    // True closes the window, false keeps it open for another OK. True does not mean that
    // something was picked: that is told by result.
    std::function<bool()> complete;
    int takeCompleted() override {
      if (!complete()) return Level::Notify;
      closeWindow(response::Completed);
      return Level::Benign;
    }
  } form("PickStockItem", w);
  form.complete = [&] {
    // OK with no quantity is a way out: the form closes and result stays 0, which the list reads
    // as no pick.
    if (unitsPicked <= 0) {
      message("No Items picked from this stock", "Warning");
      return true;
    }
    // With a maximum of 12 and 20 entered, the field is set to 12 and the form stays open, so the
    // operator sees the lowered figure and must press OK again to accept it.
    if (static_cast<std::uint32_t>(unitsPicked) > offer.maximum) {
      message("Quantity picked is more than maximum allowed. Will reset to maximum amount allowed.",
              "Warning");
      unitsPicked = static_cast<std::int32_t>(offer.maximum);
      w.display();
      return false;
    }
    // Too large an amount was caught above, so this catches a part of a pallet: 30 entered against
    // a maximum of 40 becomes 40 and waits for a second OK.
    if (r.pickType == "Pallet" && static_cast<std::uint32_t>(unitsPicked) != offer.maximum) {
      message(
          "When picking a Pallet ALL units available on the pallet must be picked. Will reset to quantity on "
          "pallet.",
          "Warning");
      unitsPicked = static_cast<std::int32_t>(offer.maximum);
      w.display();
      return false;
    }
    const vok::wh::Outcome outcome = vok::wh::pickStock(
        r.lineId, STOCK_ITEM.ID, static_cast<std::uint32_t>(unitsPicked), Date::today(), GLO.LOGIN_ID.clip());
    if (!outcome) {
      // Another operator took the stock or filled the line meanwhile: nothing was picked.
      message(outcome.message, outcome.caption);
      // Closes even though nothing was picked: the offer shown is out of date, and the list
      // reloads its rows on return.
      return true;
    }
    // Set only after the transaction succeeded, because the caller adds a non-zero result to the
    // line's picked quantity.
    result = static_cast<std::uint32_t>(unitsPicked);
    ThisNetRefresh.send("|STOCK_ITEM|STOCK_ITEM|");
    return true;
  };
  f.okCancel(form, {.tips = true});
  form.setFirstField(&units);
  form.run();
  return result;
}

}  // namespace

// Shows the stock the line may be picked from and stays open for several picks. The fixed
// condition base decides which stock is eligible, the criteria narrow it, and Pick opens
// PickStockItem on the highlighted row. The quantities passed in are a starting point; request
// carries them forward from pick to pick.
void PickStock(std::uint32_t lineId, std::uint32_t ordered, std::uint32_t picked,
               const std::string& warehouse, const std::string& client, const std::string& clientsClient,
               const std::string& deliveryPoint, const std::string& product, const std::string& pickType) {
  Window w("Stock Currently In Warehouse", {0, 0, 600, 300});
  vok::wh::StockItemFilter filter;
  w.check("SELECT_HAZ", "Select Hazardous Stock", Binding::local(filter.hazardous, 1));
  const auto criteria = vok::wh::declareStockItemFilter(w, filter, "Expires on or before");
  Control& getRecords = criteria.getRecords;
  Control& clear = criteria.clear;
  Control& list = w.list("List");
  auto [locator, clearLocator] = declareLocator(w);
  Control& pick = w.button("Pick", "Pick from selected Stock");
  Control& close = w.button("Close", "Close");
  SqlList rows(w, list, ACCESS_STOCK_ITEM, "STKI");
  vok::wh::addStockItemColumns(rows);
  rows.addColumn("Reference", rows.addSelectField(&dict::STOCK_ITEM_Record::REFERENCE), "@s20", 60);
  rows.addColumn("Batch Number", rows.addSelectField(&dict::STOCK_ITEM_Record::BATCH_NO), "@s20", 60);
  rows.addColumn("Expiry", rows.addSelectField(&dict::STOCK_ITEM_Record::EXPIRY_DATE), "@d6b", 44);
  rows.addColumn("Haz", rows.addSelectField(&dict::STOCK_ITEM_Record::HAZARD_FLAG), "@s1", 16);
  rows.addColumn("Status of goods", rows.addSelectField(&dict::STOCK_ITEM_Record::STATUS_CODE), "@s20", 60);
  rows.addColumn("Date In", rows.addSelectField(&dict::STOCK_ITEM_Record::DATE_INTO_WH), "@d6b", 44);
  rows.addColumn(
      "Job In No.",
      rows.addSelectField(&dict::STOCK_ITEM_Record::ORDER_IN_ID, dict::STOCK_ITEM_Record::ORDER_IN_KEY),
      "@n10", 40, 'R');
  rows.addColumn("Rdy", rows.addSelectField(&dict::STOCK_ITEM_Record::IS_READY), "@s1", 16);
  rows.addColumn("WH Client", rows.addSelectField(&dict::STOCK_ITEM_Record::CUSTFILE_CODE), "@s10", 50);
  rows.addColumn("Client's client", rows.addSelectField(&dict::STOCK_ITEM_Record::CUST_CLIENT_CODE), "@s10",
                 50);
  rows.addColumn("Del. Point", rows.addSelectField(&dict::STOCK_ITEM_Record::CUST_CLIENT_CLIENT_CODE), "@s10",
                 50);
  rows.addColumn("ID",
                 rows.addSelectField(&dict::STOCK_ITEM_Record::ID, dict::STOCK_ITEM_Record::PRIMARY_KEY),
                 "@n10", 40, 'R');
  // Ready stock of the product on hand for the client, held for any client's client (none
  // named) or this one, and so for the delivery point.
  using STKI = dict::STOCK_ITEM_Record;
  // IS_READY is set to "Y" when the stock-in order is committed, so put-away records of a pending
  // order do not show up here. The two "in" conditions accept an empty code or the line's own: for
  // client's client "A1", stock marked "" or "A1" is listed and stock marked "B2" is not.
  const table::Where<STKI> base =
      table::eq(&STKI::WAREHOUSE_CODE, clip(warehouse)) && table::eq(&STKI::PRODUCT_CODE, clip(product)) &&
      table::isNull(&STKI::DATE_EXHAUSTED) && table::eq(&STKI::IS_READY, "Y") &&
      table::gt(&STKI::UNITS_ONHAND, 0) && table::eq(&STKI::CUSTFILE_CODE, clip(client)) &&
      table::in(&STKI::CUST_CLIENT_CODE, std::vector<std::string>{"", clip(clientsClient)}) &&
      table::in(&STKI::CUST_CLIENT_CLIENT_CODE, std::vector<std::string>{"", clip(deliveryPoint)});
  rows.setWhere(base);
  rows.setLocator(locator, &clearLocator);
  // Lives outside the button handler so that the picked quantity adds up over the picks made in
  // this window.
  PickRequest request{lineId, ordered, picked, clip(pickType)};
  struct Window_ : WindowManager {
    using WindowManager::WindowManager;
    // Asked before the base class. Benign means the control was not one of the three handled
    // there, and the base class then deals with it.
    std::function<int(Control&)> accepted;
    SqlList* rows = nullptr;
    Control* list = nullptr;
    int init() override {
      const int level = WindowManager::init();
      // Loaded after the base class has set up the window, with the condition already given to the
      // rows.
      rows->load();
      return level;
    }
    int takeEvent(const Event& e) override {
      // The list sees each event first, and one it has handled ends here. A new selection is let
      // through to the base class as well, so that takeNewSelection can still do its part.
      if (rows->takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
      return WindowManager::takeEvent(e);
    }
    int takeNewSelection(Control& c, const Event& e) override {
      // Keeps the rows' idea of the selected record in step with the highlight; Pick fetches that
      // record.
      if (c.id == list->id) rows->select(e.row);
      return WindowManager::takeNewSelection(c, e);
    }
    int takeAccepted(Control& c) override {
      const int level = accepted(c);
      return level == Level::Benign ? WindowManager::takeAccepted(c) : level;
    }
  } window("PickStock", w);
  window.rows = &rows;
  window.list = &list;
  window.setCancelControl(&close);
  std::array<table::RelationAccess*, 1> tables{&RELATE_STOCK_ITEM};
  window.openTables(tables);
  window.accepted = [&](Control& c) {
    if (c.id == getRecords.id) {
      // Takes over what is still being typed before the filter is read; when an entry is refused,
      // the search is dropped and the old rows stay.
      if (!window.takeEntries()) return Level::Notify;
      // Starts from base and not from the last search, so the criteria of earlier searches do not
      // pile up.
      rows.setWhere(filter.narrow(base));
      rows.load();
      w.display();
      return Level::Notify;
    }
    if (c.id == clear.id) {
      // Clear empties the criteria and drops refused entries, but it does not reload: the rows
      // stay until the records are asked for again.
      w.forgetRefused();
      filter.clear();
      w.display();
      return Level::Notify;
    }
    if (c.id == pick.id) {
      // Brings the highlighted row into the STOCK_ITEM buffer, which PickStockItem reads for its
      // fields, its offer and the item's ID. With no row to fetch, the form must not open on an
      // old buffer.
      if (!rows.fetchSelected()) return Level::Notify;
      const std::uint32_t units = PickStockItem(request);
      // A pallet of 40 units raises a pallet line from 1 to 2, not to 41; on another line, 6 units
      // raise 10 to 16.
      if (units > 0) request.pickedSoFar += request.pickType == "Pallet" ? 1 : units;
      // Reloads even when nothing was picked, since a refusal can mean that another operator
      // changed the stock.
      rows.load();
      w.display();
      return Level::Notify;
    }
    return Level::Benign;
  };
  window.run();
}

// GLOBALREQUEST decides the path: a delete is handled here without opening a form, an insert runs
// pickStock, and other requests use the ordinary record form. The STOCK_PICK buffer must hold the
// pick to delete or change; lineId matters for an insert.
void UpdateSTOCK_PICK(std::uint32_t lineId, const std::string& pickType) {
  const int req = GLOBALREQUEST;
  // A pick goes out through the picking transaction, and back through the put-back.
  if (req == request::Delete) {
    GLOBALREQUEST = 0;
    // Set before the checks, so that each early return below reports that nothing was deleted;
    // Completed replaces it once deletePick has succeeded.
    GLOBALRESPONSE = response::Cancelled;
    // A pick date means the goods have left, so there is nothing to put back. Testing it here
    // spares the operator the question.
    if (STOCK_PICK.PICK_DATE.value() != 0) {
      message("Goods have already been picked and sent. Record cannot be deleted.", "Warning");
      return;
    }
    if (message("Are you sure you want to delete the highlighted record?", "Confirm Delete", Icon::Question,
                Button::Yes | Button::No, Button::No) != Button::Yes) {
      ThisNetRefresh.send("|STOCK_PICK|STOCK_PICK|");
      return;
    }
    const vok::wh::Outcome outcome = vok::wh::deletePick(STOCK_PICK.ID);
    if (!outcome) {
      message(outcome.message, outcome.caption);
      return;
    }
    GLOBALRESPONSE = response::Completed;
    ThisNetRefresh.send("|STOCK_PICK|STOCK_PICK|");
    return;
  }
  Window w("Stock Pick", {0, 0, 280, 200});
  FormFields f(w, ACCESS_STOCK_PICK, STOCK_PICK);
  using R = dict::STOCK_PICK_Record;
  f.entry(&R::ID, "@n10b", "Record ID").readOnly = true;
  f.entry(&R::ORDER_OUT_ID, "@n10b", "Order Detail ID").readOnly = true;
  Control& item = f.entry(&R::STOCK_ITEM_ID, "@n10b", "STOCK ITEM ID:");
  Control& units = f.entry(&R::UNITS, "@n7", "UNITS:");
  Control& status = f.entry(&R::STATUS_CODE, "@s20", "STATUS CODE:");
  f.entry(&R::PICK_DATE, "@d6b", "PICK DATE:").readOnly = true;
  f.entry(&R::CREATED_DATE, "@d6b", "CREATED DATE:").readOnly = true;
  f.entry(&R::CREATED_TIME, "@t4b", "CREATED TIME:").readOnly = true;
  f.entry(&R::CREATED_BY, "@s12", "CREATED BY:").readOnly = true;
  // Replaces the record form's completion for an insert, so the pick row comes from pickStock
  // together with the stock and line changes and is not written a second time by the base class.
  struct PickForm : RecordForm {
    PickForm(Window& w, std::uint32_t lineId, std::string pickType)
        : RecordForm("UpdateSTOCK_PICK", w, RELATE_STOCK_PICK, FormStyle::A, "|STOCK_PICK|STOCK_PICK|"),
          lineId_(lineId),
          pickType_(std::move(pickType)) {}
    void primeFields() override { STOCK_PICK.ORDER_OUT_ID = lineId_; }
    int takeCompleted() override {
      if (request() != request::Insert) return RecordForm::takeCompleted();
      // A pick added by hand is a pick like any other: from a stock item that holds the
      // units, for what the line still needs, with the stock and the line moved with it.
      const vok::wh::Outcome outcome = vok::wh::pickStock(lineId_, STOCK_PICK.STOCK_ITEM_ID, STOCK_PICK.UNITS,
                                                          Date::today(), GLO.LOGIN_ID.clip());
      if (!outcome) {
        message(outcome.message, outcome.caption);
        // Keeps the form open after a refusal, so another stock item or a smaller quantity can be
        // tried.
        return Level::Notify;
      }
      // The base class's completion is bypassed on this path, so the refresh and the closing have
      // to be done here.
      sendRefresh();
      closeWindow(response::Completed);
      return Level::Benign;
    }
    std::uint32_t lineId_;
    std::string pickType_;
  } form(w, lineId, pickType);
  // A made pick changes only its status; its item and units are the stock's.
  if (req != request::Insert) {
    // Changing the item or units here would alter the pick without moving the stock and the line
    // with it.
    item.readOnly = true;
    units.readOnly = true;
  }
  f.okCancel(form, {.tips = true});
  // Starts on the first field the operator can edit: the item for a new pick, the status for an
  // existing one.
  form.setFirstField(req == request::Insert ? &item : &status);
  form.run();
}
