#pragma once
// Whether other warehouse rows still carry a code, so that a delete or a change of the
// code would leave them pointing at nothing. Each answers the refusal to show, or an
// empty text when nothing carries the code.
#include <string>

namespace vok::wh {

std::string productInUse(const std::string& productCode);
std::string chargeGroupInUse(const std::string& group);
std::string warehouseInUse(const std::string& warehouse);
std::string locationInUse(const std::string& warehouse, const std::string& location);
// A location may go once no stock is stored in it: stock not exhausted, put away or not.
// Stock emptied long ago keeps its location code as history.
std::string locationHoldsStock(const std::string& warehouse, const std::string& location);
std::string clientsClientInUse(const std::string& client, const std::string& clientsClient);
std::string deliveryPointInUse(const std::string& client, const std::string& clientsClient,
                               const std::string& deliveryPoint);
std::string serviceInUse(const std::string& service);

}  // namespace vok::wh
