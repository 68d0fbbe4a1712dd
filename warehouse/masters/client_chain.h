#pragma once
// The chain of codes a warehouse record names: the client, one of its clients' clients
// and one of that client's delivery points, each looked up under the one before it. A
// code not found opens its selection window; a code chosen there comes back in `code`.
// False: the operator chose nothing and the field is not accepted.
#include <string>

namespace vok::wh {

bool lookUpWarehouseClient(std::string& code, bool required);
bool lookUpClientsClient(const std::string& client, std::string& code);
bool lookUpDeliveryPoint(const std::string& client, const std::string& clientsClient, std::string& code);

}  // namespace vok::wh
