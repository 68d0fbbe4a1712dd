// StockOutOfWarehouse: the delivery orders with their lines and picks, the filters, the
// printed lists, picking, and the completion that writes the order's Out charges.
#include "dictionary/reads/orders.h"
#include "dictionary/reads/orders_out.h"
#include "dictionary/reads/stock_item.h"
#include "dictionary/reads/stock_pick.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/orders.h"
#include "dictionary/tables/orders_out.h"
#include "dictionary/tables/stock_item.h"
#include "dictionary/tables/stock_pick.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/look_up.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/rights.h"
#include "warehouse/charges/charges_windows.h"
#include "warehouse/masters/client_chain.h"
#include "warehouse/reports/stock_reports.h"
#include "warehouse/stock/stock_out.h"
#include "warehouse/stock/stock_windows.h"
#include "warehouse/windows/linked_lists.h"

using namespace vok;
using namespace vok::ui;

namespace {

// What the user filters on. The defaults are the state that Clear goes back to: no dates, no
// client, incomplete orders.
struct Filters {
  Date from, to;
  std::string client;
  std::string status = "Incomplete";
};

// The controls StockOutWindow handles itself, filled by position where the window is built.
// Controls for adding, editing and deleting are not here, as they go through setButtons and
// addChild.
struct StockOutControls {
  Control& client;
  Control& clear;
  Control& getRecords;
  Control& pickList;
  Control& shippingList;
  Control& complete;
  Control& charges;
  Control& pick;
};

// Links three lists: orders, the lines of the selected order, and the picks of the selected line.
// Selected rows are fetched into the global ORDERS and ORDERS_OUT records, and the actions below
// read their arguments from there, so a fetch must come before any use of them.
class StockOutWindow : public vok::wh::LinkedListWindow {
 public:
  StockOutWindow(Window& w, SqlList& orders, Control& list, StockOutControls c, Filters& f)
      : LinkedListWindow("StockOutOfWarehouse", w, RELATE_ORDERS, orders, list),
        orders_(orders),
        c_(c),
        f_(f) {
    lookUps_.add(c.client, vok::wh::warehouseClientLookUp(false));
  }

 protected:
  // The list opens on incomplete orders, which have no charges to view. getRecords decides afresh
  // on each load whether the button is enabled.
  int init() override {
    const int level = LinkedListWindow::init();
    window().disable(c_.charges, "Choose the orders to list first.");
    return level;
  }

  // Buttons handled here end with Notify; the client field goes to its look-up, and any other
  // control falls through to the base.
  int takeAccepted(Control& c) override {
    if (c.id == c_.client.id) return lookUps_.take(*this, c);
    if (c.id == c_.clear.id) {
      window().forgetRefused();
      // Assigning through the reference resets the variables the entry fields are bound to, and
      // the display then shows them. The order list keeps its rows until the records are fetched
      // again.
      f_ = Filters{};
      window().display();
      return Level::Notify;
    }
    if (c.id == c_.getRecords.id) {
      // The entries are taken over first; if that does not succeed, the list stays as it was.
      if (takeEntries()) getRecords();
      return Level::Notify;
    }
    if (c.id == c_.pickList.id || c.id == c_.shippingList.id || c.id == c_.charges.id) {
      // ORDERS.ID is valid for the reports and the charges only after this fetch; with no order
      // selected nothing is opened.
      if (rows().fetchSelected()) {
        if (c.id == c_.pickList.id)
          PrintPickList(ORDERS.ID);
        else if (c.id == c_.shippingList.id)
          PrintShippingList(ORDERS.ID);
        else
          ViewWarehouseCharges(ORDERS.ID, "");
      }
      window().display();
      return Level::Notify;
    }
    if (c.id == c_.complete.id) {
      if (rows().fetchSelected()) complete(ORDERS.ID);
      // Reloaded whatever the outcome: a completed order no longer belongs in the incomplete list,
      // and a refusal may mean that the row shown was out of date.
      rows().load();
      reloadChildren();
      return Level::Notify;
    }
    if (c.id == c_.pick.id) {
      pick();
      return Level::Notify;
    }
    return LinkedListWindow::takeAccepted(c);
  }

 private:
  // Asks the user and hands the work to completeStockOut. Expects the order in ORDERS, as its
  // caller has just fetched it.
  void complete(std::uint32_t orderId) {
    // A quick answer from the fetched record that spares the user the question. It does not
    // replace the check in completeStockOut, which looks again with the order row locked.
    if (ORDERS.COMPLETED_DATE.value() != 0) {
      message("This order has already been completed. You must have pressed this button by mistake.",
              "Information", Icon::Information);
      return;
    }
    // No is the default button, and any answer but Yes leaves the order untouched.
    if (message("Do you wish to mark this Order as completed?", "Warning", Icon::Exclamation,
                Button::Yes | Button::No, Button::No) != Button::Yes)
      return;
    const vok::wh::Outcome outcome = vok::wh::completeStockOut(orderId, Date::today());
    if (!outcome)
      message(outcome.message, outcome.caption,
              outcome.caption == "Information" ? Icon::Information : Icon::None);
  }

  // Opens picking for the selected line. Both the order and the line must be fetched, because the
  // call takes the warehouse and client codes from one and the product and quantities from the
  // other.
  void pick() {
    // Child 0 is the line list and child 1 the pick list, by the order of the addChild calls in
    // StockOutOfWarehouse.
    auto& lines = *child(0).rows;
    if (!rows().fetchSelected() || !lines.fetchSelected()) return;
    // Ordered 10 with 7 picked opens the picking window; 10 of 10 shows the message instead.
    if (ORDERS_OUT.PICK_TYPE_PICKED < ORDERS_OUT.PICK_TYPE_ORDERED) {
      PickStock(ORDERS_OUT.ID, ORDERS_OUT.PICK_TYPE_ORDERED, ORDERS_OUT.PICK_TYPE_PICKED,
                ORDERS.WAREHOUSE_CODE.clip(), ORDERS.CUSTFILE_CODE.clip(), ORDERS.CUST_CLIENT_CODE.clip(),
                ORDERS.CUST_CLIENT_CLIENT_CODE.clip(), ORDERS_OUT.PRODUCT_CODE.clip(),
                ORDERS_OUT.PICK_TYPE.clip());
    } else {
      message("This product line has been fulfilled.", "Information");
    }
    // Picking may have changed the picked quantity of the line and added picks, so the line's row
    // and the pick list are both read again.
    lines.refreshSelected();
    reloadChildren(1);
  }

  // Turns the filters into the condition of the order list, then loads it and the lists below it.
  // The two status-bound buttons are switched here too, so they follow the status that was loaded
  // and not one merely chosen in the field.
  void getRecords() {
    for (Control* c : {&c_.client}) window().update(*c);
    const bool incomplete = f_.status == "Incomplete";
    // The two buttons are opposites: an incomplete list allows completion and blocks charges, a
    // completed list the reverse.
    window().disable(c_.complete, !incomplete, "Only incomplete orders are marked completed.");
    window().disable(c_.charges, incomplete,
                     "An incomplete order has no charges yet: mark it completed first.");
    using ORD = dict::ORDERS_Record;
    table::Where<ORD> where;
    if (!f_.from.empty() || !f_.to.empty()) {
      // One date alone means that single day. With only the 5th given as From, To becomes the 5th
      // as well, and since f_ is bound to the fields the filter itself is changed. With both dates
      // empty no date condition is set.
      if (f_.from.empty()) f_.from = f_.to;
      if (f_.to.empty()) f_.to = f_.from;
      where = table::ge(&ORD::ORDER_DATE, f_.from) && table::le(&ORD::ORDER_DATE, f_.to);
    }
    // A client of blanks alone counts as no client filter.
    if (!clip(f_.client).empty()) where = where && table::eq(&ORD::CUSTFILE_CODE, clip(f_.client));
    where =
        where && (incomplete ? table::isNull(&ORD::COMPLETED_DATE) : table::notNull(&ORD::COMPLETED_DATE));
    // The order type is added to every load, whatever the filters, because this window's forms and
    // completion are for delivery orders.
    orders_.setWhere(where && table::eq(&ORD::ORDER_TYPE, "Stock Out"));
    orders_.load();
    reloadChildren();
  }

  SqlList& orders_;
  StockOutControls c_;
  // Refers to the local in StockOutOfWarehouse, which is declared before this window and so
  // outlives it.
  Filters& f_;
  FieldLookUps lookUps_;
};

}  // namespace

// Declares the controls, fills the three lists with columns, links them through StockOutWindow and
// runs it. The filters, lists and controls are locals that the window and its lambdas refer to, so
// they must stay in scope until run returns.
void StockOutOfWarehouse() {
  Window w("Stock Delivery Orders", {0, 0, 550, 330});
  Filters f;
  ui::CriteriaFields(w).entries(
      {{"FR_ORDER_DATE:Prompt", "From Order Date", "FR_ORDER_DATE", Binding::local(f.from), "@d6b"},
       {"TO_ORDER_DATE:Prompt", "To Order Date", "TO_ORDER_DATE", Binding::local(f.to), "@d6b"}});
  Control& client = ui::CriteriaFields(w).entries(
      {{"SELECTED_CUSTFILE_CODE:Prompt", "WH Client", "SELECTED_CUSTFILE_CODE", Binding::local(f.client, 10),
        "@s10"},
       ui::Criterion::dropList("ORDER_STATUS:Prompt", "Status", "ORDER_STATUS", Binding::local(f.status, 10),
                               {"Incomplete", "Completed"})});
  const SelectionBar bar = declareSelectionBar(w, {.clearFirst = true, .clearName = "ClearFilters"});
  Control& clear = *bar.clear;
  Control& getRecords = bar.getRecords;
  Control& orderList = w.list("OrderList");
  auto [locator, clearLocator] = declareLocator(w);
  Control& addOrder = w.button("AddOrder", "Add Order");
  Control& editOrder = w.button("EditOrder", "Edit");
  Control& deleteOrder = w.button("DeleteOrder", "Delete");
  Control& close = w.button("Close", "Close");
  Control& pickList = w.button("PrintPickList", "Print Pick List");
  Control& shippingList = w.button("PrintShippingList", "Print Shipping List");
  Control& complete = w.button("MarkCompleted", "Mark Order as Completed");
  Control& charges = w.button("ViewCharges", "View/Update Order Charges");
  Control& lineList = w.list("LineList");
  Control& addLine = w.button("AddProduct", "Add Product");
  Control& editLine = w.button("EditLine", "Edit");
  Control& deleteLine = w.button("DeleteLine", "Delete");
  Control& pick = w.button("PickStock", "Pick Stock");
  Control& pickRows = w.list("PickList");
  Control& addPick = w.button("AddPick", "Add");
  Control& editPick = w.button("EditPick", "Edit");
  Control& deletePick = w.button("DeletePick", "Delete Pick");

  SqlList orders(w, orderList, ACCESS_ORDERS, "ORD");
  orders.addColumn("Order ID",
                   orders.addSelectField(&dict::ORDERS_Record::ID, dict::ORDERS_Record::PRIMARY_KEY), "@n10",
                   44, 'R');
  orders.addColumn("WH", orders.addSelectField(&dict::ORDERS_Record::WAREHOUSE_CODE), "@s4", 24);
  orders.addColumn("Order Number", orders.addSelectField(&dict::ORDERS_Record::ORDER_NUMBER), "@s20", 70);
  orders.addColumn("Reference", orders.addSelectField(&dict::ORDERS_Record::REFERENCE), "@s20", 70);
  orders.addColumn("WH Client",
                   orders.addSelectField(&dict::ORDERS_Record::CUSTFILE_CODE, dict::ORDERS_Record::CUST_KEY),
                   "@s10", 50);
  orders.addColumn("Client's client", orders.addSelectField(&dict::ORDERS_Record::CUST_CLIENT_CODE), "@s10",
                   50);
  orders.addColumn("Del. Point", orders.addSelectField(&dict::ORDERS_Record::CUST_CLIENT_CLIENT_CODE), "@s10",
                   50);
  orders.addColumn("Order Type", orders.addSelectField(&dict::ORDERS_Record::ORDER_TYPE), "@s10", 40);
  orders.addColumn(
      "Order Date",
      orders.addSelectField(&dict::ORDERS_Record::ORDER_DATE, dict::ORDERS_Record::ORDER_DATE_KEY), "@d6b",
      44);
  orders.addColumn("Completed", orders.addSelectField(&dict::ORDERS_Record::COMPLETED_DATE), "@d6b", 44);
  orders.addColumn("Carrier", orders.addSelectField(&dict::ORDERS_Record::CARRIER_CODE), "@s10", 44);
  orders.addColumn("Created", orders.addSelectField(&dict::ORDERS_Record::CREATED_DATE), "@d6b", 44);
  orders.addColumn("Time", orders.addSelectField(&dict::ORDERS_Record::CREATED_TIME), "@t1b", 30);
  orders.addColumn("Created by", orders.addSelectField(&dict::ORDERS_Record::CREATED_BY), "@s12", 50);
  // The first load does not go through getRecords, so this repeats the condition that the default
  // filters give; a change to those defaults has to be made here as well.
  orders.setWhere(table::isNull(&dict::ORDERS_Record::COMPLETED_DATE) &&
                  table::eq(&dict::ORDERS_Record::ORDER_TYPE, "Stock Out"));
  orders.setLocator(locator, &clearLocator);

  SqlList lines(w, lineList, ACCESS_ORDERS_OUT, "ORDO");
  lines.addColumn("Product", lines.addSelectField(&dict::ORDERS_OUT_Record::PRODUCT_CODE), "@s20", 70);
  lines.addColumn("Quantity", lines.addSelectField(&dict::ORDERS_OUT_Record::PICK_TYPE_ORDERED), "@n7", 30,
                  'R');
  lines.addColumn("Ordered", lines.addSelectField(&dict::ORDERS_OUT_Record::PICK_TYPE), "@s10", 36);
  lines.addColumn("Qty Picked", lines.addSelectField(&dict::ORDERS_OUT_Record::PICK_TYPE_PICKED), "@n-8", 34,
                  'R');
  lines.addColumn("Units", lines.addSelectField(&dict::ORDERS_OUT_Record::UNITS_PICKED), "@n-8", 34, 'R');
  lines.addColumn(
      "Order ID",
      lines.addSelectField(&dict::ORDERS_OUT_Record::ORDER_ID, dict::ORDERS_OUT_Record::ORDER_KEY), "@n10",
      40, 'R');
  lines.addColumn("ID",
                  lines.addSelectField(&dict::ORDERS_OUT_Record::ID, dict::ORDERS_OUT_Record::PRIMARY_KEY),
                  "@n10", 40, 'R');

  // The location and product of each pick come with the page, in the page's own read.
  SqlList picks(w, pickRows, ACCESS_STOCK_PICK, "STKP");
  // The stock item's ID is selected ahead of its own column, which is added further down with this
  // index, because onRow needs it to find the location and product.
  const int itemField = picks.addSelectField(&dict::STOCK_PICK_Record::STOCK_ITEM_ID);
  // Location and Product must stay the first two columns: onRow writes them as cells 0 and 1.
  picks.addComputedColumn("Location", 40);
  picks.addComputedColumn("Product", 70);
  picks.addColumn("Units", picks.addSelectField(&dict::STOCK_PICK_Record::UNITS), "@n7", 30, 'R');
  picks.addColumn("Date Picked", picks.addSelectField(&dict::STOCK_PICK_Record::PICK_DATE), "@d6b", 44);
  picks.addColumn("Status", picks.addSelectField(&dict::STOCK_PICK_Record::STATUS_CODE), "@s20", 60);
  picks.addColumn("STOCK ITEM ID", itemField, "@n10", 40, 'R');
  picks.addColumn(
      "ORDER DETAIL ID",
      picks.addSelectField(&dict::STOCK_PICK_Record::ORDER_OUT_ID, dict::STOCK_PICK_Record::ORDER_OUT_KEY),
      "@n10", 40, 'R');
  picks.addColumn("ID",
                  picks.addSelectField(&dict::STOCK_PICK_Record::ID, dict::STOCK_PICK_Record::PRIMARY_KEY),
                  "@n10", 40, 'R');
  // Fills the two computed cells from the pick's stock item. If that item cannot be read the cells
  // show error marks, so the pick stays visible in the list and can still be edited or deleted.
  picks.onRow = [](ListRow& row, const void* record) {
    const auto& p = *static_cast<const dict::STOCK_PICK_Record*>(record);
    dict::STOCK_ITEM_Record item;
    if (dict::readRow(item, p.STOCK_ITEM_ID)) {
      row.cells[0].text = item.LOCATION_CODE.clip();
      row.cells[1].text = item.PRODUCT_CODE.clip();
    } else {
      row.cells[0].text = "**ERROR**";
      row.cells[1].text = "***ERROR***";
    }
  };

  // The braces follow the member order of StockOutControls; all are of one type, so a swapped pair
  // would compile and answer to the wrong button.
  StockOutWindow window(w, orders, orderList,
                        {client, clear, getRecords, pickList, shippingList, complete, charges, pick}, f);
  window.setButtons({.insert = &addOrder, .change = &editOrder, .remove = &deleteOrder, .close = &close});
  window.setForm(&UpdateStockOutOrder);
  // Added first, which makes it child 0, the one pick() reads.
  window.addChild({.rows = &lines,
                   .list = &lineList,
                   .relation = &RELATE_ORDERS_OUT,
                   .buttons = {.insert = &addLine, .change = &editLine, .remove = &deleteLine},
                   .filter =
                       [&](bool selected) {
                         // The filter follows the order now in ORDERS. With none selected the list
                         // is emptied, so lines of an earlier order do not stay on show.
                         if (selected)
                           lines.setWhere(table::eq(&dict::ORDERS_OUT_Record::ORDER_ID, ORDERS.ID));
                         else
                           lines.setNoRows();
                       },
                   .form =
                       [] {
                         UpdateORDERS_OUT(ORDERS.ID, ORDERS.CUSTFILE_CODE.clip(),
                                          ORDERS.CUST_CLIENT_CODE.clip(),
                                          ORDERS.CUST_CLIENT_CLIENT_CODE.clip());
                       }});
  // Added second, as child 1, and dependent on the line list: its filter and form both take the
  // line from ORDERS_OUT. After the pick form the line's row is read again, since its picked
  // figures may have changed.
  window.addChild({.rows = &picks,
                   .list = &pickRows,
                   .relation = &RELATE_STOCK_PICK,
                   .buttons = {.insert = &addPick, .change = &editPick, .remove = &deletePick},
                   .filter =
                       [&](bool selected) {
                         if (selected)
                           picks.setWhere(table::eq(&dict::STOCK_PICK_Record::ORDER_OUT_ID, ORDERS_OUT.ID));
                         else
                           picks.setNoRows();
                       },
                   .form = [] { UpdateSTOCK_PICK(ORDERS_OUT.ID, ORDERS_OUT.PICK_TYPE.clip()); },
                   .afterForm = [&](int) { lines.refreshSelected(); }});
  // The access right is set up before run, so it applies from the moment the window opens.
  window.protect(rightNameList({"Access"}));
  window.run();
}
