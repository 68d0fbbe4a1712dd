// PrintPickList, PrintShippingList and PrintPutawayList: the printed lists of one order
// for the warehouse floor and the consignee. Each reads its rows with bound values into
// the report's own variables and prints one detail band per row.
#include <memory>
#include <vector>

#include "dictionary/reads/custfile.h"
#include "dictionary/reads/orders.h"
#include "platform/base/picture.h"
#include "platform/base/same_text.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/report/report_layout.h"
#include "platform/ui/message_window.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "warehouse/reports/report_units.h"
#include "warehouse/reports/stock_reports.h"

using namespace vok;
using report::Align;
using report::Band;
using ui::Binding;

namespace {

// Thousandths of an inch, as the lists were laid out, in points.
using vok::wh::in;

// Prints the pick, shipping and put away lists of one order. Each Print function first lays out
// bands bound to its own local variables, then calls run() with a body that fills the heading
// through readOrder, reads rows through select and prints a named detail band for each. The bands
// hold references and not values, so the variables must outlive the run and be set before each
// print. A failed read is shown to the operator and the list goes on with what there is.
const report::Font kBold{"Arial", 10, true};
const report::Font kTitle{"Arial", 14, true};
const report::Font kUnder{"Arial", 10, false, false, true};

// One row of a select: its texts by column name (or alias). A name the select does not
// have stops the debug and test builds (db::unknownColumn); the release build reads it
// as blank.
struct Row {
  // Runs parallel to names: text[i] is the value of the column names[i]. select keeps the two
  // equally long, which get relies on when it indexes both.
  std::vector<std::string> text;
  // One list of names shared by all rows of a select, so it is not copied per row; it lives as
  // long as any of the rows.
  std::shared_ptr<const std::vector<std::string>> names;
  // Searches the names in order without regard to case, so "units" finds "UNITS"; with two columns
  // of one name the first wins.
  std::string get(std::string_view column) const {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (sameTextIgnoringCase((*names)[i], column)) return text[i];
#ifndef NDEBUG
    db::unknownColumn(column, *names, "an order list's select");
#endif
    return {};
  }
};

// Only tells the operator; it stops nothing, so select and readOrder carry on after it.
void showListFailure(const std::string& error) {
  ui::message("SQL Syntax Error: " + error, "SQL Sytax Error", Icon::Exclamation);
}

// The rows of a select as texts (NULL as empty), trailing blanks cut. A failed select
// is shown, so that a shorter list never passes for the whole one; the list goes on
// with what it has read.
std::vector<Row> select(const std::string& sql, const std::vector<db::Param>& params) {
  // All rows are gathered before the function returns and the statement ends with it. A caller can
  // therefore start another select for each row while looping over the result, as the nested loops
  // below do.
  std::vector<Row> rows;
  db::Statement st;
  if (st.run(sql, params)) {
    // The names come from the statement itself, so an alias such as the UNITS of a sum is found
    // like a plain column.
    const auto names = std::make_shared<const std::vector<std::string>>(st.columnNames());
    while (st.fetch()) {
      Row r{{}, names};
      for (const std::string& name : *names) r.text.push_back(clip(db::textOf(st, name).value_or("")));
      rows.push_back(std::move(r));
    }
  }
  // Asked after the loop, so it covers both a statement that did not run and a fetch that broke
  // off midway; the rows read until then are still returned.
  if (st.failed()) showListFailure(st.error().message);
  return rows;
}

// The texts the heading bands refer to. They are empty while the layout is built and filled by
// readOrder once the report runs, so a Heading has to stay alive until run() returns.
struct Heading {
  std::string company, client, shipTo, instructions, warehouse, carrier, lineId;
  // Set when the Heading is made, so every page shows the same date even when the run passes
  // midnight.
  std::string today = formatDate(Date::today(), "@d8");
};

// The lines of a text box: up to `lines` lines of the text, split at its line breaks.
void textBox(Band& band, double x, double y, double w, int lines, std::string& text, report::Font font) {
  // Each line is a computed field of its own, 12 points below the one before. The text is captured
  // by reference, since it is still empty when the layout is built, and the line's index by value,
  // since i changes with the loop.
  for (int i = 0; i < lines; ++i)
    band.computed(
        in(x), in(y) + 12 * i, in(w),
        [&text, i] {
          std::size_t start = 0;
          for (int k = 0; k < i; ++k) {
            start = text.find('\n', start);
            if (start == std::string::npos) return std::string();
            ++start;
          }
          // When no break follows, the length comes out larger than the rest of the text and
          // substr stops at its end. A text that ends in a break leaves start at its end, which
          // gives an empty line.
          std::string line = text.substr(start, text.find('\n', start) - start);
          // A text with Windows line breaks still has the carriage return before the break, which
          // would otherwise be printed.
          if (!line.empty() && line.back() == '\r') line.pop_back();
          return line;
        },
        font);
}

// The signature blocks under a list: "Picked By:" (or "Put Away By:") and "Checked By:".
Band signatures(const std::string& who) {
  Band f;
  f.height = in(1500);
  f.line(in(73), in(83), in(7677), in(83));
  // The same block twice, side by side: the left one under the given title, the right one for the
  // check. The positions are thousandths of an inch until in() turns them into points.
  for (const auto& [x, title] : {std::pair<double, std::string>{104, who}, {4063, "Checked By:"}}) {
    f.text(in(x), in(167), title, kBold);
    f.text(in(x), in(469), "Name: ______________________________");
    f.text(in(x), in(833), "Signature: _________________________");
    f.text(in(x), in(1167), "Date: ____ / ____ / ____   Time: ___ : ___");
  }
  return f;
}

// The top of the pick and put away lists. It keeps references to v, so the company name set later
// by readOrder is the one printed. The shipping list has a heading of its own, with the client in
// this place.
void commonHeader(Band& h, Heading& v, const std::string& title) {
  h.computed(0, 0, in(1300), [&v] { return v.today; });
  h.value(in(1354), 0, in(5000), Binding::local(v.company), "", report::Font{}, Align::Centre);
  h.pageNumber(in(6771), 0, in(900));
  h.text(in(1354), in(240), title, kTitle, in(5000), Align::Centre);
}

// The order of the list (cleared when there is none) and its heading.
dict::ORDERS_Record readOrder(std::uint32_t orderId, Heading& v) {
  // Filled here and not while the layout is built, so it is read along with the order.
  v.company = companyRow().COY_NAME.clip();
  dict::ORDERS_Record order;
  // Only a read that failed is shown. An order that does not exist raises no message and leaves
  // the heading texts taken from it blank.
  if (dict::readRow(order, orderId).failed) showListFailure(ACCESS_ORDERS.errorText());
  v.shipTo = order.SHIP_TO.clip();
  v.instructions = order.DELIVERY_INSTR.clip();
  v.warehouse = order.WAREHOUSE_CODE.clip();
  v.carrier = order.CARRIER_CODE.clip();
  dict::CUSTFILE_Record client;
  // The client's name is found through the code on the order; if the read fails, the list is still
  // printed after the message.
  if (dict::readRow(client, order.CUSTFILE_CODE.clip()).failed) showListFailure(ACCESS_CUSTFILE.errorText());
  v.client = client.NAME.clip();
  return order;
}

// Returns only when the report has ended, which lets the bodies capture the caller's variables by
// reference. The result of the run is passed back, though the three lists do not use it.
int run(const char* procedure, const report::ReportLayout& layout,
        std::function<void(report::ReportRun&)> body) {
  report::ReportRun report(procedure, layout, report::ReportRun::Variant::Plain);
  report.body = std::move(body);
  return report.run();
}

}  // namespace

void PrintPickList(std::uint32_t orderId) {
  Heading v;
  // The values of one detail row. The band is bound to these members, so each row overwrites the
  // last and must be printed before the next is filled in.
  struct Detail {
    std::string warehouse, product, location, type, batch, expiry, haz;
    std::string quantity, units;
  } d;
  report::ReportLayout l;
  l.header.height = in(2500);
  // A reference into the layout, so what is added through h goes into the layout's own header.
  Band& h = l.header;
  commonHeader(h, v, "STOCK PICK LIST");
  h.text(in(104), in(667), "Ship To:", kUnder);
  textBox(h, 104, 833, 3750, 5, v.shipTo, kBold);
  h.text(in(4479), in(833), "From:").value(in(4896), in(833), in(2700), Binding::local(v.client), "", kBold);
  h.text(in(4063), in(1167), "Warehouse:")
      .value(in(4896), in(1167), in(600), Binding::local(v.warehouse), "", kBold);
  h.text(in(4375), in(1500), "Carrier:")
      .value(in(4896), in(1500), in(1000), Binding::local(v.carrier), "", kBold);
  h.line(0, in(2063), in(7708), in(2063));
  h.text(in(21), in(2167), "WH").text(in(417), in(2167), "Product").text(in(1979), in(2167), "Location");
  h.text(in(2917), in(2167), "Pick Qty/Type").text(in(3958), in(2167), "Units", {}, in(520), Align::Right);
  h.text(in(4688), in(2167), "Batch Number")
      .text(in(6250), in(2167), "Expiry Date", {}, in(900), Align::Right);
  h.text(in(7292), in(2167), "Haz?");
  h.line(0, in(2406), in(7700), in(2406));
  l.footer = signatures("Picked By:");
  Band detail;
  detail.name = "PICKDETAIL";
  detail.height = 14;
  detail.value(0, 0, in(400), Binding::local(d.warehouse), "")
      .value(in(417), 0, in(1550), Binding::local(d.product), "")
      .value(in(1979), 0, in(900), Binding::local(d.location), "")
      .value(in(2813), 0, in(400), Binding::local(d.quantity), "", {}, Align::Right)
      .value(in(3229), 0, in(700), Binding::local(d.type), "")
      .value(in(3958), 0, in(520), Binding::local(d.units), "", {}, Align::Right)
      .value(in(4688), 0, in(1550), Binding::local(d.batch), "")
      .value(in(6250), 0, in(900), Binding::local(d.expiry), "", {}, Align::Right)
      .value(in(7292), 0, in(400), Binding::local(d.haz), "");
  l.add(detail);
  run("PrintPickList", l, [&](report::ReportRun& r) {
    readOrder(orderId, v);
    // Walks the order's lines by product and, within each, its picks in the order of their IDs.
    // The left join keeps a pick whose stock item is not found: its units are printed, with
    // product and location blank.
    for (const auto& line : select(
             "SELECT ID, PICK_TYPE FROM orders_out WHERE ORDER_ID = ? ORDER BY PRODUCT_CODE, ID", {orderId}))
      for (const auto& pick :
           select("SELECT p.UNITS, s.WAREHOUSE_CODE, s.PRODUCT_CODE, s.LOCATION_CODE, s.BATCH_NO, "
                  "s.EXPIRY_DATE, "
                  "s.HAZARD_FLAG FROM stock_pick p LEFT JOIN stock_item s ON s.ID = p.STOCK_ITEM_ID "
                  "WHERE p.ORDER_OUT_ID = ? ORDER BY p.ID",
                  {std::stoul(line.get("ID"))})) {
        // An empty text, as select gives for NULL, becomes "0" because std::stoll throws on it.
        const std::string picked = pick.get("UNITS");
        const long long units = std::stoll(picked.empty() ? "0" : picked);
        const long long quantity =
            line.get("PICK_TYPE") == "Pallet" ? 1 : units;  // one pick row is one pallet
        d.quantity = std::to_string(quantity);
        // The plural starts at two. A pallet pick of 48 units prints as 1 "Pallet" with 48 units;
        // a "Carton" pick of 12 units prints as 12 "Cartons" with 12 units.
        d.type = line.get("PICK_TYPE") + (quantity >= 2 ? "s" : "");
        d.units = std::to_string(units);
        // Taken from the stock item, while the warehouse in the heading is the order's.
        d.warehouse = pick.get("WAREHOUSE_CODE");
        d.product = pick.get("PRODUCT_CODE");
        d.location = pick.get("LOCATION_CODE");
        d.batch = pick.get("BATCH_NO");
        d.expiry = formatDate(Date::fromSql(pick.get("EXPIRY_DATE")), "@d6b");
        // Anything but "Y" prints as "--", including the blank of a pick without a stock item.
        d.haz = pick.get("HAZARD_FLAG") == "Y" ? "YES" : "--";
        r.engine().print("PICKDETAIL");
      }
  });
}

// Goes with the goods to the consignee, so it shows product totals without locations or batches,
// and its footer has one signature block for the receiver in place of signatures().
void PrintShippingList(std::uint32_t orderId) {
  Heading v;
  std::string product, descr, units;
  report::ReportLayout l;
  l.header.height = in(2625);
  Band& h = l.header;
  h.value(0, 0, in(4000), Binding::local(v.client), "", kTitle);
  h.text(in(5729), 0, "SHIPPING LIST", report::Font{"Arial", 16, true}, in(1875), Align::Right);
  h.value(in(6354), in(333), in(1250), Binding::local(v.carrier), "", kTitle, Align::Right);
  h.text(in(104), in(500), "Ship To:", kUnder);
  textBox(h, 104, 667, 3750, 6, v.shipTo, kBold);
  h.text(in(4063), in(500), "Delivery Instructions", kUnder);
  textBox(h, 4063, 667, 3542, 6, v.instructions, kBold);
  h.line(0, in(2229), in(7708), in(2229));
  h.text(in(208), in(2333), "Product code").text(in(1771), in(2333), "Description");
  h.text(in(6875), in(2333), "Units", {}, in(700), Align::Right);
  h.line(0, in(2542), in(7700), in(2542));
  Band& f = l.footer;
  f.height = in(1500);
  f.line(in(73), in(83), in(7677), in(83));
  f.text(in(104), in(333), "Received in good order and condition:", kBold);
  f.text(in(2917), in(333), "Name: ______________________________");
  f.text(in(2917), in(750), "Signature: _________________________");
  f.text(in(2917), in(1167), "Date: ____ / ____ / ____");
  f.text(in(5208), in(1167), "Time: ___ : ___");
  Band detail;
  detail.name = "SHIPDETAIL";
  detail.height = 14;
  detail.value(in(208), 0, in(1550), Binding::local(product), "")
      .value(in(1771), 0, in(5000), Binding::local(descr), "")
      .value(in(6875), 0, in(700), Binding::local(units), "", {}, Align::Right);
  l.add(detail);
  run("PrintShippingList", l, [&](report::ReportRun& r) {
    // This list keeps the order, because the descriptions below are looked up with its three
    // client codes.
    const dict::ORDERS_Record order = readOrder(orderId, v);
    const std::string client = order.CUSTFILE_CODE.clip(), clientsClient = order.CUST_CLIENT_CODE.clip(),
                      point = order.CUST_CLIENT_CLIENT_CODE.clip();
    // Each product once, with the units picked over all its lines; products with nothing
    // picked are left out.
    for (const auto& p :
         select("SELECT l.PRODUCT_CODE, SUM(k.UNITS) AS UNITS FROM orders_out l JOIN stock_pick k "
                "ON k.ORDER_OUT_ID = l.ID WHERE l.ORDER_ID = ? GROUP BY l.PRODUCT_CODE "
                "HAVING SUM(k.UNITS) <> 0 ORDER BY l.PRODUCT_CODE",
                {orderId})) {
      product = p.get("PRODUCT_CODE");
      units = format(std::stoll(p.get("UNITS").empty() ? "0" : p.get("UNITS")), "@n7");
      // Cleared first, as the look-up may find no row and the description of the product before
      // would then be printed again.
      descr.clear();
      // Runs once at most because of the LIMIT. Each client code of the product must be blank or
      // equal to the order's: a product kept for the client with the other two codes blank fits
      // any of that client's orders, one kept for another client does not.
      for (const auto& d :
           select("SELECT DESCR FROM product WHERE PRODUCT_CODE = ? AND (CUSTFILE_CODE = '' OR "
                  "CUSTFILE_CODE = ?) AND (CUST_CLIENT_CODE = '' OR CUST_CLIENT_CODE = ?) AND "
                  "(CUST_CLIENT_CLIENT_CODE = '' OR CUST_CLIENT_CLIENT_CODE = ?) LIMIT 1",
                  {product, client, clientsClient, point}))
        descr = d.get("DESCR");
      r.engine().print("SHIPDETAIL");
    }
  });
}

// Lists the stock items booked in for the order, one row each, with the location they go to. An
// incoming line without stock items prints no row.
void PrintPutawayList(std::uint32_t orderId) {
  Heading v;
  std::string product, location, units, batch, expiry, haz;
  report::ReportLayout l;
  l.header.height = in(1552);
  Band& h = l.header;
  commonHeader(h, v, "STOCK PUT AWAY LIST");
  h.text(in(104), in(667), "Job Number:")
      .value(in(938), in(667), in(1100), Binding::local(v.lineId), "", kBold);
  h.text(in(2083), in(667), "Client:")
      .value(in(2604), in(667), in(3000), Binding::local(v.client), "", kBold);
  h.text(in(104), in(833), "Warehouse:")
      .value(in(938), in(833), in(600), Binding::local(v.warehouse), "", kBold);
  h.line(0, in(1083), in(7708), in(1083));
  h.text(in(104), in(1167), "Product").text(in(1771), in(1167), "Location");
  h.text(in(2708), in(1167), "Units", {}, in(550), Align::Right);
  h.text(in(4167), in(1167), "Batch Number")
      .text(in(6042), in(1167), "Expiry Date")
      .text(in(7292), in(1167), "Haz?");
  h.line(0, in(1417), in(7700), in(1417));
  l.footer = signatures("Put Away By:");
  Band detail;
  detail.name = "PUTAWAYDETAIL";
  detail.height = 14;
  detail.value(in(104), 0, in(1600), Binding::local(product), "")
      .value(in(1771), 0, in(900), Binding::local(location), "")
      .value(in(2708), 0, in(550), Binding::local(units), "", {}, Align::Right)
      .value(in(4271), 0, in(1700), Binding::local(batch), "")
      .value(in(6042), 0, in(1000), Binding::local(expiry), "")
      .value(in(7292), 0, in(400), Binding::local(haz), "");
  l.add(detail);
  run("PrintPutawayList", l, [&](report::ReportRun& r) {
    readOrder(orderId, v);
    for (const auto& line :
         select("SELECT ID FROM orders_in WHERE ORDER_ID = ? ORDER BY PRODUCT_CODE, ID", {orderId})) {
      // The heading's job number is bound to this, so it is set before the line's first row is
      // printed; a heading printed from then on carries this line's ID.
      v.lineId = line.get("ID");
      for (const auto& s :
           select("SELECT PRODUCT_CODE, LOCATION_CODE, UNITS_RECV, BATCH_NO, EXPIRY_DATE, "
                  "HAZARD_FLAG FROM stock_item WHERE ORDER_IN_ID = ? ORDER BY LOCATION_CODE, ID",
                  {std::stoul(line.get("ID"))})) {
        product = s.get("PRODUCT_CODE");
        location = s.get("LOCATION_CODE");
        // The units received, not those still on hand, so a list printed again later shows the
        // same figures even after stock has been picked. Blank counts as zero, as std::stoll
        // cannot take an empty text.
        units = format(std::stoll(s.get("UNITS_RECV").empty() ? "0" : s.get("UNITS_RECV")), "@n7");
        batch = s.get("BATCH_NO");
        expiry = formatDate(Date::fromSql(s.get("EXPIRY_DATE")), "@d6b");
        haz = s.get("HAZARD_FLAG") == "Y" ? "YES" : "--";
        r.engine().print("PUTAWAYDETAIL");
      }
    }
  });
}
