#include "warehouse/masters/client_chain.h"

#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/cust_client_client.h"
#include "dictionary/tables/custfile.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/windows/window_parts.h"

namespace vok::wh {

using namespace vok::dict;

bool lookUpWarehouseClient(std::string& code, bool required) {
  const std::string typed = code;
  return lookUpCode(
      typed, required,
      [&] {
        CUSTFILE.CLIENT_CODE = typed;
        return !typed.empty() && ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) == table::level::Benign;
      },
      [&] { SelectCUSTFILEwh(typed); }, [&] { code = CUSTFILE.CLIENT_CODE.clip(); });
}

bool lookUpClientsClient(const std::string& client, std::string& code) {
  const std::string typed = code;
  return lookUpCode(
      typed, false,
      [&] {
        CUST_CLIENT.CUSTFILE_CODE = client;
        CUST_CLIENT.CUST_CLIENT_CODE = typed;
        return ACCESS_CUST_CLIENT.tryFetch(CUST_CLIENT.CUST_KEY) == table::level::Benign;
      },
      [&] { SelectCUST_CLIENT(client, typed); }, [&] { code = CUST_CLIENT.CUST_CLIENT_CODE.clip(); });
}

bool lookUpDeliveryPoint(const std::string& client, const std::string& clientsClient, std::string& code) {
  const std::string typed = code;
  return lookUpCode(
      typed, false,
      [&] {
        CUST_CLIENT_CLIENT.CUSTFILE_CODE = client;
        CUST_CLIENT_CLIENT.CUST_CLIENT_CODE = clientsClient;
        CUST_CLIENT_CLIENT.CUST_CLIENT_CLIENT_CODE = typed;
        return ACCESS_CUST_CLIENT_CLIENT.tryFetch(CUST_CLIENT_CLIENT.CLIENT_CODE_KEY) == table::level::Benign;
      },
      [&] { SelectCUST_CLIENT_CLIENT(client, clientsClient, typed); },
      [&] { code = CUST_CLIENT_CLIENT.CUST_CLIENT_CLIENT_CODE.clip(); });
}

}  // namespace vok::wh
