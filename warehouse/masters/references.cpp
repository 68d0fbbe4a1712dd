#include "warehouse/masters/references.h"

#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/statement.h"

namespace vok::wh {

namespace {

struct Use {
  const char* what;  // "stock items"
  const char* sql;   // a row when the code is carried
};

// The first use that finds a row, as the refusal's text; a failed read refuses too.
std::string firstUse(const std::string& subject, const std::vector<Use>& uses,
                     const std::vector<db::Param>& params) {
  for (const Use& use : uses) {
    db::Statement st;
    if (!st.run(use.sql, params))
      return "The " + subject + " cannot be checked for other records that use it. Please try again.";
    if (st.fetch())
      return "This " + subject + " cannot be changed or deleted as there are " + use.what + " that use it.";
  }
  return {};
}

}  // namespace

std::string productInUse(const std::string& code) {
  return firstUse("product",
                  {{"stock items", "SELECT 1 FROM stock_item WHERE PRODUCT_CODE = ? LIMIT 1"},
                   {"stock-in order lines", "SELECT 1 FROM orders_in WHERE PRODUCT_CODE = ? LIMIT 1"},
                   {"stock-out order lines", "SELECT 1 FROM orders_out WHERE PRODUCT_CODE = ? LIMIT 1"}},
                  {clip(code)});
}

std::string chargeGroupInUse(const std::string& group) {
  return firstUse("charge group",
                  {{"products", "SELECT 1 FROM product WHERE CHARGE_GROUP = ? LIMIT 1"},
                   {"charge group rates", "SELECT 1 FROM product_serv WHERE CHARGE_GROUP = ? LIMIT 1"}},
                  {clip(group)});
}

std::string warehouseInUse(const std::string& warehouse) {
  return firstUse("warehouse",
                  {{"locations", "SELECT 1 FROM warehouse_location WHERE WAREHOUSE_CODE = ? LIMIT 1"},
                   {"orders", "SELECT 1 FROM orders WHERE WAREHOUSE_CODE = ? LIMIT 1"},
                   {"stock items", "SELECT 1 FROM stock_item WHERE WAREHOUSE_CODE = ? LIMIT 1"}},
                  {clip(warehouse)});
}

std::string locationInUse(const std::string& warehouse, const std::string& location) {
  return firstUse(
      "location",
      {{"stock items", "SELECT 1 FROM stock_item WHERE WAREHOUSE_CODE = ? AND LOCATION_CODE = ? LIMIT 1"}},
      {clip(warehouse), clip(location)});
}

std::string locationHoldsStock(const std::string& warehouse, const std::string& location) {
  db::Statement st;
  if (!st.run("SELECT 1 FROM stock_item WHERE WAREHOUSE_CODE = ? AND LOCATION_CODE = ? AND DATE_EXHAUSTED IS "
              "NULL LIMIT 1",
              {clip(warehouse), clip(location)}))
    return "SQL error: checking if stock is held at location you are trying to delete.";
  if (st.fetch()) return "This location cannot be deleted as stock is currently stored in it.";
  if (st.failed()) return "SQL error: checking if stock is held at location you are trying to delete.";
  return {};
}

std::string clientsClientInUse(const std::string& client, const std::string& clientsClient) {
  return firstUse(
      "client's client",
      {{"delivery points",
        "SELECT 1 FROM cust_client_client WHERE CUSTFILE_CODE = ? AND CUST_CLIENT_CODE = ? LIMIT 1"},
       {"products", "SELECT 1 FROM product WHERE CUSTFILE_CODE = ? AND CUST_CLIENT_CODE = ? LIMIT 1"},
       {"orders", "SELECT 1 FROM orders WHERE CUSTFILE_CODE = ? AND CUST_CLIENT_CODE = ? LIMIT 1"},
       {"stock items", "SELECT 1 FROM stock_item WHERE CUSTFILE_CODE = ? AND CUST_CLIENT_CODE = ? LIMIT 1"},
       {"warehouse rates",
        "SELECT 1 FROM warehouse_rates WHERE CUSTFILE_CODE = ? AND CUST_CLIENT_CODE = ? LIMIT 1"}},
      {clip(client), clip(clientsClient)});
}

std::string deliveryPointInUse(const std::string& client, const std::string& clientsClient,
                               const std::string& deliveryPoint) {
  const char* where =
      " WHERE CUSTFILE_CODE = ? AND CUST_CLIENT_CODE = ? AND CUST_CLIENT_CLIENT_CODE = ? LIMIT 1";
  static const std::string product = std::string("SELECT 1 FROM product") + where;
  static const std::string orders = std::string("SELECT 1 FROM orders") + where;
  static const std::string stock = std::string("SELECT 1 FROM stock_item") + where;
  static const std::string rates = std::string("SELECT 1 FROM warehouse_rates") + where;
  return firstUse("delivery point",
                  {{"products", product.c_str()},
                   {"orders", orders.c_str()},
                   {"stock items", stock.c_str()},
                   {"warehouse rates", rates.c_str()}},
                  {clip(client), clip(clientsClient), clip(deliveryPoint)});
}

std::string serviceInUse(const std::string& service) {
  return firstUse("service",
                  {{"warehouse rates", "SELECT 1 FROM warehouse_rates WHERE SERVICE_CODE = ? LIMIT 1"},
                   {"warehouse charges", "SELECT 1 FROM warehouse_charges WHERE SERVICE_CODE = ? LIMIT 1"}},
                  {clip(service)});
}

}  // namespace vok::wh
