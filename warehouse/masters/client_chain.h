#pragma once
// The chain of codes a warehouse record names: the client, one of its clients' clients
// and one of that client's delivery points, each looked up under the one before it
// (declared on the form with RecordForm::addLookUp). A code not found opens its selection
// window; a code chosen there comes back into the field.
#include <functional>
#include <string>

#include "platform/ui/patterns/look_up.h"

namespace vok::wh {

// Each parent code is read from the form when the look-up runs.
using CodeOf = std::function<std::string()>;

ui::LookUpTable warehouseClientLookUp(bool required);
ui::LookUpTable clientsClientLookUp(CodeOf client);
ui::LookUpTable deliveryPointLookUp(CodeOf client, CodeOf clientsClient);
// The carrier an order, a client's client or a delivery point names.
ui::LookUpTable carrierLookUp();
// The location of the stock item in the buffer, looked up in the item's warehouse; its
// selection lists the locations the item's client may use.
ui::LookUpTable itemLocationLookUp(bool required);

}  // namespace vok::wh
