#pragma once
// The pricing rules every writer of a warehouse charge line uses: the banded rate of a
// charge group, the GST of a charge line by its date, and the fuel surcharge
// percentage of a client by the charge date. Exact decimal arithmetic throughout;
// amounts come back at two places, rounded half away from zero.
#include <cstdint>
#include <string_view>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::wh {

// One PRODUCT_SERV row: rates R1..R4 for the bands up to B1, B2, B3 and beyond.
struct BandRates {
  Decimal rate[4];
  std::uint32_t limit[3] = {0, 0, 0};
};

// Each pallet or unit is charged at the rate of the band it falls in; a quantity equal
// to a limit stays in the lower band. Band widths are used as they stand (a limit lower
// than the one before it counts negatively); all limits 0 charge everything at R4.
Decimal bandCharge(const BandRates& rates, std::uint32_t quantity);

// The company's two GST rates, each from its start date (CON:GST_...).
struct GstRates {
  Decimal percent1;
  Date start1;
  Decimal percent2;
  Date start2;
};

// GST of a charge dated `chargeDate`: rate 2 from its start date, else rate 1 from
// its start date, else none.
Decimal gstAmount(const GstRates& rates, Date chargeDate, const Decimal& amount);

// The fuel percentages a client's flag chooses between (CON:FUEL_RATE..., CST:FUEL_PERCENT...).
struct FuelRates {
  Decimal rate1Before, rate1After, rate2Before, rate2After;
  Date switchDate;  // the company's switch date
  Decimal clientBefore, clientAfter;
  Date clientSwitchDate;
};

// The surcharge percentage for a client's flag ("1", "2", "C"; anything else none). A
// charge dated on or after the switch date (or with no switch date) takes the after rate.
Decimal fuelPercent(const FuelRates& rates, std::string_view clientFlag, Date chargeDate);

// `amount` × `percent` / 100 at two places.
Decimal percentOf(const Decimal& amount, const Decimal& percent);

// Two places, half away from zero.
Decimal money(const Decimal& value);

}  // namespace vok::wh
