/*
 * Builds the refusal shown when a code is still carried by other rows. Each function clips its
 * codes and pairs a table's name with a deferred existence query; firstUse() runs these in order
 * and stops at the first row found or the first read that fails. An empty text means no objection.
 * locationHoldsStock() stands apart, with one query and its own messages. Nothing is kept between
 * calls, so each answer comes from a fresh read.
 */
#include "warehouse/masters/references.h"

#include <functional>
#include <vector>

#include "dictionary/reads/cust_client_client.h"
#include "dictionary/reads/orders.h"
#include "dictionary/reads/orders_in.h"
#include "dictionary/reads/orders_out.h"
#include "dictionary/reads/product.h"
#include "dictionary/reads/product_serv.h"
#include "dictionary/reads/stock_item.h"
#include "dictionary/reads/warehouse_charges.h"
#include "dictionary/reads/warehouse_location.h"
#include "dictionary/reads/warehouse_rates.h"
#include "platform/base/text_util.h"
#include "platform/table/row_query.h"

namespace vok::wh {

namespace {

using table::eq;

// One table to check. The query is stored as a function so that tables later in the list are not
// read once an earlier one has settled the answer.
struct Use {
  const char* what;                     // "stock items"
  std::function<table::RowRead()> any;  // a row when the code is carried
};

// Whether a row of `Record`'s table meets `conditions`.
template <class Record>
std::function<table::RowRead()> anyRow(table::Where<Record> conditions) {
  // The conditions are captured by value because the function runs after anyRow() has returned and
  // its parameter is gone.
  return [conditions] { return table::Rows<Record>().where(conditions).exists(); };
}

// The first use that finds a row, as the refusal's text; a failed read refuses too.
std::string firstUse(const std::string& subject, const std::vector<Use>& uses) {
  // The order of the list decides which use is named: a product found in both stock and order
  // lines is refused for its stock items. The failure test comes before the found test so that a
  // failed read is not taken for "no row".
  for (const Use& use : uses) {
    const table::RowRead read = use.any();
    if (read.failed)
      return "The " + subject + " cannot be checked for other records that use it. Please try again.";
    if (read.found)
      return "This " + subject + " cannot be changed or deleted as there are " + use.what + " that use it.";
  }
  return {};
}

// The rows of `Record` that carry a client's client (or, with `point`, a delivery point).
template <class Record>
table::Where<Record> ofChain(const std::string& client, const std::string& clientsClient,
                             const std::string* point = nullptr) {
  // A client's client is matched together with its client, so CC1 under client A does not block a
  // change to CC1 under client B.
  auto w = eq(&Record::CUSTFILE_CODE, client) && eq(&Record::CUST_CLIENT_CODE, clientsClient);
  return point ? w && eq(&Record::CUST_CLIENT_CLIENT_CODE, *point) : w;
}

}  // namespace

std::string productInUse(const std::string& productCode) {
  const std::string code = clip(productCode);
  return firstUse("product",
                  {{"stock items", anyRow(eq(&dict::STOCK_ITEM_Record::PRODUCT_CODE, code))},
                   {"stock-in order lines", anyRow(eq(&dict::ORDERS_IN_Record::PRODUCT_CODE, code))},
                   {"stock-out order lines", anyRow(eq(&dict::ORDERS_OUT_Record::PRODUCT_CODE, code))}});
}

// Rates count as a use too, so a group that no product carries is still refused while it has
// rates.
std::string chargeGroupInUse(const std::string& group) {
  const std::string code = clip(group);
  return firstUse("charge group",
                  {{"products", anyRow(eq(&dict::PRODUCT_Record::CHARGE_GROUP, code))},
                   {"charge group rates", anyRow(eq(&dict::PRODUCT_SERV_Record::CHARGE_GROUP, code))}});
}

std::string warehouseInUse(const std::string& warehouse) {
  const std::string code = clip(warehouse);
  return firstUse("warehouse",
                  {{"locations", anyRow(eq(&dict::WAREHOUSE_LOCATION_Record::WAREHOUSE_CODE, code))},
                   {"orders", anyRow(eq(&dict::ORDERS_Record::WAREHOUSE_CODE, code))},
                   {"stock items", anyRow(eq(&dict::STOCK_ITEM_Record::WAREHOUSE_CODE, code))}});
}

// Exhausted stock counts here, as the query sets no condition on the date; locationHoldsStock()
// looks only at stock that is not exhausted.
std::string locationInUse(const std::string& warehouse, const std::string& location) {
  using R = dict::STOCK_ITEM_Record;
  return firstUse("location", {{"stock items", anyRow(eq(&R::WAREHOUSE_CODE, clip(warehouse)) &&
                                                      eq(&R::LOCATION_CODE, clip(location)))}});
}

std::string locationHoldsStock(const std::string& warehouse, const std::string& location) {
  using R = dict::STOCK_ITEM_Record;
  const table::RowRead held =
      table::Rows<R>()
          .where(eq(&R::WAREHOUSE_CODE, clip(warehouse)) && eq(&R::LOCATION_CODE, clip(location)) &&
                 table::isNull(&R::DATE_EXHAUSTED))
          .exists();
  // Failure is tested first here as well, so a read that did not work refuses the delete.
  if (held.failed) return "SQL error: checking if stock is held at location you are trying to delete.";
  if (held.found) return "This location cannot be deleted as stock is currently stored in it.";
  return {};
}

std::string clientsClientInUse(const std::string& client, const std::string& clientsClient) {
  const std::string c = clip(client), cc = clip(clientsClient);
  return firstUse("client's client",
                  {{"delivery points", anyRow(ofChain<dict::CUST_CLIENT_CLIENT_Record>(c, cc))},
                   {"products", anyRow(ofChain<dict::PRODUCT_Record>(c, cc))},
                   {"orders", anyRow(ofChain<dict::ORDERS_Record>(c, cc))},
                   {"stock items", anyRow(ofChain<dict::STOCK_ITEM_Record>(c, cc))},
                   {"warehouse rates", anyRow(ofChain<dict::WAREHOUSE_RATES_Record>(c, cc))}});
}

std::string deliveryPointInUse(const std::string& client, const std::string& clientsClient,
                               const std::string& deliveryPoint) {
  // The delivery point is held in a local because ofChain() takes it by address, with null meaning
  // that no point is compared.
  const std::string c = clip(client), cc = clip(clientsClient), p = clip(deliveryPoint);
  return firstUse("delivery point",
                  {{"products", anyRow(ofChain<dict::PRODUCT_Record>(c, cc, &p))},
                   {"orders", anyRow(ofChain<dict::ORDERS_Record>(c, cc, &p))},
                   {"stock items", anyRow(ofChain<dict::STOCK_ITEM_Record>(c, cc, &p))},
                   {"warehouse rates", anyRow(ofChain<dict::WAREHOUSE_RATES_Record>(c, cc, &p))}});
}

// Charges are checked besides rates, so a service without any rate left is still refused while a
// charge names it.
std::string serviceInUse(const std::string& service) {
  const std::string code = clip(service);
  return firstUse("service",
                  {{"warehouse rates", anyRow(eq(&dict::WAREHOUSE_RATES_Record::SERVICE_CODE, code))},
                   {"warehouse charges", anyRow(eq(&dict::WAREHOUSE_CHARGES_Record::SERVICE_CODE, code))}});
}

}  // namespace vok::wh
