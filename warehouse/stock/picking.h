#pragma once
// Picking stock items for a stock-out line, and putting back an unsent pick. Each is one
// transaction that holds the line and then the stock item FOR UPDATE (always in that
// order, so two pickers never wait on each other in a circle) and changes both by
// increments checked under the lock: a stock item never gives more than it holds, a
// line never takes more than it ordered.
#include <cstdint>
#include <string>

#include "platform/base/date.h"
#include "warehouse/stock/outcome.h"

namespace vok::wh {

// What the pick form offers: a pallet is taken whole; units up to what the line still
// needs and the item holds.
struct PickOffer {
  std::uint32_t units = 0;    // the form's starting value
  std::uint32_t maximum = 0;  // the most it may take
};
PickOffer pickOffer(const std::string& pickType, std::uint32_t ordered, std::uint32_t pickedSoFar,
                    std::uint32_t onHand);

// Takes `units` from stock item `stockItemId` for line `lineId`: adds the pick, lowers
// the item's units on hand (dating it exhausted at 0) and raises the line's picked
// quantities (a pallet line by one pallet).
Outcome pickStock(std::uint32_t lineId, std::uint32_t stockItemId, std::uint32_t units, Date today,
                  const std::string& loginId);

// Deletes a pick that has no pick date: its units go back to the stock item and the
// line's picked quantities go down.
Outcome deletePick(std::uint32_t pickId);

}  // namespace vok::wh
