#pragma once
// Completing a stock-out (delivery) order: in one transaction, and only while the order
// has no completed date, its "Pallet Out" and "Unit Out" charges are written per charge
// group, every pick of the order gets today's date, and the order is completed.
#include <cstdint>

#include "platform/base/date.h"
#include "warehouse/stock/outcome.h"

namespace vok::wh {

Outcome completeStockOut(std::uint32_t orderId, Date today);

// The refusal of a completion before the question is asked (already completed, or
// ordered and picked totals that differ); ok when the order may be completed.
Outcome checkStockOut(std::uint32_t orderId);

}  // namespace vok::wh
