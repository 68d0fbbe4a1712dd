#pragma once
// The handling charges of a completed order: per charge group, one line for its
// pallets and one for its loose units, priced on the group's bands. Stock in and stock
// out charge alike and differ only in where the counts come from.
#include <cstdint>
#include <string>

#include "platform/base/date.h"
#include "warehouse/charges/charge_rules.h"
#include "warehouse/stock/outcome.h"

namespace vok::wh {

struct OrderChargeSource {
  // Rows of the order (columns CHARGE_GROUP, PALLETS and UNITS, loose units), its id the
  // one parameter.
  const char* groupsSql;
  // "In" or "Out": the charge types are "Pallet In", "Unit In" and so on.
  const char* direction;
  // The message when the counts cannot be read.
  const char* readFailure;
};

// Writes the order's charge lines on the thread's connection, inside the caller's
// transaction; a refusal means the caller rolls back.
Outcome writeOrderCharges(std::uint32_t orderId, Date chargeDate, const GstRates& gst,
                          const OrderChargeSource& source);

}  // namespace vok::wh
