#pragma once
// The weekly storage charge: per warehouse client and charge group, the pallets and the
// loose units held during the week that ends on the company's next weekly period end
// (stock on hand, plus stock emptied after the previous period end with the units picked
// since added back; stock that arrived after the week's end is left out), priced by the
// group's "Pallet Storage" and "Unit Storage" bands and written as "Storage Charge" rows
// dated the week's end.
//
// The run is one transaction that holds the control record, so two runs of one week
// follow each other; it reads the stock with one grouped query (no query per pallet).
// A recalculation replaces only the week's open rows; a client whose storage rows of
// the week were taken into an invoice run ('X') or billed ('B') keeps them and is not
// charged again.
#include <cstdint>
#include <string>

#include "platform/base/date.h"
#include "warehouse/stock/outcome.h"

namespace vok::wh {

struct StorageWeek {
  Date weekEnd;  // CON:NEXT_PEND_W, the charge date
  Date cutOff;   // CON:AGE_PER1_W, the previous weekly period end
};

// The week to charge, refused while it has not ended (today not after its end).
Outcome storageWeek(Date today, StorageWeek& week);

// Whether storage rows of the week exist already (the window asks before recalculating).
bool storageCharged(Date weekEnd, bool& failed);

struct StorageResult {
  int rowsWritten = 0;
};

// Refused, changing nothing, when the week has rows and `recalculate` is false, or when
// a product or a storage rate is missing (every missing one is named).
Outcome runStorage(const StorageWeek& week, bool recalculate, StorageResult* result = nullptr);

}  // namespace vok::wh
