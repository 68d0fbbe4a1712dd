// StockIntoWarehouse: the stock-in orders with their product lines and put-away records,
// and the order's actions (put-away records, received, commit to storage, charges, the
// put-away list).
#include "dictionary/library/glo.h"
#include "dictionary/reads/orders.h"
#include "dictionary/reads/orders_in.h"
#include "dictionary/reads/stock_item.h"
#include "dictionary/tables/orders.h"
#include "dictionary/tables/orders_in.h"
#include "dictionary/tables/stock_item.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/rights.h"
#include "warehouse/charges/charges_windows.h"
#include "warehouse/reports/stock_reports.h"
#include "warehouse/stock/stock_in.h"
#include "warehouse/stock/stock_windows.h"
#include "warehouse/windows/linked_lists.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The controls StockInWindow reads or acts on, held by reference, so the Window that made them
// must outlive this struct. StockIntoWarehouse fills it by position. As every member is a
// Control&, two swapped entries would still compile and tie an action to the wrong button, so keep
// this order and the braced list there in step.
struct Controls {
  Control& status;
  Control& getRecords;
  Control& createPutAway;
  Control& deletePutAway;
  Control& commit;
  Control& charges;
  Control& print;
  Control& received;
};

// A successful Outcome shows nothing, so the operator sees its effect in the reloaded lists. For a
// failed one the caption picks the icon: exactly "Error" gives the error icon, and another
// caption, such as "Warning", gives the exclamation mark.
void show(const vok::wh::Outcome& o) {
  if (!o) message(o.message, o.caption, o.caption == "Error" ? Icon::Error : Icon::Exclamation);
}

// Adds the order actions to a linked list window. Its own rows are the orders; child 0 is the
// product lines and child 1 the put-away records, numbered by the order of the addChild calls in
// StockIntoWarehouse. An action first fetches the selected row and then reads the ID from the
// shared ORDERS or ORDERS_IN record, so that ID must not be used unless fetchSelected has
// succeeded.
class StockInWindow : public vok::wh::LinkedListWindow {
 public:
  StockInWindow(Window& w, SqlList& orders, Control& list, Controls c, std::string& status, Date& from,
                Date& to)
      : LinkedListWindow("StockIntoWarehouse", w, RELATE_ORDERS, orders, list),
        orders_(orders),
        c_(c),
        status_(status),
        from_(from),
        to_(to) {}

 protected:
  // The buttons are set after the base has started the window, and the base's level is passed on
  // unchanged. With the starting status "Pending", Charges begins disabled and Received, Create
  // Put Away and Commit begin enabled.
  int init() override {
    const int level = LinkedListWindow::init();
    followStatus();
    return level;
  }

  int takeEvent(const Event& e) override {
    // Changes to ORDERS_IN can be made by other windows, so a refresh or a return of focus asks
    // the notifier whether this window is behind; mark_ carries what it has seen between calls.
    // The reset comes before the base handles the same event.
    if ((e.kind == EventKind::Refresh || e.kind == EventKind::GainFocus) &&
        ThisNetRefresh.needReset(e, mark_, "|ORDERS_IN|"))
      reset(true);
    return LinkedListWindow::takeEvent(e);
  }

  // Handles this window's own buttons by control ID and leaves all other controls to the base.
  // Each branch ends with Level::Notify, so the base does not see a press that was dealt with
  // here.
  int takeAccepted(Control& c) override {
    if (c.id == c_.getRecords.id) {
      // If the entries are not accepted, the list stays as it was and no query is built from a
      // half-entered status or date.
      if (takeEntries()) getRecords();
      return Level::Notify;
    }
    // Read again at each press, because followStatus sets the buttons only at the start and after
    // Get Records, while status_ is bound to the drop list. An action for pending orders therefore
    // also tests the status itself.
    const bool pending = status_ == "Pending";
    if (c.id == c_.createPutAway.id) {
      // The put-away records belong to one product line, so the selection is fetched from child 0,
      // not from the orders. ORDERS_IN.ID is read only after that fetch succeeds.
      if (pending && child(0).rows->fetchSelected())
        show(vok::wh::createPutAway(ORDERS_IN.ID, Date::today(), GLO.LOGIN_ID.clip()));
      // Runs even when nothing was created or the call failed. Index 1 is the put-away list, the
      // one this action changes.
      reloadChildren(1);
      return Level::Notify;
    }
    if (c.id == c_.deletePutAway.id) {
      // The fetch comes first, so with no line selected the question is not asked. No is the
      // default button, so a stray Enter does not delete.
      if (child(0).rows->fetchSelected() &&
          message("Are you sure you want to delete this put away list?", "Warning", Icon::Exclamation,
                  Button::Yes | Button::No, Button::No) == Button::Yes)
        show(vok::wh::deletePutAway(ORDERS_IN.ID));
      reloadChildren(1);
      return Level::Notify;
    }
    if (c.id == c_.received.id) {
      // markReceived works on the whole order, not on the selected product line, and returns a
      // series of notes. Each is shown in its own message; an empty series shows none.
      if (pending && rows().fetchSelected())
        for (const auto& note : vok::wh::markReceived(ORDERS.ID, Date::today()))
          message(note, "Information", Icon::Information);
      reloadChildren();
      return Level::Notify;
    }
    if (c.id == c_.commit.id) {
      // The local commit asks and checks before it stores anything; this line only makes sure that
      // a pending order is selected and its ID is in ORDERS.
      if (pending && rows().fetchSelected()) commit(ORDERS.ID);
      reloadChildren();
      return Level::Notify;
    }
    if (c.id == c_.charges.id) {
      if (rows().fetchSelected()) ViewWarehouseCharges(ORDERS.ID, "");
      window().display();
      return Level::Notify;
    }
    if (c.id == c_.print.id) {
      if (rows().fetchSelected()) PrintPutawayList(ORDERS.ID);
      window().display();
      return Level::Notify;
    }
    return LinkedListWindow::takeAccepted(c);
  }

 private:
  // Checks, asks, then commits, in that order: an order that fails checkStockIn is reported at
  // once, and the operator is not asked to confirm something that would be refused. Any answer but
  // Yes leaves without a change.
  void commit(std::uint32_t orderId) {
    if (const auto check = vok::wh::checkStockIn(orderId); !check) return show(check);
    if (message("Are you sure you want to commit this stock to storage?", "Warning", Icon::Exclamation,
                Button::Yes | Button::No, Button::No) != Button::Yes)
      return;
    show(vok::wh::commitStockIn(orderId, Date::today()));
  }

  // Sets the buttons from the status: Charges is the reverse of the other three. For "Pending"
  // Charges is off and Received, Create Put Away and Commit are on; for "Finalised" it is the
  // other way round. Call it whenever the status behind the list changes.
  void followStatus() {
    const bool pending = status_ == "Pending";
    Window& w = window();
    w.disable(c_.charges, pending, "A pending order has no charges yet: commit it to storage first.");
    const char* done = "Only a pending order is received, put away and committed.";
    w.disable(c_.received, !pending, done);
    w.disable(c_.createPutAway, !pending, done);
    w.disable(c_.commit, !pending, done);
    window().display();
  }

  // Builds the orders' condition from the status and dates, then loads. "Pending" means no
  // COMPLETED_DATE, and the dates are then ignored; any other status lists orders that have one.
  // Without a From date no date range applies, even if a To date is entered.
  void getRecords() {
    // Must come before status_ is read, since the choice of condition below depends on it.
    window().update(c_.status);
    if (status_ == "Pending") {
      orders_.setWhere(table::isNull(&dict::ORDERS_Record::COMPLETED_DATE) &&
                       table::eq(&dict::ORDERS_Record::ORDER_TYPE, "Stock In"));
    } else if (!from_.empty()) {
      // An empty To date makes a one-day range. With From 3 March and no To, to_ becomes 3 March
      // and the conditions read from 3 March up to and including 3 March. As to_ refers to the
      // variable bound to the entry, the filled-in date stays there for the next search.
      if (to_.empty()) to_ = from_;
      orders_.setWhere(table::notNull(&dict::ORDERS_Record::COMPLETED_DATE) &&
                       table::eq(&dict::ORDERS_Record::ORDER_TYPE, "Stock In") &&
                       table::ge(&dict::ORDERS_Record::COMPLETED_DATE, from_) &&
                       table::le(&dict::ORDERS_Record::COMPLETED_DATE, to_));
    } else {
      orders_.setWhere(table::notNull(&dict::ORDERS_Record::COMPLETED_DATE) &&
                       table::eq(&dict::ORDERS_Record::ORDER_TYPE, "Stock In"));
    }
    // The orders are loaded before the children, because the product lines and put-away records
    // follow from the selected order.
    orders_.load();
    followStatus();
    reloadChildren();
  }

  // These references point at locals of StockIntoWarehouse. They stay valid because that function
  // declares the window after them and does not return until run has ended.
  SqlList& orders_;
  Controls c_;
  std::string& status_;
  Date& from_;
  Date& to_;
  RefreshMark mark_;
};

}  // namespace

// Declares the controls first, then the three row sources, then the window that joins them, as
// each step refers to objects made in the one before. The locals bound to the criteria are shared
// with StockInWindow, which reads and sets them by reference.
void StockIntoWarehouse() {
  Window w("Stock Into Warehouse Orders", {0, 0, 560, 420});
  std::string status = "Pending";
  Date from, to;
  // These texts are compared literally in StockInWindow: "Pending" is tested by name and
  // everything else counts as finalised, so renaming it here alone would break the actions and the
  // search.
  Control& statusList = ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "ORDER_STATUS:Prompt", "Select", "ORDER_STATUS", Binding::local(status, 10), {"Pending", "Finalised"}));
  Control& fromEntry = ui::CriteriaFields(w).entry(
      {"FR_DATE:Prompt", "From Date In", "FR_DATE", Binding::local(from), "@d6b"});
  Control& toEntry =
      ui::CriteriaFields(w).entry({"TO_DATE:Prompt", "To Date In", "TO_DATE", Binding::local(to), "@d6b"});
  Control& getRecords =
      declareSelectionBar(w, {.clear = ClearButton::None, .getName = "GETRECORDS"}).getRecords;
  Control& orderList = w.list("LIST:3");
  auto [locator, clear] = declareLocator(w);
  Control& addOrder = w.button("INSERT:3", "Add Order");
  Control& editOrder = w.button("CHANGE:3", "Edit Order");
  Control& deleteOrder = w.button("DELETE:3", "Delete Order");
  w.string("LinesTitle", "Products received in the selected order");
  Control& lineList = w.list("LIST");
  Control& addLine = w.button("INSERT", "Add Product");
  Control& editLine = w.button("CHANGE", "Edit");
  Control& deleteLine = w.button("DELETE", "Delete");
  Control& createPutAway = w.button("CREATEPUTAWAY", "Create Put Away Records");
  createPutAway.tip = "Create put away records for the selected product line";
  Control& deletePutAway = w.button("DELETEPUTAWAY", "Delete Put Away List");
  w.string("PutAwayTitle", "Put-away list for the selected product");
  Control& itemList = w.list("LIST:2");
  Control& addItem = w.button("INSERT:2", "Add");
  Control& editItem = w.button("CHANGE:2", "Update Storage Details");
  Control& deleteItem = w.button("DELETE:2", "Delete");
  Control& commit = w.button("COMMITTOSTORAGE", "Commit Selected Order to Storage");
  Control& charges = w.button("VIEWORDERCHARGES", "View/Update Order Charges");
  Control& print = w.button("PRINTPUTAWAYLIST", "Print Put Away List");
  Control& received = w.button("MARKRECEIVED", "Mark All Stock on Order as Received");
  Control& close = w.button("CLOSE", "Close");
  (void)fromEntry;
  (void)toEntry;

  SqlList orders(w, orderList, ACCESS_ORDERS, "ORD");
  orders.addColumn("Order ID",
                   orders.addSelectField(&dict::ORDERS_Record::ID, dict::ORDERS_Record::PRIMARY_KEY), "@n10",
                   44, 'R');
  orders.addColumn("W/H", orders.addSelectField(&dict::ORDERS_Record::WAREHOUSE_CODE), "@s4", 24);
  orders.addColumn("WH Client",
                   orders.addSelectField(&dict::ORDERS_Record::CUSTFILE_CODE, dict::ORDERS_Record::CUST_KEY),
                   "@s10", 50);
  orders.addColumn("Client's client", orders.addSelectField(&dict::ORDERS_Record::CUST_CLIENT_CODE), "@s10",
                   50);
  orders.addColumn("Del. Point", orders.addSelectField(&dict::ORDERS_Record::CUST_CLIENT_CLIENT_CODE), "@s10",
                   50);
  orders.addColumn(
      "Order Date",
      orders.addSelectField(&dict::ORDERS_Record::ORDER_DATE, dict::ORDERS_Record::ORDER_DATE_KEY), "@d6b",
      44);
  orders.addColumn("Arrived", orders.addSelectField(&dict::ORDERS_Record::COMPLETED_DATE), "@d6b", 44);
  orders.addColumn("Order Number", orders.addSelectField(&dict::ORDERS_Record::ORDER_NUMBER), "@s20", 70);
  orders.addColumn("Reference", orders.addSelectField(&dict::ORDERS_Record::REFERENCE), "@s20", 70);
  orders.addColumn("Type", orders.addSelectField(&dict::ORDERS_Record::ORDER_TYPE), "@s10", 40);
  // The same condition that getRecords builds for "Pending", given here so the first list matches
  // the starting status. Change both together.
  orders.setWhere(table::isNull(&dict::ORDERS_Record::COMPLETED_DATE) &&
                  table::eq(&dict::ORDERS_Record::ORDER_TYPE, "Stock In"));
  orders.setLocator(locator, &clear);

  SqlList lines(w, lineList, ACCESS_ORDERS_IN, "ORDI");
  lines.addColumn("Product", lines.addSelectField(&dict::ORDERS_IN_Record::PRODUCT_CODE), "@s20", 70);
  lines.addColumn("Plts In", lines.addSelectField(&dict::ORDERS_IN_Record::PLTS_RECV), "@n7", 30, 'R');
  lines.addColumn("U/Plt", lines.addSelectField(&dict::ORDERS_IN_Record::PALLET_QTY), "@n5", 24, 'R');
  lines.addColumn("Units In", lines.addSelectField(&dict::ORDERS_IN_Record::UNITS_RECV), "@n7", 30, 'R');
  lines.addColumn("1Loc", lines.addSelectField(&dict::ORDERS_IN_Record::UNITS_IN_ONE_LOCATION), "@s1", 16);
  lines.addColumn("Date In", lines.addSelectField(&dict::ORDERS_IN_Record::DATE_INTO_WH), "@d6b", 44);
  lines.addColumn("Batch Number", lines.addSelectField(&dict::ORDERS_IN_Record::BATCH_NO), "@s20", 60);
  lines.addColumn("Expiry", lines.addSelectField(&dict::ORDERS_IN_Record::EXPIRY_DATE), "@d6b", 44);
  lines.addColumn("Haz", lines.addSelectField(&dict::ORDERS_IN_Record::HAZARD_FLAG), "@s1", 16);
  lines.addColumn("Reference", lines.addSelectField(&dict::ORDERS_IN_Record::REFERENCE), "@s20", 60);
  lines.addColumn("Order ID",
                  lines.addSelectField(&dict::ORDERS_IN_Record::ORDER_ID, dict::ORDERS_IN_Record::ORDER_KEY),
                  "@n10", 40, 'R');
  lines.addColumn("Product Line ID",
                  lines.addSelectField(&dict::ORDERS_IN_Record::ID, dict::ORDERS_IN_Record::PRIMARY_KEY),
                  "@n10", 40, 'R');

  SqlList items(w, itemList, ACCESS_STOCK_ITEM, "STKI");
  items.addColumn("Location", items.addSelectField(&dict::STOCK_ITEM_Record::LOCATION_CODE), "@s9", 40);
  items.addColumn("Product", items.addSelectField(&dict::STOCK_ITEM_Record::PRODUCT_CODE), "@s20", 70);
  items.addColumn("Units In", items.addSelectField(&dict::STOCK_ITEM_Record::UNITS_RECV), "@n7", 30, 'R');
  items.addColumn("Date In", items.addSelectField(&dict::STOCK_ITEM_Record::DATE_INTO_WH), "@d6b", 44);
  items.addColumn("Batch Number", items.addSelectField(&dict::STOCK_ITEM_Record::BATCH_NO), "@s20", 60);
  items.addColumn("Expiry", items.addSelectField(&dict::STOCK_ITEM_Record::EXPIRY_DATE), "@d6b", 44);
  items.addColumn("Haz", items.addSelectField(&dict::STOCK_ITEM_Record::HAZARD_FLAG), "@s1", 16);
  items.addColumn("Reference", items.addSelectField(&dict::STOCK_ITEM_Record::REFERENCE), "@s20", 60);
  items.addColumn(
      "Product Line ID",
      items.addSelectField(&dict::STOCK_ITEM_Record::ORDER_IN_ID, dict::STOCK_ITEM_Record::ORDER_IN_KEY),
      "@n10", 40, 'R');
  items.addColumn("Stock Item ID",
                  items.addSelectField(&dict::STOCK_ITEM_Record::ID, dict::STOCK_ITEM_Record::PRIMARY_KEY),
                  "@n10", 40, 'R');

  // The braced list must follow the member order of Controls exactly.
  StockInWindow window(
      w, orders, orderList,
      {statusList, getRecords, createPutAway, deletePutAway, commit, charges, print, received}, status, from,
      to);
  window.setButtons({.insert = &addOrder, .change = &editOrder, .remove = &deleteOrder, .close = &close});
  window.setForm(&UpdateStockInOrder);
  // Added first, so this is child(0), from which the put-away actions fetch their product line.
  window.addChild({.rows = &lines,
                   .list = &lineList,
                   .relation = &RELATE_ORDERS_IN,
                   .buttons = {.insert = &addLine, .change = &editLine, .remove = &deleteLine},
                   .filter =
                       [&](bool selected) {
                         // Called when the rows are to be chosen, so ORDERS.ID is read then and
                         // not when the window is built. With no order selected the list is
                         // emptied, or lines of an order fetched earlier could still appear.
                         if (selected)
                           lines.setWhere(table::eq(&dict::ORDERS_IN_Record::ORDER_ID, ORDERS.ID));
                         else
                           lines.setNoRows();
                       },
                   .form =
                       [] {
                         // A product line belongs to the current order, so its form is handed the
                         // order's ID and client codes as they stand in ORDERS when it opens.
                         UpdateORDERS_IN(ORDERS.ID, ORDERS.CUSTFILE_CODE.clip(),
                                         ORDERS.CUST_CLIENT_CODE.clip(),
                                         ORDERS.CUST_CLIENT_CLIENT_CODE.clip());
                       }});
  // Added second, so this is child(1). Its filter reads ORDERS_IN.ID and thus depends on the line
  // selected in child 0; the two must not change places.
  window.addChild({.rows = &items,
                   .list = &itemList,
                   .relation = &RELATE_STOCK_ITEM,
                   .buttons = {.insert = &addItem, .change = &editItem, .remove = &deleteItem},
                   .filter =
                       [&](bool selected) {
                         if (selected)
                           items.setWhere(table::eq(&dict::STOCK_ITEM_Record::ORDER_IN_ID, ORDERS_IN.ID));
                         else
                           items.setNoRows();
                       },
                   .form = &UpdateSTOCK_ITEMputAway});
  window.protect(rightNameList({"Access"}));
  window.run();
}
