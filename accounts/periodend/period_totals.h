#pragma once
// The totals a client period end gathers over its clients, from which it writes the
// period-end summary lines.
#include "platform/base/decimal.h"

namespace vok::periodend {

struct PeriodTotals {
  Decimal opening = Decimal(0).rescaled(2);      // each client's BFWD before the roll
  Decimal transport = Decimal(0).rescaled(2);    // billed jobs' charge less fuel surcharge
  Decimal warehouse = Decimal(0).rescaled(2);    // billed warehouse charges
  Decimal fuel = Decimal(0).rescaled(2);         // billed jobs' fuel surcharge
  Decimal accountFees = Decimal(0).rescaled(2);  // nothing adds to it
  Decimal gst = Decimal(0).rescaled(2);          // summaries' GST and warehouse GST
  Decimal cash = Decimal(0).rescaled(2);         // current receipts closed
  Decimal creditNotes = Decimal(0).rescaled(2);
  Decimal journals = Decimal(0).rescaled(2);
  Decimal closing = Decimal(0).rescaled(2);  // each client's TOTAL_OS after its statement
};

}  // namespace vok::periodend
