// The demonstration company's pallet warehouse: the Warehouse menu switched on, one
// warehouse with a row of locations, the charge groups with their rates, the products of
// its warehouse client, and a stock-in order received, put away and committed by the
// warehouse's own steps (so the stock and the "In" charges are those the office makes).
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/demo/demo_company.h"
#include "desktop/demo/demo_data.h"
#include "desktop/demo/demo_steps.h"
#include "dictionary/tables/orders.h"
#include "dictionary/tables/orders_in.h"
#include "dictionary/tables/product.h"
#include "dictionary/tables/product_cg.h"
#include "dictionary/tables/product_serv.h"
#include "dictionary/tables/stock_item.h"
#include "dictionary/tables/warehouse.h"
#include "dictionary/tables/warehouse_location.h"
#include "services/settings/settings_access.h"
#include "warehouse/stock/stock_in.h"

namespace vok::demo {

namespace {

// Adds the warehouse's standing rows in dependency order: the warehouse before its locations, each
// charge group before its rates, and the products last, since they name a charge group. The first
// refused row ends the step with addRow's message in `problem`.
bool writeWarehouseMasters(const DemoDates& dates, std::string& problem) {
  (void)ACCESS_WAREHOUSE.tryPrimeRecord();
  WAREHOUSE.WAREHOUSE_CODE = data::kWarehouse;
  WAREHOUSE.WAREHOUSE_NAME = data::kWarehouseName;
  WAREHOUSE.ENABLE_FLAG = "Y";
  WAREHOUSE.CREATED_DATE = dates.rates;
  WAREHOUSE.CREATED_BY = kDemoOperator;
  if (!addRow(ACCESS_WAREHOUSE, "warehouse", problem)) return false;
  // Shelf is the outer loop and bay the inner one, so the six locations are added as A011, A021,
  // A012, A022, A013, A023, the same order in which placeStock fills them.
  for (const char* shelf : {"1", "2", "3"})
    for (const char* bay : {"01", "02"}) {
      (void)ACCESS_WAREHOUSE_LOCATION.tryPrimeRecord();
      WAREHOUSE_LOCATION.WAREHOUSE_CODE = data::kWarehouse;
      WAREHOUSE_LOCATION.X = "A";
      WAREHOUSE_LOCATION.Y = bay;
      WAREHOUSE_LOCATION.Z = shelf;
      // placeStock builds these codes again by its own arithmetic instead of reading the rows, so
      // a change to the format or to the number of bays or shelves has to be made in both places.
      WAREHOUSE_LOCATION.LOCATION_CODE = std::string("A") + bay + shelf;
      WAREHOUSE_LOCATION.ENABLE_FLAG = "Y";
      WAREHOUSE_LOCATION.CREATED_DATE = dates.rates;
      WAREHOUSE_LOCATION.CREATED_BY = kDemoOperator;
      if (!addRow(ACCESS_WAREHOUSE_LOCATION, "warehouse location", problem)) return false;
    }
  for (const auto& rate : data::kWarehouseRates) {
    // A group row is added only at an entry flagged `newGroup`, so in the rate table the flagged
    // entry has to come first among those of its group.
    if (rate.newGroup) {
      (void)ACCESS_PRODUCT_CG.tryPrimeRecord();
      PRODUCT_CG.CHARGE_GROUP = rate.group;
      if (!addRow(ACCESS_PRODUCT_CG, "charge group", problem)) return false;
    }
    (void)ACCESS_PRODUCT_SERV.tryPrimeRecord();
    PRODUCT_SERV.CHARGE_GROUP = rate.group;
    PRODUCT_SERV.CHARGE_TYPE = rate.type;
    PRODUCT_SERV.RATE_1 = amount(rate.rate);
    PRODUCT_SERV.BREAK_1 = 1000000;
    if (!addRow(ACCESS_PRODUCT_SERV, "warehouse rate", problem)) return false;
  }
  for (const auto& product : data::kProducts) {
    (void)ACCESS_PRODUCT.tryPrimeRecord();
    PRODUCT.PRODUCT_CODE = product.code;
    PRODUCT.DESCR = product.description;
    PRODUCT.CUSTFILE_CODE = data::kWarehouseClient;
    PRODUCT.PALLET_QTY = product.palletQty;
    PRODUCT.CHARGE_GROUP = product.group;
    PRODUCT.ENABLE_FLAG = "Y";
    if (!addRow(ACCESS_PRODUCT, "product", problem)) return false;
  }
  return true;
}

// The put-away records of a line, each placed in the next free location.
bool placeStock(std::uint32_t lineId, std::size_t& nextLocation, std::string& problem) {
  // The ids are collected before anything is changed, because the second loop fetches and updates
  // through the same access object and buffer that the scan is reading with.
  std::vector<std::uint32_t> items;
  (void)ACCESS_STOCK_ITEM.tryPrimeRecord();
  STOCK_ITEM.ORDER_IN_ID = lineId;
  // The scan starts at this line's id in the ORDER_IN_KEY order and stops at the first row of
  // another line or when tryNext returns non-zero.
  ACCESS_STOCK_ITEM.setFrom(dict::STOCK_ITEM_Record::ORDER_IN_KEY);
  while (ACCESS_STOCK_ITEM.tryNext() == 0 && STOCK_ITEM.ORDER_IN_ID == lineId) items.push_back(STOCK_ITEM.ID);
  for (const std::uint32_t id : items) {
    STOCK_ITEM.ID = id;
    if (ACCESS_STOCK_ITEM.tryFetch(dict::STOCK_ITEM_Record::PRIMARY_KEY) != 0) {
      problem = "stock item: " + ACCESS_STOCK_ITEM.errorText();
      return false;
    }
    // Bay changes fastest: index 0 gives A011, 1 gives A021, 2 gives A012 and 5 gives A023. Index
    // 6 comes round to A011 again.
    const std::size_t bay = nextLocation % 2, shelf = nextLocation / 2 % 3;
    ++nextLocation;
    // Each part is a single digit added to '1', which holds only while there are fewer than ten
    // bays and shelves.
    STOCK_ITEM.LOCATION_CODE = std::string("A0") + char('1' + bay) + char('1' + shelf);
    if (ACCESS_STOCK_ITEM.tryUpdate() != 0) {
      problem = "stock item: " + ACCESS_STOCK_ITEM.errorText();
      return false;
    }
  }
  return true;
}

}  // namespace

bool writeWarehouse(const DemoDates& dates, std::string& problem) {
  if (!writeWarehouseMasters(dates, problem)) return false;

  const Date received = dates.today - 3;
  (void)ACCESS_ORDERS.tryPrimeRecord();
  ORDERS.WAREHOUSE_CODE = data::kWarehouse;
  ORDERS.ORDER_TYPE = "Stock In";
  ORDERS.CUSTFILE_CODE = data::kWarehouseClient;
  ORDERS.ORDER_DATE = received;
  ORDERS.CREATED_DATE = received;
  if (!addRow(ACCESS_ORDERS, "stock-in order", problem)) return false;
  // Copied out of the shared ORDERS buffer, as the lines, the receipt and the commit all need it
  // later.
  const std::uint32_t orderId = ORDERS.ID;
  std::vector<std::uint32_t> lines;
  for (const auto& product : data::kProducts) {
    (void)ACCESS_ORDERS_IN.tryPrimeRecord();
    ORDERS_IN.ORDER_ID = orderId;
    ORDERS_IN.PRODUCT_CODE = product.code;
    ORDERS_IN.PALLET_QTY = product.palletQty;
    ORDERS_IN.PLTS_RECV = product.pallets;
    ORDERS_IN.UNITS_RECV = product.units;
    ORDERS_IN.UNITS_IN_ONE_LOCATION = "Y";
    ORDERS_IN.CREATED_DATE = received;
    if (!addRow(ACCESS_ORDERS_IN, "stock-in line", problem)) return false;
    lines.push_back(ORDERS_IN.ID);
  }
  // One counter serves the whole order: if the first line fills indexes 0 and 1, the second line
  // starts at A012.
  std::size_t nextLocation = 0;
  for (const std::uint32_t line : lines) {
    // This has to run before placeStock, which looks up the line's stock items by the line id.
    if (const wh::Outcome made = wh::createPutAway(line, received, kDemoOperator); !made) {
      problem = "put-away: " + made.message;
      return false;
    }
    if (!placeStock(line, nextLocation, problem)) return false;
  }
  (void)wh::markReceived(orderId, received);
  // The commit waits until the items of every line have been given their locations.
  if (const wh::Outcome committed = wh::commitStockIn(orderId, received); !committed) {
    problem = "stock-in commit: " + committed.message;
    return false;
  }
  // Last, so that a load that fails leaves the menu as it was.
  if (!services::writeConfigValue("Warehouse Interface", "Y")) {
    problem = "the Warehouse menu could not be switched on";
    return false;
  }
  return true;
}

}  // namespace vok::demo
