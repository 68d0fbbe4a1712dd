/*
 * Draws a warehouse as text, with bays down, rows across and one mark per shelf in each cell. The
 * first query collects the locations and the distinct rows, bays and shelves that give the grid
 * its size; the second finds which locations hold stock of the selection. The two meet on the
 * upper-case location code.
 */
#include "warehouse/locations/warehouse_layout.h"

#include <map>
#include <set>

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"

namespace vok::wh {

std::vector<LayoutLine> warehouseLayout(const LayoutSelection& s) {
  struct Location {
    std::string x, y, z, code;
  };
  std::vector<Location> locations;
  std::set<std::string> rows, bays, shelves;
  db::Statement st;
  if (st.run(
          "SELECT X, Y, Z, LOCATION_CODE FROM warehouse_location WHERE WAREHOUSE_CODE = ? ORDER BY X, Y, Z",
          {clip(s.warehouse)}))
    while (st.fetch()) {
      Location l{clip(db::textOf(st, "X").value_or("")), clip(db::textOf(st, "Y").value_or("")),
                 clip(db::textOf(st, "Z").value_or("")),
                 upper(clip(db::textOf(st, "LOCATION_CODE").value_or("")))};
      rows.insert(l.x);
      bays.insert(l.y);
      shelves.insert(l.z);
      locations.push_back(std::move(l));
    }
  // The occupied locations, in one query: ready stock of the most specific selection.
  std::string sql =
      "SELECT DISTINCT UPPER(LOCATION_CODE) AS LOCATION FROM stock_item WHERE WAREHOUSE_CODE = ? AND "
      "DATE_EXHAUSTED IS "
      "NULL AND "
      "IS_READY = 'Y'";
  std::vector<db::Param> params{clip(s.warehouse)};
  // A client's client or a delivery point is known only under its parents (another
  // client may use the same code): the selection is the chain down to its most specific
  // code, each parent compared too, blank or not.
  const std::string chain[] = {clip(s.client), clip(s.clientsClient), clip(s.deliveryPoint)};
  const char* chainColumns[] = {" AND CUSTFILE_CODE = ?", " AND CUST_CLIENT_CODE = ?",
                                " AND CUST_CLIENT_CLIENT_CODE = ?"};
  // Trailing blanks are dropped but gaps are kept: a delivery point without a client's client
  // gives depth 3, and the client's client is then compared with blank.
  int depth = 3;
  while (depth > 0 && chain[depth - 1].empty()) --depth;
  for (int level = 0; level < depth; ++level) {
    sql += chainColumns[level];
    params.emplace_back(chain[level]);
  }
  if (!clip(s.product).empty()) {
    // The product text may stand anywhere in the code.
    sql += " AND PRODUCT_CODE LIKE ?";
    params.emplace_back("%" + db::likeLiteral(clip(s.product)) + "%");
  }
  std::set<std::string> occupied;
  db::Statement stock;
  if (stock.run(sql, params))
    while (stock.fetch()) occupied.insert(db::textOf(stock, "LOCATION").value_or(""));

  auto position = [](const std::set<std::string>& values, const std::string& v) {
    return static_cast<std::size_t>(std::distance(values.begin(), values.find(v)));
  };
  // Three columns per shelf and one blank between rows: with two shelves a cell is 7 wide, so the
  // second shelf of the second row is marked at column 7 + 3 = 10, counted from zero.
  const std::size_t width = 3 * shelves.size() + 1;
  std::vector<LayoutLine> lines;
  LayoutLine header{"Bay\\Row", std::string(width * rows.size(), ' ')};
  for (const auto& x : rows)
    header.row.replace(position(rows, x) * width, std::min<std::size_t>(3, x.size()), x);
  lines.push_back(header);
  lines.push_back({});
  for (const auto& y : bays) lines.push_back({y, std::string(width * rows.size(), ' ')});
  for (const auto& l : locations) {
    // The 2 skips the header and the empty line, so bay lines must be added after those and in the
    // order of the set.
    auto& line = lines[2 + position(bays, l.y)];
    line.row[position(rows, l.x) * width + position(shelves, l.z) * 3] =
        occupied.contains(l.code) ? 'X' : '.';
  }
  // Trimmed last, because the marks are placed by position and need lines of full width.
  for (auto& line : lines) line.row = clip(line.row);
  return lines;
}

}  // namespace vok::wh
