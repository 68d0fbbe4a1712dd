#pragma once
// Stock into the warehouse: the put-away records of a stock-in line, marking an order's
// stock as received, and committing the order to storage with its "Pallet In" and
// "Unit In" charges. Each operation is one transaction on rows it holds FOR UPDATE, so
// a second click, or a second operator, never makes records or charges twice.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "warehouse/stock/outcome.h"

namespace vok::wh {

// One stock item per full pallet and one per loose unit (or one for all loose units when
// the line keeps them in one location), primed from the line and its order. Refused when
// the line already has records or its order is finalised.
Outcome createPutAway(std::uint32_t lineId, Date today, const std::string& loginId);

// Deletes the put-away records of a line of a pending order.
Outcome deletePutAway(std::uint32_t lineId);

// Sets today as the date into the warehouse of every line (and its records) that has
// none; returns one information message per line that kept its date. A finalised
// order keeps its dates.
std::vector<std::string> markReceived(std::uint32_t orderId, Date today);

// The checks before the commit question: finalised, records without a date into the
// warehouse, without a location, and units that do not add up.
Outcome checkStockIn(std::uint32_t orderId);

// Commits the order to storage: its stock becomes ready, its In charges are written and
// it is finalised, all in one transaction, and only while it is still pending.
Outcome commitStockIn(std::uint32_t orderId, Date today);

}  // namespace vok::wh
