/*
 * Builds the look-up settings that forms attach to a code field: the table, the key to search and
 * the window to choose from. Where the key starts with parent codes, a scope function puts them in
 * the table's buffer, so the typed code is sought under those parents only. Parents come as
 * functions, so a client changed on the form counts at the next look-up.
 */
#include "warehouse/masters/client_chain.h"

#include "dictionary/tables/carrier.h"
#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/cust_client_client.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/stock_item.h"
#include "dictionary/tables/warehouse_location.h"
#include "warehouse/masters/master_windows.h"

namespace vok::wh {

using namespace vok::dict;

ui::LookUpTable warehouseClientLookUp(bool required) {
  return {.access = ACCESS_CUSTFILE,
          .key = CUSTFILE.CODE_KEY,
          .selection = [](const std::string& typed) { SelectCUSTFILEwh(typed); },
          .required = required};
}

ui::LookUpTable clientsClientLookUp(CodeOf client) {
  return {.access = ACCESS_CUST_CLIENT,
          .key = CUST_CLIENT.CUST_KEY,
          .selection = [client](const std::string& typed) { SelectCUST_CLIENT(client(), typed); },
          .codeComponent = 1,
          .scope = [client] { CUST_CLIENT.CUSTFILE_CODE = client(); }};
}

// Two parents, client and client's client, come before the point's own code in the key, hence
// codeComponent 2 where clientsClientLookUp has 1. The scope must set both.
ui::LookUpTable deliveryPointLookUp(CodeOf client, CodeOf clientsClient) {
  return {.access = ACCESS_CUST_CLIENT_CLIENT,
          .key = CUST_CLIENT_CLIENT.CLIENT_CODE_KEY,
          .selection =
              [client, clientsClient](const std::string& typed) {
                SelectCUST_CLIENT_CLIENT(client(), clientsClient(), typed);
              },
          .codeComponent = 2,
          .scope =
              [client, clientsClient] {
                CUST_CLIENT_CLIENT.CUSTFILE_CODE = client();
                CUST_CLIENT_CLIENT.CUST_CLIENT_CODE = clientsClient();
              }};
}

ui::LookUpTable carrierLookUp() {
  return {.access = ACCESS_CARRIER, .key = CARRIER.CODE_KEY, .selection = [](const std::string& typed) {
            SelectCARRIER(typed);
          }};
}

ui::LookUpTable itemLocationLookUp(bool required) {
  return {.access = ACCESS_WAREHOUSE_LOCATION,
          .key = WAREHOUSE_LOCATION.WH_KEY,
          .selection =
              [](const std::string& typed) {
                // The item's client goes to the selection window only; the scope below sets just
                // the warehouse.
                SelectWH_LOCATION(STOCK_ITEM.WAREHOUSE_CODE.clip(), typed, STOCK_ITEM.CUSTFILE_CODE.clip());
              },
          .required = required,
          .codeComponent = 1,
          .scope = [] { WAREHOUSE_LOCATION.WAREHOUSE_CODE = STOCK_ITEM.WAREHOUSE_CODE.clip(); }};
}

}  // namespace vok::wh
