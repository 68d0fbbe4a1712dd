#pragma once
// What the forms of stock-in and delivery orders share: the checks they ask the
// database, a new order's creation stamp, and how an order's form runs with its
// warehouse chosen from the warehouses.
#include <cstdint>

#include "platform/ui/patterns/record_form.h"
#include "platform/ui/window.h"

namespace vok::wh {

// The order is completed: nothing of it changes any more.
bool orderCompleted(std::uint32_t orderId);
inline constexpr const char* kOrderFinalised =
    "No changes allowed after the record has been finalised. Press Cancel to exit.";

// A new order: created now by the operator, of `type` ("Stock In", "Stock Out").
void stampNewOrder(const char* type);

// Runs an order's form; its warehouse drop list offers the warehouses, read with the
// window.
void runOrderForm(ui::RecordForm& form, ui::Control& warehouseDrop, ui::Control& firstField);

}  // namespace vok::wh
